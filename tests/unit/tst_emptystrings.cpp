// An empty string goes out as an empty xsd:string, never as xsi:nil: PHP's SoapServer hands the
// service NULL for nil. Empty fields of the login form can reach C++ as null strings, so a null
// QString is a string too; only a value left out goes out nil.

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include "DemoServer.h"
#include "core/MemorySecretStore.h"
#include "preferences/Preferences.h"
#include "services/http/AsyncToken.h"
#include "services/http/Sk.h"
#include "services/http/soap/SoapEnvelopeWriter.h"
#include "services/valueObjects/LogonResponse.h"
#include "services/valueObjects/Record.h"
#include "tst_soap_support.h"

using namespace SoapTest;

namespace {

// Waits up to 15 seconds for either signal. A fault and a timeout both give an invalid QVariant,
// so callers have one failure value to deal with. The token must not have signalled before the
// spies are connected, or the wait runs to its end.
QVariant resultOf(AsyncToken *token)
{
    QSignalSpy result(token, &AsyncToken::result);
    QSignalSpy fault(token, &AsyncToken::fault);
    if (!QTest::qWaitFor([&] { return result.count() + fault.count() > 0; }, 15000) || fault.count())
        return QVariant();
    return result.at(0).at(0);
}

// The probe server describes the arguments it received in the session identifier. Any other
// result, including the invalid variant of a failed call, becomes a fixed text that makes the
// comparison fail readably.
QString sessionIdOf(const QVariant &result)
{
    const auto r = qSharedPointerObjectCast<LogonResponse>(result.value<RecordRef>());
    return r ? r->sessionId() : QStringLiteral("(no LogonResponse)");
}

} // namespace

class TestEmptyStrings : public QObject
{
    Q_OBJECT

private slots:
    // Test mode moves the standard paths away from the user's own settings.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // What we send for logon("", "anna", ""), against what PHP's SoapClient sends for it.
    void envelopeMatchesPhpSoapClient_data()
    {
        QTest::addColumn<QVariantList>("arguments");
        // clang-format off
        QTest::newRow("null strings") << QVariantList { QString(), QStringLiteral("anna"), QString() };
        QTest::newRow("empty strings") << QVariantList { QStringLiteral(""), QStringLiteral("anna"),
            QStringLiteral("") };
        // clang-format on
    }
    void envelopeMatchesPhpSoapClient()
    {
        QFETCH(QVariantList, arguments);
        const auto wsdl = WsdlDefinition::parse(contractWsdl(), nullptr);
        QVERIFY(wsdl);
        QString error;
        const QByteArray envelope = SoapEnvelopeWriter::write(*wsdl, *wsdl->operation(u"logon"), arguments, &error);
        // A null envelope means that the writer failed; the reason is then in error.
        QVERIFY2(!envelope.isNull(), qPrintable(error));
        QCOMPARE(canonicalXml(envelope), canonicalXml(data(QStringLiteral("php/request-logon-empty.xml"))));
    }

    void leftOutGoesOutNil_data()
    {
        QTest::addColumn<QVariant>("value");
        // clang-format off
        QTest::newRow("invalid") << QVariant();
        // A null passed from QML arrives as a valid QVariant holding nullptr, so a check for an
        // invalid variant alone would miss it.
        QTest::newRow("null from QML") << QVariant::fromValue(nullptr);
        // clang-format on
    }
    void leftOutGoesOutNil()
    {
        QFETCH(QVariant, value);
        const auto wsdl = WsdlDefinition::parse(contractWsdl(), nullptr);
        const QByteArray envelope
            = SoapEnvelopeWriter::write(*wsdl, *wsdl->operation(u"logon"), { value, "anna", "" }, nullptr);
        const QStringList xml = canonicalXml(envelope);
        // Names are written out with their namespace, so the prefixes chosen do not matter. The
        // domain, left out, is nil, while the password, given as "", keeps its string type in the
        // same envelope.
        QVERIFY(xml.contains("<{}domain {http://www.w3.org/2001/XMLSchema-instance}nil=true>"));
        QVERIFY(xml.contains("<{}password {http://www.w3.org/2001/XMLSchema-instance}type="
                             "{http://www.w3.org/2001/XMLSchema}string>"));
    }

