#pragma once

#include <QString>

// A launch link, BASE/flex/Skarnel.php?domain=D&login=U&start=N, taken apart and checked once.
// A link that does not carry both domain and login, or whose query does not decode, is no launch
// link at all and is ignored; one that does but names no usable server (see ServerAddress) is
// refused, so that the user can be told.
class LaunchLink
{
public:
    enum class Kind { Ignored, BadServer, Usable };

    static constexpr const char *PAGE = "flex/Skarnel.php";

    static LaunchLink parse(const QString &text);
    // The link for base (with or without its final "/"), domain, login and, when start is not
    // negative, the page to start on; every value percent-encoded, so parse() gives them back.
    static QString build(const QString &base, const QString &domain, const QString &login, int start = -1);

    Kind kind() const { return m_kind; }
    bool isUsable() const { return m_kind == Kind::Usable; }
    // The server's base URL: the link up to its "?", without the page.
    QString base() const { return m_base; }
    QString host() const;
    QString domain() const { return m_domain; }
    QString login() const { return m_login; }
    bool hasStart() const { return m_hasStart; }
    // A decimal fraction is cut to its integer part; text that is no number gives 0.
    int start() const { return m_start; }

private:
    Kind m_kind = Kind::Ignored;
    QString m_base;
    QString m_domain;
    QString m_login;
    bool m_hasStart = false;
    int m_start = 0;
};
