// The demo server's memory under connections that send part of a request and stall: what all of
// them hold together stays within the server's request budget, the connections beyond it are
// refused with 503 at once, and the memory goes back once they are gone. Through the real program
// on the loopback interface, its address space capped so that a regression fails instead of
// taking the machine.

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <cerrno>
#include <memory>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace {

constexpr qint64 MiB = 1024 * 1024;
constexpr rlim_t SERVER_ADDRESS_SPACE = 768 * MiB; // the idle server maps some 60 MB

qint64 residentBytes(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression rss(QStringLiteral("VmRSS:\\s*(\\d+) kB"));
    return rss.match(QString::fromLatin1(f.readAll())).captured(1).toLongLong() * 1024;
}

// One loopback connection that sends its bytes without blocking and keeps what comes back.
class Connection
{
public:
    explicit Connection(quint16 port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            && errno != EINPROGRESS) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~Connection() { close(); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    const QByteArray &received() const { return m_received; }
    bool peerClosed() const { return m_peerClosed; }
    bool sending() const { return m_fd >= 0 && m_sent < m_toSend.size(); }

    void send(const QByteArray &bytes) { m_toSend += bytes; }

    // Sends what the socket takes and keeps what it has.
    void pump(short events)
    {
        if (m_fd < 0)
            return;
        if ((events & POLLOUT) && sending()) {
            const ssize_t n
                = ::send(m_fd, m_toSend.constData() + m_sent, size_t(m_toSend.size() - m_sent), MSG_NOSIGNAL);
            if (n > 0)
                m_sent += n;
            else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                m_sent = m_toSend.size(); // refused and closed: nothing more goes out
        }
        if (events & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[4096];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n > 0)
                m_received.append(buffer, n);
            else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                m_peerClosed = true;
        }
    }

    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
    QByteArray m_toSend;
    qsizetype m_sent = 0;
    QByteArray m_received;
    bool m_peerClosed = false;
};

// Runs every connection's sending and receiving until done() or the deadline.
bool pumpAll(std::vector<std::unique_ptr<Connection>> &connections, int ms, const std::function<bool()> &done)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        std::vector<pollfd> fds;
        for (const auto &c : connections) {
            if (c->isOpen() && !c->peerClosed())
                fds.push_back({ c->fd(), short(POLLIN | (c->sending() ? POLLOUT : 0)), 0 });
        }
        if (done())
            return true;
        ::poll(fds.data(), nfds_t(fds.size()), 20);
        for (const pollfd &p : fds) {
            for (const auto &c : connections) {
                if (c->fd() == p.fd)
                    c->pump(p.revents);
            }
        }
    }
    return done();
}

QByteArray postHead(qint64 contentLength)
{
    return "POST /sk2/classes/Soap/FrontEnd.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; "
           "charset=utf-8\r\nContent-Length: "
        + QByteArray::number(contentLength) + "\r\n\r\n";
}

} // namespace

class TestDemoServerMemory : public QObject
{
    Q_OBJECT

    QProcess m_server;
    quint16 m_port = 0;

    bool startServer(int requestMemoryMiB)
    {
#if !defined(__SANITIZE_ADDRESS__) // which reserves terabytes of address space for itself
        m_server.setChildProcessModifier([] {
            const rlimit limit { SERVER_ADDRESS_SPACE, SERVER_ADDRESS_SPACE };
            setrlimit(RLIMIT_AS, &limit);
        });
#endif
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../../server/skarnel-demo-server"),
            { QStringLiteral("--request-memory"), QString::number(requestMemoryMiB) });
        if (!m_server.waitForStarted(10000) || !m_server.waitForReadyRead(10000))
            return false;
        m_port = quint16(QUrl(QString::fromUtf8(m_server.readLine().trimmed())).port());
        return m_port != 0;
    }

    // A small call answered whole, as any client's.
    QByteArray call()
    {
        std::vector<std::unique_ptr<Connection>> one;
        one.push_back(std::make_unique<Connection>(m_port));
        const QByteArray body = "<?xml version=\"1.0\"?><E:Envelope "
                                "xmlns:E=\"http://schemas.xmlsoap.org/soap/envelope/\"><E:Body><ns1:getTree "
                                "xmlns:ns1=\"urn:sk\"><nodeId>1000</nodeId></ns1:getTree></E:Body></E:Envelope>";
        one.front()->send(postHead(body.size()) + body);
        pumpAll(one, 10000, [&] { return one.front()->peerClosed(); });
        return one.front()->received();
    }

