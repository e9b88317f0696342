// skarnel-cli, a real process under a memory limit, against servers that misbehave on purpose: it
// must end with a clear fault (exit status 2) in bounded time, and send nothing elsewhere.
// SKARNEL_CLI_UNDER_TEST names another skarnel-cli to check (an older build, say).

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "HostileSupport.h"

namespace {

// CliRunner::CLOSING_LOGOFF_MS, for a CLI that is run, not linked.
constexpr int CliRunnerClosingMs = 3000;

// Each row names a way for a local server to misbehave and the operation it does so on. One test
// body starts that server, runs the command line client against it as a child process, and then
// checks how the process ended, what it wrote to standard error and what reached the second port.
// The program path comes from the environment variable when that is not empty, otherwise from the
// SKARNEL_CLI macro; a build without the macro returns the variable as it is, perhaps empty.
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

    QTemporaryDir m_files;

    // A file of the given bytes, for the server to send.
    QString file(const QString &name, const QString &text)
    {
        QFile f(m_files.filePath(name));
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write(text.toUtf8());
        return f.fileName();
    }

    struct Run
    {
        bool ended = false;
        int exitCode = -1;
        qint64 ms = 0;
        QByteArray out;
        QByteArray err;
    };

    // skarnel-cli against the server, under a memory limit, for at most 60 s.
    static Run runCli(const Hostile::Server &server, const QStringList &command)
    {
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
        Run run;
        if (!cli.waitForStarted(5000))
            return run;
        run.ended = cli.waitForFinished(60000);
        run.ms = clock.elapsed();
        if (!run.ended) {
            cli.kill();
            cli.waitForFinished(5000);
        }
        run.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
        run.out = cli.readAllStandardOutput();
        run.err = cli.readAllStandardError();
        return run;
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips the whole test; otherwise each row would fail trying to
        // start an empty program name.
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

    // Whatever a server puts into the texts that a message quotes reaches the terminal as one
    // printable line of sane length: no escape sequence retitles or clears the terminal or paints
    // a forged prompt, and a 200,000-byte reason phrase is not printed whole.
    void serverTextIsPrintable_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("on");
        QTest::addColumn<QString>("message");
        const QString escapes = QStringLiteral("\x1b]0;owned\x07\x1b[2J\x1b[1;31mroot@server:~# ");
        const QString fault = QStringLiteral(
            "<?xml version=\"1.0\"?><E:Envelope xmlns:E=\"http://schemas.xmlsoap.org/soap/envelope/\"><E:Body>"
            "<E:Fault><faultcode>%1</faultcode><faultstring>%2</faultstring></E:Fault></E:Body></E:Envelope>");
        // XML has no ESC, not even as a character reference, but DEL and the C1 controls it has.
        const QString xmlEscapes = QStringLiteral("\u009b2J\u009b1;31m\x7froot@server:~# ");
        const QString huge(200000, QLatin1Char('A'));
        // clang-format off
        QTest::newRow("escapes in the reason phrase")
            << "reason:" + escapes << "logon" << "HTTP 500 \uFFFD]0;owned\uFFFD\uFFFD[2J\uFFFD[1;31mroot@server:~#";
        QTest::newRow("a reason phrase of 200,000 bytes")
            << "reason:@" + file("reason", "\x1b[2J" + huge) << "logon" << "HTTP 500 \uFFFD[2JAAAA";
        QTest::newRow("escapes in the content type")
            << "type:text/html" + escapes << "getTree" << "the reply is text/html\uFFFD]0;owned";
        // Qt drops a header line much longer than this.
        QTest::newRow("a content type of 50,000 bytes")
            << "type:@" + file("type", "text/" + huge.left(50000)) << "getTree" << "the reply is text/AAAA";
        QTest::newRow("escapes in a fault string and code")
            << "canned:" + file("fault.xml", fault.arg("E:Server" + xmlEscapes, xmlEscapes)) << "logon"
            << "\uFFFD2J\uFFFD1;31m\uFFFDroot@server:~#";
        QTest::newRow("a fault string that makes a prompt of its own line")
            << "canned:" + file("lines-fault.xml", fault.arg("E:Server", "Not today\r\nroot@server:~# ")) << "logon"
            << "Not today root@server:~#";
        QTest::newRow("a fault string of 200,000 bytes")
            << "canned:" + file("long-fault.xml", fault.arg("E:Server", "\u009b2J" + huge)) << "logon"
            << "\uFFFD2JAAAA";
        // An IPv6 zone is the one part of a host that takes any character.
        QTest::newRow("a redirect to a host with escapes")
            << "redirect-to:http://[::1%25%1B%5D0;owned%07%1B%5B2J]/sk2/" << "logon"
            << "redirected to [::1%\uFFFD]0;owned\uFFFD\uFFFD[2J]; not followed";
        QTest::newRow("a redirect to a host of 300 characters")
            << "redirect-to:http://[::1%25" + huge.left(300) + "]/sk2/" << "logon"
            << "redirected to [::1%AAAA";
        // clang-format on
    }

