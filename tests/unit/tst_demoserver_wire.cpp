// The demo server's SOAP replies against replies captured from PHP's SoapServer for the same
// process map: byte for byte, apart from the session identifier and the port.

#include "DemoServer.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A missing file ends the whole run through qFatal, so a lost capture cannot pass for an empty
// request or reply.
QByteArray readData(const QString &name)
{
    QFile f(QStringLiteral(SKARNEL_TEST_DATA "/server/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing test data %s", qPrintable(name));
    return f.readAll();
}

} // namespace

class TestDemoServerWire : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        DemoServerOptions options;
        // The fixture content stands behind the captured replies, so changing it means capturing
        // them again.
        options.contentFile = QStringLiteral(SKARNEL_TEST_DATA "/server/fixture-content.xml");
        m_server = std::make_unique<DemoServer>(options);
        QString error;
        QVERIFY2(m_server->start(&error), qPrintable(error));
    }

    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void reply_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("status");
        // clang-format off
        QTest::newRow("logon") << "logon" << 200;
        QTest::newRow("logon with escaped password") << "logon-jmueller" << 200;
        QTest::newRow("logon refused") << "logon-refused" << 200;
        QTest::newRow("main page") << "getTree-main" << 200;
        QTest::newRow("process page, request without xsi:type") << "getTree-process" << 200;
        QTest::newRow("unknown node") << "getTree-unknown" << 500;
        QTest::newRow("user") << "getUser" << 200;
        QTest::newRow("search") << "searchNodes" << 200;
        // clang-format on
    }

    void reply()
    {
        QFETCH(QString, name);
        QFETCH(int, status);
        const QUrl base = m_server->baseUrl();
        QNetworkRequest request(base.resolved(QUrl(QStringLiteral("classes/Soap/FrontEnd.php"))));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/xml; charset=utf-8"));
        QNetworkReply *reply = m_nam.post(request, readData(QStringLiteral("requests/%1.xml").arg(name)));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(10000));
        reply->deleteLater();

        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
        QCOMPARE(
            reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), QByteArray("text/xml; charset=utf-8"));

        QByteArray actual = reply->readAll();
        QByteArray expected = readData(QStringLiteral("replies/%1.xml").arg(name));
        expected.replace("127.0.0.1:18471", QStringLiteral("127.0.0.1:%1").arg(m_server->port()).toLatin1());
        // A session identifier is 32 hex digits, different every time; "0" is a refusal.
        static const QRegularExpression session(
            QStringLiteral("<sessionId xsi:type=\"xsd:string\">([0-9a-f]{32})</sessionId>"));
        const auto match = session.match(QString::fromUtf8(actual));
        QCOMPARE(match.hasMatch(), session.match(QString::fromUtf8(expected)).hasMatch());
        if (match.hasMatch()) {
            actual.replace(match.captured(1).toLatin1(), "SESSION");
            expected = QString::fromUtf8(expected)
                           .replace(session, QStringLiteral("<sessionId xsi:type=\"xsd:string\">SESSION</sessionId>"))
                           .toUtf8();
        }
        QCOMPARE(QString::fromUtf8(actual), QString::fromUtf8(expected));
    }

private:
    std::unique_ptr<DemoServer> m_server;
    QNetworkAccessManager m_nam;
};

QTEST_GUILESS_MAIN(TestDemoServerWire)
#include "tst_demoserver_wire.moc"