private slots:
    void initTestCase()
    {
        // A few hundred connections at once, on both ends.
        rlimit files {};
        getrlimit(RLIMIT_NOFILE, &files);
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
        if (files.rlim_cur < 1200)
            QSKIP("needs some 1200 open files");
    }

    void cleanup()
    {
        m_server.kill();
        m_server.waitForFinished(5000);
    }

    void stalledRequestsAreBounded_data()
    {
        QTest::addColumn<int>("budgetMiB");
        QTest::addColumn<int>("connections");
        QTest::addColumn<QByteArray>("sent");
        // What arrives is a few times the budget: without a budget across connections each of
        // them would hold its own request (and before, a copy of its body besides).
        QTest::newRow("999,999 of 1,000,000 body bytes")
            << 24 << 150 << QByteArray(postHead(1000000) + QByteArray(999999, 'x'));
        QTest::newRow("a head without its end")
            << 4 << 500 << QByteArray("POST / HTTP/1.1\r\nX: " + QByteArray(32000, 'y'));
    }

    void stalledRequestsAreBounded()
    {
        QFETCH(int, budgetMiB);
        QFETCH(int, connections);
        QFETCH(QByteArray, sent);
        QVERIFY(startServer(budgetMiB));
        QVERIFY(call().startsWith("HTTP/1.1 200 OK"));
        const qint64 idle = residentBytes(m_server.processId());
        QVERIFY(idle > 0);

        std::vector<std::unique_ptr<Connection>> attack;
        for (int i = 0; i < connections; ++i) {
            attack.push_back(std::make_unique<Connection>(m_port));
            QVERIFY(attack.back()->isOpen());
            attack.back()->send(sent);
        }
        auto refused = [&] {
            return std::count_if(attack.cbegin(), attack.cend(),
                [](const auto &c) { return c->received().startsWith("HTTP/1.1 503 Service Unavailable\r\n"); });
        };
        auto settled
            = [&] { return std::none_of(attack.cbegin(), attack.cend(), [](const auto &c) { return c->sending(); }); };
        // Everything sent that the server takes; the refusals come at once, not after the 60 s
        // a stalled connection lives.
        QVERIFY(pumpAll(attack, 30000, settled));
        pumpAll(attack, 1000, [] { return false; });
        const auto waiting = std::count_if(
            attack.cbegin(), attack.cend(), [](const auto &c) { return c->received().isEmpty() && !c->peerClosed(); });
        // A refused connection can also lose its 503 to a reset, when the server ends it while the
        // last of its bytes are still on their way (a loaded machine); the server holds none of those.
        const auto ended = std::count_if(
            attack.cbegin(), attack.cend(), [](const auto &c) { return c->received().isEmpty() && c->peerClosed(); });
        QVERIFY2(refused() > 0 && waiting > 0,
            qPrintable(QStringLiteral("%1 refused, %2 waiting").arg(refused()).arg(waiting)));
        QCOMPARE(refused() + ended + waiting, qint64(connections));

        // The budget, the heap's own overhead on it, and each connection's sockets and objects
        // (a refused one lingers for two seconds while the rest of its request is dropped).
        const qint64 held = residentBytes(m_server.processId()) - idle;
        const qint64 bound = budgetMiB * MiB * 3 / 2 + connections * 16 * 1024;
        QVERIFY2(held < bound,
            qPrintable(QStringLiteral("%1 MiB held for a budget of %2 MiB").arg(held / MiB).arg(budgetMiB)));

        // A request held whole is still served once its last byte comes.
        Connection *held0 = nullptr;
        for (const auto &c : attack) {
            if (c->received().isEmpty() && !c->peerClosed()) {
                held0 = c.get();
                break;
            }
        }
        if (sent.contains("Content-Length")) {
            held0->send("x");
            QVERIFY(pumpAll(attack, 10000, [&] { return held0->peerClosed(); }));
            QVERIFY2(held0->received().startsWith("HTTP/1.1 500 Internal Server Error"), held0->received().left(100));
        }

        // The memory goes back once the connections are gone.
        attack.clear();
        QTRY_VERIFY2_WITH_TIMEOUT(residentBytes(m_server.processId()) < idle + 4 * MiB,
            qPrintable(QStringLiteral("%1 MiB above idle").arg((residentBytes(m_server.processId()) - idle) / MiB)),
            10000);
        QVERIFY(call().startsWith("HTTP/1.1 200 OK"));
        QCOMPARE(m_server.state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestDemoServerMemory)
#include "tst_demoserver_memory.moc"
