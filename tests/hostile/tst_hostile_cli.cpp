// skarnel-cli, a real process under a memory limit, against servers that misbehave on purpose: it
// must end with a clear fault (exit status 2) in bounded time, and send nothing elsewhere.
// SKARNEL_CLI_UNDER_TEST names another skarnel-cli to check (an older build, say).

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include "HostileSupport.h"

namespace {

QString cliPath()
{
    const QString other = qEnvironmentVariable("SKARNEL_CLI_UNDER_TEST");
#ifdef SKARNEL_CLI
    return other.isEmpty() ? QStringLiteral(SKARNEL_CLI) : other;
#else
    return other;
#endif
}

} // namespace

class TestHostileCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (cliPath().isEmpty())
            QSKIP("This build has no skarnel-cli (SKARNEL_SKIP holds cli)");
    }

    void endsWithAFault_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("on");
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("message");
        const QStringList logon { QStringLiteral("logon") };
        const QStringList tree { QStringLiteral("tree"), QStringLiteral("100") };
        // clang-format off
        QTest::newRow("307 on logon") << "redirect:307"
                                      << "logon" << logon << "redirected to 127.0.0.1:%2; not followed";
        QTest::newRow("308 on logon") << "redirect:308"
                                      << "logon" << logon << "redirected to 127.0.0.1:%2; not followed";
        QTest::newRow("302 on getTree") << "redirect:302"
                                        << "getTree" << tree << "redirected to 127.0.0.1:%2; not followed";
        QTest::newRow("endless chunked getTree")
            << "endless"
            << "getTree" << tree << "the reply from 127.0.0.1:%1 is larger than 32 MiB; refused";
        QTest::newRow("99,999,999,999 bytes announced")
            << "huge-length"
            << "getTree" << tree << "the reply from 127.0.0.1:%1 is larger than 32 MiB; refused";
        QTest::newRow("HTML under status 200") << "type:text/html"
                                               << "getTree" << tree << "the reply is text/html, not XML";
        // The limits an administrator checking a slow server sets for one run.
        QTest::newRow("one byte every 100 ms, --deadline 2")
            << "trickle:100"
            << "getTree" << (QStringList { "--deadline", "2" } + tree)
            << "getTree failed: timed out after 2 s: 127.0.0.1:%1 did not finish its reply";
        QTest::newRow("no answer, --timeout 1.5")
            << "stall"
            << "getTree" << (QStringList { "--timeout", "1.5" } + tree)
            << "getTree failed: timed out after 1.5 s: nothing came from 127.0.0.1:%1";
        // A page whose 41 nodes, shared through references, make 2^40 paths; a page whose nodes
        // hold each other.
        QTest::newRow("records shared 2^40 times over")
            << "canned:" + Hostile::dataFile("hostile-tree-diamond.xml")
            << "getTree" << tree << "the reply is too large to print";
        QTest::newRow("records that hold each other")
            << "canned:" + Hostile::dataFile("hostile-tree-cycle.xml")
            << "getTree" << tree << "refers to itself (a reference cycle)";
        // clang-format on
    }

    void endsWithAFault()
    {
        QFETCH(QString, mode);
        QFETCH(QString, on);
        QFETCH(QStringList, command);
        QFETCH(QString, message);
        Hostile::Server server(mode, on);
        QVERIFY(server.isRunning());

        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SK_TEST_PASSWORD"), QStringLiteral("Tulip-42"));
        cli.setProcessEnvironment(env);
        cli.setChildProcessModifier([] { Hostile::limitAddressSpace(1024 * Hostile::MiB); });
        QElapsedTimer clock;
        clock.start();
        cli.start(cliPath(),
            QStringList { QStringLiteral("--url"), server.base(), QStringLiteral("--domain"), QStringLiteral("SKDOM"),
                QStringLiteral("--user"), QStringLiteral("anna"), QStringLiteral("--password-env"),
                QStringLiteral("SK_TEST_PASSWORD") }
                + command);
        QVERIFY(cli.waitForStarted(5000));
        const bool ended = cli.waitForFinished(60000);
        const qint64 ms = clock.elapsed();
        if (!ended)
            cli.kill();
        QVERIFY2(ended, "skarnel-cli did not end within 60 s");
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        qInfo("%s: exit %d after %lld ms", QTest::currentDataTag(), cli.exitCode(), ms);
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cli.exitCode(), 2);
        message.replace(QStringLiteral("%1"), QString::number(server.port()))
            .replace(QStringLiteral("%2"), QString::number(server.elsewherePort()));
        QVERIFY2(err.contains(message), qPrintable(err));
        QVERIFY2(!err.contains(u"Tulip-42"), qPrintable(err));
        QTest::qWait(100);
        QCOMPARE(server.elsewhereRequests(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestHostileCli)
#include "tst_hostile_cli.moc"
