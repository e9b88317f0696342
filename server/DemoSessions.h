#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QString>

// Live logon sessions: 32 hex digits from the system's cryptographic generator, ended by logoff or
// by being idle longer than the timeout.
class DemoSessions
{
public:
    explicit DemoSessions(qint64 idleTimeoutMs)
        : m_idleTimeoutMs(idleTimeoutMs)
    { }

    void setIdleTimeout(qint64 ms) { m_idleTimeoutMs = ms; }
    qint64 idleTimeout() const { return m_idleTimeoutMs; }

    QString open(int userId);
    // The user of a live session, 0 if the session is unknown or expired; a hit counts as activity.
    int touch(const QString &sessionId);
    bool close(const QString &sessionId);
    int liveCount();

private:
    struct Session
    {
        int userId = 0;
        QElapsedTimer lastUse;
    };
    void expire();

    qint64 m_idleTimeoutMs;
    QHash<QString, Session> m_sessions;
};
