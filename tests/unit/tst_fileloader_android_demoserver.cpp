// The Android variant against the demo documentation server's file action, with a session from a
// real logon: what a tap on a document link does in the android-variant desktop build.

#include "extensions/FileLoaderController.h"

#include "support/FakeNativeExtension.h"
#include "support/FileLoaderTestSupport.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QtTest>

#if __has_include("DemoServer.h")
#include "DemoServer.h"
#define HAVE_DEMO_SERVER 1
#endif

// Runs the loader against a live demo server: each test logs on over SOAP for a fresh session,
// builds a document URL with it and hands that to the loader. One test keeps the session, the
// other ends it first. The server and the loader are set up once in initTestCase() and shared by
// both tests. The four slots are declared in either build, so a build without the server header
// defines them with empty bodies.
class TestFileLoaderAndroidDemoServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void opensDocumentOfLiveSession();
    void givesUpWhenSessionHasEnded();

#ifdef HAVE_DEMO_SERVER
private:
    // Blocks the test until the server answers, running the event loop meanwhile. The operation
    // and arguments go into the envelope as they are, so markup characters in values must be
    // escaped by the caller.
    QByteArray soap(const QByteArray &operation, const QByteArray &arguments)
    {
        const QByteArray body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                                "xmlns:ns1=\"urn:sk\"><SOAP-ENV:Body><ns1:"
            + operation + '>' + arguments + "</ns1:" + operation + "></SOAP-ENV:Body></SOAP-ENV:Envelope>";
        QNetworkRequest request(m_server->baseUrl().resolved(QUrl(QStringLiteral("classes/Soap/FrontEnd.php"))));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/xml; charset=utf-8"));
        QNetworkReply *reply = m_network.post(request, body);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // A reply that stays out for 10 s gives an empty array; logon() then finds no session and
        // the length check in the test fails.
        if (!reply->isFinished() && !finished.wait(10000))
            return {};
        // Deletion waits for the event loop, so the reply can still be read on the next line.
        reply->deleteLater();
        return reply->readAll();
    }
    QString logon()
    {
        // Attributes on the element are allowed for, and only hexadecimal digits are captured.
        // With no match, logon() returns an empty string.
        static const QRegularExpression id(QStringLiteral("<sessionId[^>]*>([0-9a-fA-F]+)</sessionId>"));
        return id
            .match(QString::fromUtf8(soap("logon",
                "<domain>DEMO</domain><username>demo</username>"
                "<password>demo</password>")))
            .captured(1);
    }
    // As the client builds a document's URL: base + file action + "/" + label + session and id.
    QNetworkRequest fileRequest(const QString &label, const QString &session, int id) const
    {
        // The label is joined in unencoded: QUrl turns its spaces into %20, but a "?" or "#" in it
        // would end the path early.
        return QNetworkRequest(QUrl(m_server->baseUrl().toString() + QStringLiteral("modules/file/action.php/") + label
            + QStringLiteral("?SK_SESSION=") + session + QStringLiteral("&id=") + QString::number(id)));
    }

    std::unique_ptr<DemoServer> m_server;
    QNetworkAccessManager m_network;
    FileLoaderController *m_loader = nullptr;
#endif
};

#ifndef HAVE_DEMO_SERVER
void TestFileLoaderAndroidDemoServer::initTestCase()
{
    // A skip in initTestCase() keeps the test functions from running, so the empty bodies below
    // are not reported as passes.
    QSKIP("This build has no demo server (SKARNEL_SKIP holds server)");
}
void TestFileLoaderAndroidDemoServer::init()
{ }
void TestFileLoaderAndroidDemoServer::opensDocumentOfLiveSession()
{ }
void TestFileLoaderAndroidDemoServer::givesUpWhenSessionHasEnded()
{ }
#else
void TestFileLoaderAndroidDemoServer::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("skarnel.fileloader.debug=true"));
    m_server = std::make_unique<DemoServer>(DemoServerOptions {});
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
    // The fake has to be in place before getInstance(), which throws when the extension cannot be
    // had.
    FakeNativeExtension::install();
    m_loader = FileLoaderController::getInstance();
    QVERIFY(m_loader);
}