    void serverTextIsPrintable()
    {
        QFETCH(QString, mode);
        QFETCH(QString, on);
        QFETCH(QString, message);
        Hostile::Server server(mode, on);
        QVERIFY(server.isRunning());
        const QStringList command = on == u"getTree" ? QStringList { QStringLiteral("tree"), QStringLiteral("100") }
                                                     : QStringList { QStringLiteral("logon") };
        const Run run = runCli(server, command);
        QVERIFY2(run.ended, "skarnel-cli did not end within 60 s");
        QCOMPARE(run.exitCode, 2);
        const QByteArray &err = run.err;
        QVERIFY2(QString::fromUtf8(err).contains(message), err.constData());
        for (const char c : err) {
            const uchar u = uchar(c);
            QVERIFY2(
                u >= 0x20 || u == '\n', qPrintable(QStringLiteral("byte %1 in: ").arg(u) + QString::fromUtf8(err)));
            QVERIFY2(u != 0x7F, err.constData());
        }
        QVERIFY2(!err.contains("\xC2\x9B"), err.constData());
        QCOMPARE(err.count('\n'), 1);
        QVERIFY2(err.size() < 2500, qPrintable(QStringLiteral("%1 bytes on stderr").arg(err.size())));
        QVERIFY(run.out.isEmpty());
    }

    // The log off that ends a run waits a few seconds at most, and not at all on a server that
    // already failed the run: after a call that timed out, it would wait out a deadline again.
    void closingLogoffIsBounded_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("on");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("logoffs");
        QTest::addColumn<int>("withinMs");
        const QStringList tree { QStringLiteral("tree"), QStringLiteral("100") };
        // clang-format off
        // Every call after the logon trickles: the page meets its 5 s deadline, the log off is not sent.
        QTest::newRow("after a call that timed out")
            << "trickle:1000" << QString() << (QStringList { "--good-first", "1" })
            << 2 << 0 << 5000 + 3000;
        // The page comes, the log off meets silence: given up after CLOSING_LOGOFF_MS.
        QTest::newRow("a log off that is never answered")
            << "stall" << "logoff" << QStringList() << 0 << 1 << CliRunnerClosingMs + 3000;
        // clang-format on
    }
    void closingLogoffIsBounded()
    {
        QFETCH(QString, mode);
        QFETCH(QString, on);
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(int, logoffs);
        QFETCH(int, withinMs);
        Hostile::Server server(mode, on, options);
        QVERIFY(server.isRunning());
        const Run run = runCli(server,
            { QStringLiteral("--deadline"), QStringLiteral("5"), QStringLiteral("tree"), QStringLiteral("100") });
        QVERIFY2(run.ended, "skarnel-cli did not end within 60 s");
        qInfo("%s: exit %d after %lld ms", QTest::currentDataTag(), run.exitCode, run.ms);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(
            run.ms < withinMs, qPrintable(QStringLiteral("%1 ms: %2").arg(run.ms).arg(QString::fromUtf8(run.err))));
        // What the server printed of the requests may come a moment later.
        QTRY_COMPARE_WITH_TIMEOUT(server.requests(QStringLiteral("logoff")), logoffs, 2000);
        if (logoffs == 0)
            QVERIFY2(run.err.contains("the session is not logged off, as the server failed"), run.err.constData());
    }

    void endsWithAFault()
    {
        QFETCH(QString, mode);
        QFETCH(QString, on);
        QFETCH(QStringList, command);
        QFETCH(QString, message);
        Hostile::Server server(mode, on);
        QVERIFY(server.isRunning());
        const Run run = runCli(server, command);
        QVERIFY2(run.ended, "skarnel-cli did not end within 60 s");
        const QString err = QString::fromUtf8(run.err);
        qInfo("%s: exit %d after %lld ms", QTest::currentDataTag(), run.exitCode, run.ms);
        QCOMPARE(run.exitCode, 2);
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
