#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

#include "preferences/Session.h"

class AsyncToken;
class Sk;

// The life of the sessions: the one of the last logon attempt (see Session) with its client, and
// the clients of closed sessions until their logoff is answered. A new attempt logs the live
// session off first; a refused or failed logon ends its attempt. The user's offline pages follow
// the session: a live one keeps its pages for reading offline, a log-off removes them.
class SessionManager : public QObject
{
    Q_OBJECT
public:
    // What a log off may take, in silence and in all: its answer is not read.
    static constexpr int LOGOFF_MS = 5000;

    explicit SessionManager(QObject *parent = nullptr);
    ~SessionManager() override;

    // The last logon attempt; null before the first.
    Session *session() const { return m_session.get(); }
    Sk *client() const { return m_session ? m_session->client() : nullptr; }
    bool live() const { return m_session && m_session->isLive(); }
    // Pending or live: the session's values are not to be replaced under it.
    bool open() const { return m_session && m_session->isOpen(); }
    // "0" without an attempt; none while a logon is out.
    QString sessionID() const { return m_session ? m_session->sessionID : QStringLiteral("0"); }

    // Closes a live session: its logoff goes out, its answer is not awaited; its client stays
    // until then, without the busy blocker and with its other calls dropped.
    void closeLive();
    // Begins the next attempt, sent with these values, with a new client for their server (a
    // live session is closed first).
    void begin(const Session::Credentials &sentWith);
    // Sends logon for the attempt begun last. A refusal or a fault ends the attempt: attemptEnded.
    AsyncToken *logon();
    // The session a logon answer is taken into; made for these values when there is none (an
    // answer taken over without a logon call of ours).
    Session &answered(const Session::Credentials &ifNone);
    // The answer opened the session: the pages its user sees are kept for reading offline.
    void opened(int startNode);
    // The log-off button: sends logoff for a live session, its answer is not read (nothing waits
    // for it, as for closeLive's).
    void sendLogoff();
    // The session ended on the client's side: its identifier is "0", and its user's offline
    // pages go (read offline without one: those of the form's user).
    void loggedOff(const Session::Credentials &ifNone);

    // Clients of closed sessions whose logoff has not been answered yet.
    int closingClients() const { return int(m_closing.size()); }

signals:
    // A new client replaced the last one.
    void clientChanged();
    // A logon was refused or failed: the attempt is over, nobody is logged on.
    void attemptEnded();

private:
    void logonEnded(quint64 serial);

    std::unique_ptr<Session> m_session;
    quint64 m_serial = 0;
    std::vector<std::unique_ptr<Sk>> m_closing;
};
