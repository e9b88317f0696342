/*
 * Runs a DemoServer within the test process and makes its faults and counters available to QML.
 * The injection settings are held here rather than in the server alone: setters store a value and
 * pass the whole set on through applyInjection(), and start() does the same for a new server. They
 * can therefore be set before, during or between runs. The server object exists only from a
 * successful start() to stop(), and queries made without one return 0 or an empty value.
 */
#include "TestServer.h"

#include "DemoServer.h"

TestServer::TestServer(QObject *parent)
    : QObject(parent)
{ }

TestServer::~TestServer() = default;

// QML calls this after the initial properties are assigned, so an automatic start already sees the
// content file and injection values set in the test.
void TestServer::componentComplete()
{
    if (m_autoStart)
        start();
}

QUrl TestServer::baseUrl() const
{
    return m_server ? m_server->baseUrl() : QUrl();
}

int TestServer::port() const
{
    return m_server ? m_server->port() : 0;
}

bool TestServer::running() const
{
    return m_server && m_server->isRunning();
}

bool TestServer::start()
{
    // A running server is left as it is, so a content file changed in the meantime is first used
    // by the next start after stop().
    if (running())
        return true;
    DemoServerOptions options;
    options.contentFile
        = m_contentFile.isEmpty() ? QStringLiteral(SKARNEL_SOURCE_DIR "/server/content/demo.xml") : m_contentFile;
    options.sessionIdleMs = m_sessionTimeoutMs;
    m_server = std::make_unique<DemoServer>(options);
    connect(m_server.get(), &DemoServer::callHandled, this, &TestServer::callHandled);
    // Applied before the server starts, so that the very first request already meets the
    // configured delays and faults.
    applyInjection();
    m_lastError.clear();
    if (!m_server->start(&m_lastError)) {
        qWarning("TestServer: %s", qPrintable(m_lastError));
        // Dropping the failed server makes the queries fall back to their empty values; the reason
        // stays in m_lastError. The signal below is emitted in this case too.
        m_server.reset();
    }
    emit runningChanged();
    return running();
}

void TestServer::stop()
{
    if (!m_server)
        return;
    m_server.reset();
    emit runningChanged();
}

void TestServer::applyInjection()
{
    if (!m_server)
        return;
    m_server->setDelayMs(m_delayMs);
    m_server->setFailEvery(m_failEvery);
    m_server->setFaultEvery(m_faultEvery);
    m_server->setGarbageEvery(m_garbageEvery);
    m_server->setDropEvery(m_dropEvery);
    m_server->setSessionIdleMs(m_sessionTimeoutMs);
    // Compared first because a switch gives up or retakes the port, and retaking can fail; a
    // change to another setting must not disturb it.
    if (m_server->networkOff() != m_networkOff && !m_server->setNetworkOff(m_networkOff))
        qWarning("TestServer: the port could not be taken again");
}

void TestServer::setNetworkOff(bool off)
{
    if (m_networkOff == off)
        return;
    m_networkOff = off;
    applyInjection();
    emit injectionChanged();
}

// An unchanged value returns early: setting a delay of 200 twice updates the server and signals
// once. The member is assigned before applyInjection(), which reads it from there.
#define TESTSERVER_SETTER(setter, member)                                                                              \
    void TestServer::setter(int value)                                                                                 \
    {                                                                                                                  \
        if (member == value)                                                                                           \
            return;                                                                                                    \
        member = value;                                                                                                \
        applyInjection();                                                                                              \
        emit injectionChanged();                                                                                       \
    }

TESTSERVER_SETTER(setDelayMs, m_delayMs)
TESTSERVER_SETTER(setFailEvery, m_failEvery)
TESTSERVER_SETTER(setFaultEvery, m_faultEvery)
TESTSERVER_SETTER(setGarbageEvery, m_garbageEvery)
TESTSERVER_SETTER(setDropEvery, m_dropEvery)
TESTSERVER_SETTER(setSessionTimeoutMs, m_sessionTimeoutMs)

int TestServer::requestCount(const QString &operation) const
{
    return m_server ? m_server->requestCount(operation) : 0;
}

void TestServer::failNext(const QString &operation, int n, const QString &kind)
{
    // Unlike the settings above, this request is not remembered: without a server it is dropped,
    // and a later start() knows nothing of it.
    if (!m_server)
        return;
    // HttpError is the starting choice, so an unknown kind warns and still produces an HTTP error.
    DemoServer::Failure failure = DemoServer::Failure::HttpError;
    if (kind == QLatin1String("fault"))
        failure = DemoServer::Failure::SoapFault;
    else if (kind == QLatin1String("garbage"))
        failure = DemoServer::Failure::Garbage;
    else if (kind == QLatin1String("drop"))
        failure = DemoServer::Failure::Drop;
    else if (kind != QLatin1String("http"))
        qWarning("TestServer: unknown failure kind %s", qPrintable(kind));
    m_server->setFailNext(operation, n, failure);
}

QStringList TestServer::lastRequestArguments(const QString &operation) const
{
    return m_server ? m_server->lastRequestArguments(operation) : QStringList();
}

void TestServer::resetCounters()
{
    if (m_server)
        m_server->resetCounters();
}

int TestServer::sentMailCount() const
{
    return m_server ? int(m_server->sentMails().size()) : 0;
}

QString TestServer::openSession(const QString &domain, const QString &username)
{
    return m_server ? m_server->openSession(domain, username) : QString();
}

int TestServer::liveSessionCount() const
{
    return m_server ? m_server->liveSessionCount() : 0;
}

QString TestServer::fileUrl(const QString &label, int id, const QString &session) const
{
    // The parts are joined as given, with no escaping and no slash added after the base. Label
    // "a.txt", id 7 and session "s1" append "modules/file/action.php/a.txt?SK_SESSION=s1&id=7";
    // without a server the result is that relative part alone.
    return baseUrl().toString() + QStringLiteral("modules/file/action.php/") + label + QStringLiteral("?SK_SESSION=")
        + session + QStringLiteral("&id=") + QString::number(id);
}
