#pragma once

#include <QSharedPointer>
#include <QString>

#include <memory>

class Sk;
class Settings;
class User;

// What one logon attempt owns, apart from what the login form edits: the client made for the
// server it went to, the values it was sent with, and the server's answer once it is in. Edits of
// the form never reach it, so every request, document link and save of a session names the server
// and the user it logged on with.
class Session
{
public:
    enum class State {
        Pending, // the logon is out
        Live, // the server gave a session identifier
        Ended, // refused, failed or logged off
    };

    struct Credentials
    {
        QString url;
        QString domain;
        QString username;
        QString password;
    };

    // client may be null (a logon answer taken over without a logon call of ours).
    Session(std::unique_ptr<Sk> client, const Credentials &sentWith);
    ~Session();

    Sk *client() const { return m_client.get(); }
    // Hands the client over, e.g. to keep it alive until its logoff has gone out.
    std::unique_ptr<Sk> takeClient();

    const Credentials &credentials() const { return m_credentials; }
    // The logon's url with a "/" appended unless it ends in one; empty for an empty url.
    QString baseUrl() const;

    State state() const { return m_state; }
    bool isLive() const { return m_state == State::Live; }
    // Pending or live: the session's values are not to be replaced under it.
    bool isOpen() const { return m_state != State::Ended; }
    void setState(State state) { m_state = state; }

    QSharedPointer<Settings> settings;
    QSharedPointer<User> userData;
    // None (a null string) while the logon is out, the server's identifier once it is live, "0"
    // after log-off. A refused logon leaves it none.
    QString sessionID;

    static QString withSlash(const QString &url);

private:
    std::unique_ptr<Sk> m_client;
    Credentials m_credentials;
    State m_state = State::Pending;
};
