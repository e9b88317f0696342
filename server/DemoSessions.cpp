/*
 * Sessions sit in one hash keyed by id, each with its user and a timer that touch() restarts. Idle
 * ones are dropped only when open(), touch(), close() or liveCount() runs; nothing here works on a
 * clock.
 */
#include "DemoSessions.h"

#include <QRandomGenerator>

QString DemoSessions::open(int userId)
{
    expire();
    QString id;
    do {
        quint32 words[4];
        QRandomGenerator::system()->fillRange(words);
        id.clear();
        for (quint32 w : words)
            id += QStringLiteral("%1").arg(w, 8, 16, QLatin1Char('0'));
    } while (m_sessions.contains(id));
    Session s;
    s.userId = userId;
    s.lastUse.start();
    m_sessions.insert(id, s);
    return id;
}

// 0 stands for no session, so a real user id must not be 0.
int DemoSessions::touch(const QString &sessionId)
{
    auto it = m_sessions.find(sessionId);
    if (it == m_sessions.end())
        return 0;
    if (it->lastUse.elapsed() >= m_idleTimeoutMs) {
        m_sessions.erase(it);
        return 0;
    }
    it->lastUse.restart();
    return it->userId;
}

bool DemoSessions::close(const QString &sessionId)
{
    // Touched before removal, so closing an expired session returns false.
    const bool live = touch(sessionId) != 0;
    m_sessions.remove(sessionId);
    return live;
}

int DemoSessions::liveCount()
{
    expire();
    return m_sessions.size();
}

void DemoSessions::expire()
{
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        if (it->lastUse.elapsed() >= m_idleTimeoutMs)
            it = m_sessions.erase(it);
        else
            ++it;
    }
}