void TestFileLoaderAndroidDemoServer::init()
{
    // Qt drops these patterns when a test function ends, so they are set again before each one.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    FakeNativeExtension::clearCalls();
}

void TestFileLoaderAndroidDemoServer::opensDocumentOfLiveSession()
{
    const QString session = logon();
    QCOMPARE(session.size(), 32);
    QFile shipped(QStringLiteral(SKARNEL_SOURCE_DIR "/server/content/files/price-list-2026.pdf"));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    // The shipped file is the reference for the bytes the viewer should get; document 8002 has to
    // be this same file.
    const QByteArray document = shipped.readAll();
    QVERIFY(!document.isEmpty());

    FileLoaderLog log;
    FileLoaderEvents events(m_loader);
    m_loader->openActivity(
        fileRequest(QStringLiteral("Price list 2026.pdf"), session, 8002), QStringLiteral("Price list 2026.pdf"));
    QVERIFY(events.waitForComplete());

    QCOMPARE(events.list(), QStringList { "complete" });
    QCOMPARE(log.lines(), (QStringList { "Loading data", "Success. Opening player for file" }));
    const QString stored = QDir::homePath() + QStringLiteral("/dk.skarnel.temp/Price list 2026.pdf");
    const QList<FakeNativeExtension::Call> calls = FakeNativeExtension::calls();
    QCOMPARE(calls.size(), 1);
    // The extension gets a fully encoded URL, with "Price%20list%202026.pdf" at its end, and the
    // file suffix as a separate argument.
    QCOMPARE(calls.first().args,
        (QStringList { QUrl::fromLocalFile(stored).toString(QUrl::FullyEncoded), QStringLiteral("pdf") }));
    QCOMPARE(calls.first().fileContent, document);
}

void TestFileLoaderAndroidDemoServer::givesUpWhenSessionHasEnded()
{
    const QString session = logon();
    QCOMPARE(session.size(), 32);
    // The answer is not looked at: if the session lived on, the download would succeed and the
    // wait for a second event below would fail.
    soap("logoff", "<sessionId>" + session.toLatin1() + "</sessionId>");

    FileLoaderLog log;
    FileLoaderEvents events(m_loader);
    m_loader->openActivity(
        fileRequest(QStringLiteral("Price list 2026.pdf"), session, 8002), QStringLiteral("Price list 2026.pdf"));
    QVERIFY(events.waitForComplete());
    // "complete" comes first and the error follows it, perhaps in a later turn of the event loop.
    QTRY_COMPARE(events.list().size(), 2);

    QCOMPARE(events.list().first(), QStringLiteral("complete"));
    QVERIFY2(events.list().last().startsWith(QLatin1String("error: ")), qPrintable(events.list().last()));
    const QStringList lines = log.lines();
    // One first try and three retries give four "Loading data" lines; with three retry lines and
    // the final one that makes 8.
    QCOMPARE(lines.size(), 8);
    QCOMPARE(lines.count(QStringLiteral("Loading data")), 4);
    QCOMPARE(lines.last(), QStringLiteral("Unrecoverable error, giving up"));
    // Retry lines sit between the attempts: count 1, 2 and 3 are at index 1, 3 and 5.
    for (int count = 1; count <= 3; ++count)
        QVERIFY(lines.at(2 * count - 1).startsWith(QStringLiteral("Error, retrying, count=%1, error: ").arg(count)));
    // The session is part of the URL, so a message that quoted the URL would give it away.
    for (const QString &line : lines + events.list())
        QVERIFY2(!line.contains(session), qPrintable(line));
    QCOMPARE(FakeNativeExtension::calls().size(), 0);
}
#endif

QTEST_MAIN(TestFileLoaderAndroidDemoServer)
#include "tst_fileloader_android_demoserver.moc"
