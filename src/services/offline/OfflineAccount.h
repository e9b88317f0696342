#pragma once

#include <QString>

// Whose pages an offline store holds: one server and one user on it. The server is kept as its
// base URL without user information, query or fragment, so that no password or session id that a
// typed URL may carry reaches the store; the folder name is a digest, so no text from the server
// or the user becomes part of a path.
class OfflineAccount
{
public:
    OfflineAccount() = default;
    // An account only for an http or https URL with a host, and a user.
    static OfflineAccount of(const QString &serverUrl, const QString &domain, const QString &user);

    bool isValid() const { return !m_server.isEmpty() && !m_user.isEmpty(); }
    QString server() const { return m_server; }
    QString domain() const { return m_domain; }
    QString user() const { return m_user; }

    // 32 hexadecimal digits.
    QString folderName() const;

    bool operator==(const OfflineAccount &o) const
    {
        return m_server == o.m_server && m_domain == o.m_domain && m_user == o.m_user;
    }
    bool operator!=(const OfflineAccount &o) const { return !(*this == o); }

    // The server part of an account: "" for anything but an http or https URL with a host.
    static QString normalisedServer(const QString &serverUrl);

private:
    QString m_server;
    QString m_domain;
    QString m_user;
};
