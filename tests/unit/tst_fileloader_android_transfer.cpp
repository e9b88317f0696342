// The Android variant's download against a file server that misbehaves: it goes silent, it
// redirects, it sends a large document. A silent server ends the opening with a clear error and
// leaves no partial file; redirects are followed within the document's origin only; a large
// document goes to disk as it arrives.

#include "extensions/FileLoaderController.h"
#include "ui/DocumentOpener.h"
#include "utils/BlockerHandler.h"

#include "support/FakeNativeExtension.h"
#include "support/FileLoaderTestSupport.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QtTest>

#include "common/LoopbackServer.h"

#include <sys/resource.h>

namespace {

const QString LOADING = QStringLiteral("Loading data");
const QString GIVING_UP = QStringLiteral("Unrecoverable error, giving up");
const QByteArray DOCUMENT = "%PDF-1.4\n% the moved document\n%%EOF\n";
constexpr qint64 BIG_BYTES = 48 * 1000 * 1000;

// Finished downloads land in this folder under the home directory. init() leaves one earlier
// document in it, and the tests look for the new document beside it.
QString folder()
{
    return QDir::homePath() + QStringLiteral("/dk.skarnel.temp");
}

// QDir::Hidden makes a partial stored under a dot name count as well. A folder that does not exist
// also lists as empty, so comparing with QStringList() holds whether or not the loader has created
// it.
QStringList partials()
{
    return QDir(FileLoaderController::partialFolder()).entryList(QDir::Files | QDir::Hidden);
}

// Reads the highest resident size the process has had so far, from the VmHWM line of /proc. The
// figure is in kB, so "VmHWM: 51200 kB" becomes 52428800 bytes. The mark does not fall when memory
// is freed, so the difference of two readings shows how far a step pushed the peak up. Gives -1
// when the file cannot be opened.
qint64 peakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression hwm(QStringLiteral("VmHWM:\\s*(\\d+) kB"));
    return hwm.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong() * 1024;
}

// Answers by the first path component: /stall/ (headers and part of the body, then nothing),
// /silent/ (nothing at all), /same/ (302 to /ok/ on this server), /away/ (302 to `elsewhere`),
// /ok/ (the document), /big/ (BIG_BYTES, written as fast as the client takes them).
class MisbehavingFileServer
{
public:
    // Port that /away/ redirects to. It must be set before such a URL is requested; initTestCase()
    // does so once the second server listens.
    quint16 elsewhere = 0;

    bool isListening() const { return m_server.isListening(); }
    quint16 serverPort() const { return m_server.port(); }
    QStringList paths() const { return m_server.paths(); }
    void reset() { m_server.reset(); }

    // The kind becomes the first path component, which answer() uses to choose its behaviour; the
    // rest has the shape of a document URL, session included. All three values go in through one
    // arg() call, so a "%1" inside a label would not be replaced again.
    QString url(const QString &kind, const QString &label = QStringLiteral("Manual.pdf")) const
    {
        return m_server.url(QStringLiteral("/%1/sk2/modules/file/action.php/%2?SK_SESSION=%3&id=7")
                                .arg(kind, label, QLatin1String(FileActionServer::SESSION)));
    }

private:
    void answer(QTcpSocket *socket, const QByteArray &path)
    {
        // For "/same/sk2/modules" the split gives "", "same", "sk2", so value(1) is "same", and
        // mid(5) leaves "/sk2/modules". The rest therefore keeps its leading slash and its query,
        // and can be appended to "/ok" as it is.
        const QByteArray kind = path.split('/').value(1);
        const QByteArray rest = path.mid(kind.size() + 1);
        if (kind == "stall") {
            // Promises 100000 bytes and sends 1000 without closing, so the client cannot take the
            // body for complete and has to wait for more.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\nContent-Length: 100000\r\n\r\n"
                + QByteArray(1000, 'x'));
        } else if (kind == "same" || kind == "away") {
            // "same" answers with a path alone, which the client resolves against the server it
            // asked. "away" names a full URL that differs from this server in its port only.
            const QByteArray target
                = kind == "same" ? "/ok" + rest : "http://127.0.0.1:" + QByteArray::number(elsewhere) + "/ok" + rest;
            LoopbackServer::reply(socket, "302 Found", "Location: " + target + "\r\n", {});
        } else if (kind == "ok") {
            LoopbackServer::reply(socket, "200 OK", "Content-Type: application/pdf\r\n", DOCUMENT);
        } else if (kind == "big") {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\nConnection: close\r\nContent-Length: "
                + QByteArray::number(BIG_BYTES) + "\r\n\r\n");
            // The counter lives on the heap because pour() goes on running from bytesWritten long
            // after answer() has returned. It is freed when the socket is destroyed.
            auto *left = new qint64(BIG_BYTES);
            auto pour = [socket, left] {
                static const QByteArray block(256 * 1024, 'b');
                // Tops the socket up only while less than 1 MiB is queued. The server runs in the
                // process whose peak memory is measured, so queueing the whole document here would
                // spoil that measurement. The last block is shorter: 183 blocks of 262144 bytes
                // leave 27648.
                while (*left > 0 && socket->bytesToWrite() < 1024 * 1024) {
                    const qint64 n = qMin<qint64>(*left, block.size());
                    socket->write(block.constData(), n);
                    *left -= n;
                }
            };
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, pour);
            QObject::connect(socket, &QObject::destroyed, [left] { delete left; });
            pour();
        } // "silent": nothing
    }

    // The handler captures this, so the object has to stay at the address where it was built.
    LoopbackServer m_server { [this](
                                  QTcpSocket *socket, const LoopbackServer::Request &r) { answer(socket, r.path); } };
};

} // namespace

