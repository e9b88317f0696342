// The demo server's network switch: off, it refuses connections and cuts off requests under way,
// as a server that cannot be reached; on again, it answers on the same address with the same
// sessions. In process through its control API, and as a process through its signals.

#include "DemoServer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <csignal>

namespace {

// The node id goes in as decimal text, so `getTreeCall(1)` asks for node 1, and `recursive` is
// fixed to true.
QByteArray getTreeCall(int node)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ns1=\"urn:sk\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
           "<SOAP-ENV:Body><ns1:getTree><nodeId xsi:type=\"xsd:int\">"
        + QByteArray::number(node)
        + "</nodeId><recursive xsi:type=\"xsd:boolean\">true</recursive></ns1:getTree></SOAP-ENV:Body>"
          "</SOAP-ENV:Envelope>";
}

} // namespace

class TestDemoServerNetwork : public QObject
{
    Q_OBJECT

    QNetworkAccessManager m_nam;

    // Turns an asynchronous request into a blocking call: waiting on the spy runs the event loop,
    // so network events are still handled meanwhile. On a timeout `status` is left untouched.
    QNetworkReply::NetworkError get(const QUrl &url, int *status = nullptr)
    {
        QNetworkReply *reply = m_nam.get(QNetworkRequest(url));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // The `isFinished()` check comes first because a spy records only signals sent after it
        // was attached; a reply already finished would otherwise cost the full ten seconds.
        if (!reply->isFinished() && !finished.wait(10000))
            return QNetworkReply::TimeoutError;
        // Without an HTTP response the attribute is an invalid variant, which `toInt()` turns into
        // 0.
        if (status)
            *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Deletion waits for the event loop, so reading the error on the next line is still valid.
        reply->deleteLater();
        return reply->error();
    }

private slots:
    void switchesInProcess()
    {
        DemoServer server(DemoServerOptions {});
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        // The address is fixed before the switch and reused after it, so the later requests
        // succeed only if the server listens on the same port again.
        const QUrl wsdl = server.baseUrl().resolved(QUrl(QStringLiteral("sk.wsdl")));
        const QString session = server.openSession(QStringLiteral("DEMO"), QStringLiteral("demo"));
        QVERIFY(!session.isEmpty());
        int status = 0;
        QCOMPARE(get(wsdl, &status), QNetworkReply::NoError);
        QCOMPARE(status, 200);

        QVERIFY(server.setNetworkOff(true));
        QVERIFY(server.networkOff());
        QCOMPARE(get(wsdl), QNetworkReply::ConnectionRefusedError);

        QVERIFY(server.setNetworkOff(false));
        QCOMPARE(get(wsdl, &status), QNetworkReply::NoError);
        QCOMPARE(status, 200);
        QCOMPARE(server.baseUrl().port(), wsdl.port());
        // The one session opened before the outage must still be counted.
        QCOMPARE(server.liveSessionCount(), 1);
    }

    void cutsOffARequestUnderWay()
    {
        DemoServer server(DemoServerOptions {});
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        // The delay leaves a window of 300 ms between a request's arrival and its answer, in which
        // the network can be switched off.
        server.setDelayMs(300);
        QNetworkRequest request(server.baseUrl().resolved(QUrl(QStringLiteral("classes/Soap/FrontEnd.php"))));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/xml; charset=utf-8"));
        QNetworkReply *reply = m_nam.post(request, getTreeCall(1));
        QSignalSpy handled(&server, &DemoServer::callHandled);
        QTRY_VERIFY_WITH_TIMEOUT(server.requestCount() == 1, 5000); // the request is in, its answer waits
        QVERIFY(server.setNetworkOff(true));
        // The spy is attached after the switch, so the test relies on `finished` arriving through
        // the event loop, not from inside `setNetworkOff`.
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(10000));
        QVERIFY(reply->error() != QNetworkReply::NoError);
        // Status 0 and an empty body show that no part of an HTTP answer got through.
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 0);
        QVERIFY(reply->readAll().isEmpty());
        reply->deleteLater();
    }

    void switchesByItsSignals()
    {
        QProcess process;
        process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../../server/skarnel-demo-server"),
            { QStringLiteral("--network-off") });
        QVERIFY(process.waitForStarted());
        // The first line on standard output is the base address, printed even when starting with
        // the network off.
        QTRY_VERIFY_WITH_TIMEOUT(process.canReadLine(), 10000);
        const QUrl base(QString::fromUtf8(process.readLine().trimmed()));
        // `port()` gives -1 for an address without an explicit port, which this rejects.
        QVERIFY(base.isValid() && base.port() > 0);
        const QUrl wsdl = base.resolved(QUrl(QStringLiteral("sk.wsdl")));

        QByteArray said;
        // Output may arrive in pieces, so each poll appends to what was read before. Neither
        // awaited text contains the other: "network on" already heard cannot pass for "network
        // off".
        auto hears = [&](const QByteArray &text) {
            said += process.readAllStandardError();
            return said.contains(text);
        };
        QCOMPARE(get(wsdl), QNetworkReply::ConnectionRefusedError);
        ::kill(pid_t(process.processId()), SIGUSR2);
        // Signals are handled asynchronously, so the request waits until the process reports the
        // switch.
        QTRY_VERIFY_WITH_TIMEOUT(hears("network on"), 5000);
        QCOMPARE(get(wsdl), QNetworkReply::NoError);
        ::kill(pid_t(process.processId()), SIGUSR1);
        QTRY_VERIFY_WITH_TIMEOUT(hears("network off"), 5000);
        QCOMPARE(get(wsdl), QNetworkReply::ConnectionRefusedError);

        process.terminate();
        QVERIFY(process.waitForFinished(5000));
    }
};

QTEST_GUILESS_MAIN(TestDemoServerNetwork)
#include "tst_demoserver_network.moc"
