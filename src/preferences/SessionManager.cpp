#include "SessionManager.h"

#include "services/http/AsyncToken.h"
#include "services/http/Sk.h"
#include "services/offline/OfflinePages.h"
#include "services/valueObjects/LogonResponse.h"
#include "services/valueObjects/Record.h"

#include <algorithm>

namespace {

// A logon answer that opens a session: a LogonResponse whose identifier is neither "0" nor empty.
bool opensSession(const QVariant &result)
{
    QSharedPointer<LogonResponse> r = result.value<QSharedPointer<LogonResponse>>();
    if (!r)
        r = qSharedPointerObjectCast<LogonResponse>(result.value<RecordRef>());
    return r && !r->sessionId().isEmpty() && r->sessionId() != QLatin1String("0");
}

// A log off's answer is not read: nothing waits for it on the screen (no busy blocker, the calls
// still out dropped), and a server that has stopped answering keeps the transfer a few seconds.
void detachForLogoff(Sk &client)
{
    client.detachFromScreen();
    SoapConnection::Limits limits = client.connection()->limits();
    limits.inactivityTimeoutMs = std::min(limits.inactivityTimeoutMs, SessionManager::LOGOFF_MS);
    limits.deadlineMs = std::min(limits.deadlineMs, SessionManager::LOGOFF_MS);
    client.connection()->setLimits(limits);
}

} // namespace

SessionManager::SessionManager(QObject *parent)
    : QObject(parent)
{ }

SessionManager::~SessionManager() = default;

void SessionManager::closeLive()
{
    if (!live() || !m_session->client())
        return;
    std::unique_ptr<Sk> client = m_session->takeClient();
    detachForLogoff(*client);
    AsyncToken *token = client->logoff(m_session->sessionID);
    Sk *closing = client.get();
    m_closing.push_back(std::move(client));
    connect(token, &AsyncToken::finished, this, [this, closing] {
        for (auto it = m_closing.begin(); it != m_closing.end(); ++it) {
            if (it->get() == closing) {
                // Inside the client's own signal: it goes once the signal is through.
                it->release()->deleteLater();
                m_closing.erase(it);
                return;
            }
        }
    });
    m_session->setState(Session::State::Ended);
}

void SessionManager::begin(const Session::Credentials &sentWith)
{
    closeLive();
    m_session = std::make_unique<Session>(std::make_unique<Sk>(Session::withSlash(sentWith.url)), sentWith);
    ++m_serial;
    emit clientChanged();
}

AsyncToken *SessionManager::logon()
{
    const Session::Credentials &c = m_session->credentials();
    AsyncToken *token = m_session->client()->logon(c.domain, c.username, c.password);
    const quint64 serial = m_serial;
    connect(token, &AsyncToken::result, this, [this, serial](const QVariant &result) {
        if (!opensSession(result))
            logonEnded(serial);
    });
    connect(token, &AsyncToken::fault, this, [this, serial] { logonEnded(serial); });
    return token;
}

void SessionManager::logonEnded(quint64 serial)
{
    if (serial != m_serial || !m_session || m_session->state() != Session::State::Pending)
        return;
    m_session->setState(Session::State::Ended);
    emit attemptEnded();
}

Session &SessionManager::answered(const Session::Credentials &ifNone)
{
    if (!m_session) {
        m_session = std::make_unique<Session>(nullptr, ifNone);
        ++m_serial;
    }
    return *m_session;
}

void SessionManager::opened(int startNode)
{
    const Session::Credentials &c = m_session->credentials();
    OfflinePages *offline = OfflinePages::instance();
    offline->setAccount(OfflineAccount::of(c.url, c.domain, c.username));
    offline->serverAnswered();
    if (OfflineStore *store = offline->store())
        store->setStartNode(startNode);
}

void SessionManager::sendLogoff()
{
    // A session that does not exist (none yet, refused, closed already) is not logged off again.
    if (live() && m_session->client()) {
        detachForLogoff(*m_session->client());
        m_session->client()->logoff(m_session->sessionID);
    }
}

void SessionManager::loggedOff(const Session::Credentials &ifNone)
{
    // The user's stored pages and documents go with the session (or, read offline, with the
    // saved record they were read for).
    const Session::Credentials &who = m_session ? m_session->credentials() : ifNone;
    OfflinePages *offline = OfflinePages::instance();
    const OfflineAccount reading = offline->account();
    offline->forget(OfflineAccount::of(who.url, who.domain, who.username));
    offline->forget(reading);
    if (m_session) {
        m_session->sessionID = QStringLiteral("0");
        m_session->setState(Session::State::Ended);
    }
}
