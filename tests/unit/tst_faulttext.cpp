/*
 * Checks how FaultText::cause() boils a ServiceFault down to one line for the user. The data table
 * pairs faults, built from a kind, a code, a message and in some rows a detail or an HTTP status,
 * with the exact line expected. The test function passes each row through cause() twice, once as a
 * ServiceFault and once wrapped in a QVariant, and wants the same line. A last test passes
 * variants that hold no fault. The English texts must be installed first, as the expected lines
 * are compared word for word.
 */
#include <QTest>

#include "common/EnglishTexts.h"
#include "services/http/ServiceFault.h"
#include "ui/FaultText.h"

// The cause line under a failed call's message: one line per kind of failure, the server's own
// words only where it answered, cut short.
class TstFaultText : public QObject
{
    Q_OBJECT

private slots:
    // A failure here stops the run before the first row, since without the texts no expected line
    // could match.
    void initTestCase() { QVERIFY(installEnglishTexts(this)); }

    void cause_data()
    {
        using Kind = ServiceFault::Kind;
        QTest::addColumn<ServiceFault>("fault");
        QTest::addColumn<QString>("expected");
        // clang-format off
        QTest::newRow("no fault") << ServiceFault() << QString();
        QTest::newRow("cancelled: the server named")
            << ServiceFault(Kind::Cancelled, "Cancelled", "the user stopped waiting").withDetail("Stopped waiting for 127.0.0.1:8640")
            << "You stopped waiting for 127.0.0.1:8640.";
        QTest::newRow("cancelled") << ServiceFault(Kind::Cancelled, "Cancelled", "dropped") << "You stopped waiting for the server.";
        // The cause's first letter is lowered because it now follows a colon: "Connection refused"
        // becomes "connection refused".
        QTest::newRow("unreachable: host and cause")
            << ServiceFault(Kind::Unreachable, "Unreachable", "logon failed: cannot reach 127.0.0.1:8640: Connection refused")
                   .withDetail("Cannot reach 127.0.0.1:8640: Connection refused")
            << "Cannot reach 127.0.0.1:8640: connection refused";
        // The host itself holds colons, so splitting at the first one would tear "[::1]:8640"
        // apart.
        QTest::newRow("unreachable: IPv6 host")
            << ServiceFault(Kind::Unreachable, "Unreachable", "x").withDetail("Cannot reach [::1]:8640: Host [::1] not found")
            << "Cannot reach [::1]:8640: host [::1] not found";
        // The address stands in the message only. Without a detail the line stays general.
        QTest::newRow("unreachable: no host said") << ServiceFault(Kind::Unreachable, "Unreachable", "refused by 127.0.0.1")
                                     << "Cannot reach the server.";
        QTest::newRow("timed out: which limit")
            << ServiceFault(Kind::TimedOut, "Timeout", "getTree failed: timed out after 60 s: nothing came from host")
                   .withDetail("Timed out after 60 s: nothing came from host")
            << "The server did not answer in time: timed out after 60 s: nothing came from host";
        QTest::newRow("certificate") << ServiceFault(Kind::Tls, "TLS", "self-signed")
                                     << "The server's TLS certificate was refused.";
        QTest::newRow("connection") << ServiceFault(Kind::Network, "Network", "closed")
                                    << "The connection to the server failed.";
        QTest::newRow("SOAP fault: its own words") << ServiceFault(Kind::Soap, "SOAP-ENV:Server",
            "Database unavailable\nat line 12") << "The server answered with an error: Database unavailable";
        // The detail wins over the longer message, so neither "getTree" nor "Service Unavailable"
        // appears.
        QTest::newRow("HTTP: the short line")
            << ServiceFault(Kind::Http, "HTTP", "getTree: HTTP 503 Service Unavailable from host", 503)
                   .withDetail("HTTP 503 from host")
            << "The server answered with an error: HTTP 503 from host";
        // The ellipsis counts towards the limit: MAX_DETAIL - 1 characters plus one make
        // MAX_DETAIL.
        QTest::newRow("long words cut") << ServiceFault(Kind::Soap, "SOAP-ENV:Server", QString(300, QLatin1Char('x')))
                                        << "The server answered with an error: "
                + QString(FaultText::MAX_DETAIL - 1, QLatin1Char('x')) + QChar(0x2026);
        // clang-format on
    }
    void cause()
    {
        QFETCH(ServiceFault, fault);
        QFETCH(QString, expected);
        QCOMPARE(FaultText::cause(fault), expected);
        QCOMPARE(FaultText::cause(QVariant::fromValue(fault)), expected);
    }

    void notAFault()
    {
        // An invalid variant and one of another type both give an empty line; the text in the
        // second must not be shown as if it were a cause.
        QCOMPARE(FaultText::cause(QVariant()), QString());
        QCOMPARE(FaultText::cause(QVariant(QStringLiteral("text"))), QString());
    }
};

QTEST_MAIN(TstFaultText)
#include "tst_faulttext.moc"