    // On the wire, to PHP's own SoapServer: the service gets strings, not NULL.
    void phpSoapServerGetsStrings()
    {
        const QString php = QStandardPaths::findExecutable(QStringLiteral("php"));
        if (php.isEmpty())
            QSKIP("php is not installed");
        QProcess server;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SK_WSDL"), QStringLiteral(SKARNEL_SOURCE_DIR "/contract/sk.wsdl"));
        server.setProcessEnvironment(env);
        // Merging the channels puts the start line and any error text into the one buffer that is
        // searched below.
        server.setProcessChannelMode(QProcess::MergedChannels);
        // Port 0 lets the system pick a free port, so the address is known only once PHP has
        // printed its start line.
        server.start(php,
            { QStringLiteral("-S"), QStringLiteral("127.0.0.1:0"),
                QStringLiteral(SKARNEL_TEST_DATA "/soap/php/logon-probe-server.php") });
        QVERIFY(server.waitForStarted());
        QString base;
        const QRegularExpression started(QStringLiteral("\\(http://127\\.0\\.0\\.1:(\\d+)\\) started"));
        QVERIFY(QTest::qWaitFor(
            [&] {
                // peek() leaves the output in the buffer. A start line that arrives in pieces is
                // matched on a later poll, and readAll() below still gets the whole text.
                const auto m = started.match(QString::fromUtf8(server.peek(4096)));
                if (m.hasMatch())
                    base = QStringLiteral("http://127.0.0.1:%1/sk2/").arg(m.captured(1));
                // A PHP process that has ended stops the wait at once instead of using up the 10
                // seconds.
                return m.hasMatch() || server.state() != QProcess::Running;
            },
            10000));
        if (base.isEmpty()) {
            const QByteArray out = server.readAll();
            if (out.contains("soap"))
                QSKIP("php has no soap extension");
            QFAIL(out.constData());
        }

        Sk sk(base);
        // The two null strings arrive as strings of length 0, and "anna" as one of length 4.
        QCOMPARE(sessionIdOf(resultOf(sk.logon(QString(), QStringLiteral("anna"), QString()))),
            QStringLiteral("string(0),string(4),string(0)"));
        // For comparison: a value left out is what PHP hands over as NULL.
        QCOMPARE(sessionIdOf(
                     resultOf(sk.invoke(QStringLiteral("logon"), { QVariant(), QStringLiteral("anna"), QString() }))),
            QStringLiteral("NULL,string(4),string(0)"));
        // The process must have ended before its QProcess is destroyed, which would otherwise warn
        // about a running process.
        server.kill();
        server.waitForFinished();
    }

    // The login form's empty domain and password, through the preferences to the demo server.
    void demoServerGetsStrings()
    {
        // The braces make this an object; with round brackets the line would declare a function.
        DemoServer demo { DemoServerOptions() };
        QString error;
        QVERIFY2(demo.start(&error), qPrintable(error));
        // Preferences is a single shared instance. An earlier one has to go before one with an
        // in-memory secret store and no login file can take its place.
        Preferences::destroyInstanceForTests();
        Preferences *prefs = Preferences::createInstance(
            std::make_unique<MemorySecretStore>(), QStringLiteral("/nonexistent/login.xml"));
        prefs->setUrl(demo.baseUrl().toString());
        // Cleared fields hold null strings, as an emptied input can hand them over.
        prefs->setDomain(QStringLiteral("D"));
        // Setting "D" first makes this a real clearing of the field, not a default that was never
        // touched.
        prefs->setDomain(QString());
        prefs->setUsername(QStringLiteral("demo"));
        prefs->setPassword(QStringLiteral("p"));
        prefs->setPassword(QString());
        // Confirms that the null strings survive in the preferences; otherwise the test would not
        // reach the case it is about.
        QVERIFY(prefs->domain().isNull() && prefs->password().isNull());
        QVERIFY(prefs->logon());
        QTRY_VERIFY_WITH_TIMEOUT(demo.requestCount(QStringLiteral("logon")) == 1, 10000);
        const QStringList sent = demo.lastRequestArguments(QStringLiteral("logon"));
        QCOMPARE(sent.size(), 3);
        // A null QString equals an empty one, so the comparison below cannot tell nil from empty.
        // The isNull() checks do that. Positions 0 and 2 are the domain and the password.
        QVERIFY2(!sent.at(0).isNull(), "the empty domain went out as nil");
        QCOMPARE(sent.at(0), QString());
        QVERIFY2(!sent.at(2).isNull(), "the empty password went out as nil");
        // The instance holds the address of the demo server, which stops at the end of this
        // function.
        Preferences::destroyInstanceForTests();
    }
};

QTEST_GUILESS_MAIN(TestEmptyStrings)
#include "tst_emptystrings.moc"