class TestFileLoaderAndroidTransfer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
#if !defined(__SANITIZE_ADDRESS__)
        // A download kept in memory after all would fail here instead of filling the machine.
        const rlimit limit { 2048ul * 1024 * 1024, 2048ul * 1024 * 1024 };
        // The limit lasts for the rest of the process. The address sanitizer reserves far more
        // address space than 2 GiB for its own bookkeeping, which is why such builds leave the
        // limit out.
        setrlimit(RLIMIT_AS, &limit);
#endif
        QLoggingCategory::setFilterRules(QStringLiteral("skarnel.fileloader.debug=true"));
        QVERIFY(m_server.isListening());
        QVERIFY(m_other.isListening());
        m_server.elsewhere = m_other.serverPort();
        FakeNativeExtension::install();
        m_loader = FileLoaderController::getInstance();
        QVERIFY(m_loader);
        // Has to be checked here, before the first init() replaces the limits on the shared
        // loader.
        QCOMPARE(m_loader->limits(), DocumentLimits::defaults());
    }

    void init()
    {
        // QtTest drops this setting after each test function, so it is made anew for every one.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        DocumentLimits limits;
        // One second keeps the silent cases short, and it is the "1 s" expected in the error
        // message.
        limits.inactivityMs = 1000;
        m_loader->setLimits(limits);
        m_server.reset();
        m_other.reset();
        FakeNativeExtension::clearCalls();
        BlockerHandler::reset();
        // An earlier document, which a failed download must leave alone.
        QDir(folder()).removeRecursively();
        QVERIFY(QDir().mkpath(folder()));
        QFile earlier(folder() + QStringLiteral("/Earlier.pdf"));
        // The seven bytes are the length of "earlier". The file is closed when init() returns,
        // before the test body runs.
        QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("earlier") == 7);
    }

    // The loader is shared by all tests, and QtTest calls cleanup() after a failed test too, so
    // the short limit does not outlive the test it was meant for.
    void cleanup()
    {
        m_loader->setLimits(DocumentLimits());
    }

    // A silent server ends the opening with a clear error and no retries; the blocker goes and no
    // partial download stays behind.
    void silenceEndsTheOpening_data()
    {
        QTest::addColumn<QString>("kind");
        // clang-format off
        QTest::newRow("part of the document, then silence") << "stall";
        QTest::newRow("no answer at all") << "silent";
        // clang-format on
    }

    void silenceEndsTheOpening()
    {
        QFETCH(QString, kind);
        FileLoaderLog log;
        FileLoaderEvents events(m_loader);
        DocumentOpener opener;
        QSignalSpy finished(&opener, &DocumentOpener::finished);
        opener.open(m_server.url(kind), QStringLiteral("Manual.pdf"));
        // The blocker must be up as soon as open() returns, before the event loop has run.
        QCOMPARE(BlockerHandler::count(), 1);
        QVERIFY(events.waitForComplete(1, 5000));
        // Here "complete" comes before the error, so waiting for completion may return with one
        // event in the list. This polls until the second has arrived.
        QTRY_COMPARE(events.list().size(), 2);

        const QString message = QStringLiteral("The download timed out after 1 s: nothing came from 127.0.0.1:%1")
                                    .arg(m_server.serverPort());
        QCOMPARE(events.list(), (QStringList { "complete", QStringLiteral("error: ") + message }));
        QCOMPARE(log.lines(), (QStringList { LOADING, GIVING_UP }));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(BlockerHandler::count(), 0);
        QCOMPARE(m_server.paths().size(), 1);
        QCOMPARE(partials(), QStringList());
        // Exactly one name in the list shows both that the earlier document survived and that
        // nothing was stored under the requested name.
        QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList { "Earlier.pdf" });
        QCOMPARE(FakeNativeExtension::calls().size(), 0);
    }

    void redirectWithinTheServerIsFollowed()
    {
        FileLoaderEvents events(m_loader);
        m_loader->openActivity(
            QNetworkRequest(QUrl(m_server.url(QStringLiteral("same")))), QStringLiteral("Manual.pdf"));
        QVERIFY(events.waitForComplete(1, 5000));
        QCOMPARE(events.list(), QStringList { "complete" });
        // One request for /same/ and one for /ok/. The next check sees that the path and the
        // session query survived the redirect.
        QCOMPARE(m_server.paths().size(), 2);
        QVERIFY(m_server.paths().last().startsWith(
            QLatin1String("/ok/sk2/modules/file/action.php/Manual.pdf?SK_SESSION=")));
        QCOMPARE(FakeNativeExtension::calls().size(), 1);
        QCOMPARE(FakeNativeExtension::calls().first().fileContent, DOCUMENT);
    }

    // The document URL carries the session: it must not go to another host.
    void redirectToAnotherHostIsRefused()
    {
        FileLoaderLog log;
        FileLoaderEvents events(m_loader);
        m_loader->openActivity(
            QNetworkRequest(QUrl(m_server.url(QStringLiteral("away")))), QStringLiteral("Manual.pdf"));
        QVERIFY(events.waitForComplete(1, 5000));
        QTRY_COMPARE(events.list().size(), 2);
        QCOMPARE(events.list().last(),
            QStringLiteral("error: 127.0.0.1:%1 redirected the download to 127.0.0.1:%2; not followed")
                .arg(m_server.serverPort())
                .arg(m_other.serverPort()));
        QCOMPARE(log.lines(), (QStringList { LOADING, GIVING_UP }));
        // Gives a late connection time to show up; without the pause, a count of zero could merely
        // be too early.
        QTest::qWait(100);
        QCOMPARE(m_other.connections(), 0);
        QCOMPARE(partials(), QStringList());
        QCOMPARE(FakeNativeExtension::calls().size(), 0);
    }

    void largeDocumentGoesToDiskAsItArrives()
    {
        FileLoaderEvents events(m_loader);
        const qint64 before = peakResidentBytes();
        m_loader->openActivity(QNetworkRequest(QUrl(m_server.url(QStringLiteral("big")))), QStringLiteral("Big.pdf"));
        QVERIFY(events.waitForComplete(1, 60000));
        const qint64 growth = peakResidentBytes() - before;
        QCOMPARE(events.list(), QStringList { "complete" });
        QCOMPARE(QFileInfo(folder() + QStringLiteral("/Big.pdf")).size(), BIG_BYTES);
        QCOMPARE(FakeNativeExtension::calls().size(), 1);
        QCOMPARE(FakeNativeExtension::calls().first().fileSize, BIG_BYTES);
        QCOMPARE(partials(), QStringList());
        // Half of BIG_BYTES is 24000000. Holding the whole document in memory would add about
        // 48000000, while the server's own queue of little more than 1 MiB stays far below the
        // bound.
        QVERIFY2(growth < BIG_BYTES / 2, qPrintable(QString::number(growth)));
    }

private:
    MisbehavingFileServer m_server;
    // The other host of a redirect: counts the connections that reach it.
    LoopbackServer m_other { LoopbackServer::Mode::Drop };
    // The shared instance from getInstance(); the test only borrows it and does not delete it.
    FileLoaderController *m_loader = nullptr;
};

QTEST_MAIN(TestFileLoaderAndroidTransfer)
#include "tst_fileloader_android_transfer.moc"
