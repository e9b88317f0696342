// The real app, a child process under a memory limit, against servers that misbehave on purpose:
// what it writes to its log.

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "HostileSupport.h"

// Runs the app with a launch link to a Hostile::Server that fails the WSDL request with a chosen
// reason phrase, gathers the app's standard error until the failure is reported, then checks those
// bytes. Each data row has its own profile directory, server and app process, so no row sees
// another's settings.
class TestHostileApp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
#ifndef SKARNEL_APP
        QSKIP("This build has no app (SKARNEL_SKIP holds it)");
#endif
    }

    // A log line quotes the server (here the reason phrase of the service description's 500):
    // it reaches the terminal as printable text of bounded length.
    void logLinesCarryNoTerminalControls_data()
    {
        QTest::addColumn<QByteArray>("reason");
        // Text the log line must contain: each control character becomes one U+FFFD, while the
        // printable rest of a sequence, such as "[2J", stays.
        QTest::addColumn<QString>("shown");
        // A reason phrase is Latin-1: the byte 0x9B is the C1 control CSI.
        QTest::newRow("escapes") << QByteArray(
            "\x1b]0;owned\x07\x1b[2J\x1b[1;31mroot@server:~# \x9b"
            "2J") << QStringLiteral("HTTP 500 \uFFFD]0;owned\uFFFD\uFFFD[2J\uFFFD[1;31mroot@server:~# \uFFFD2J");
        QTest::newRow("200,000 bytes") << QByteArray(200000, 'A') << QStringLiteral("HTTP 500 AAAA");
    }
    void logLinesCarryNoTerminalControls()
    {
        QFETCH(QByteArray, reason);
        QFETCH(QString, shown);
        QTemporaryDir profile;
        QVERIFY(profile.isValid());
        // Goes through a file because the server sends a file's bytes unchanged, whereas it would
        // encode argument text as UTF-8 and turn 0x9B into C2 9B. The server reads it only when it
        // answers, so the file must outlast the request.
        QFile reasonFile(profile.filePath(QStringLiteral("reason")));
        QVERIFY(reasonFile.open(QIODevice::WriteOnly));
        reasonFile.write(reason);
        reasonFile.close();
        Hostile::Server server(QStringLiteral("reason:@") + reasonFile.fileName(), QStringLiteral("wsdl"));
        QVERIFY(server.isRunning());

        QProcess app;
        app.setProcessEnvironment(environment(profile));
        // Runs in the child between fork and exec, so the test process keeps its own limit.
        app.setChildProcessModifier([] { Hostile::limitAddressSpace(6144 * Hostile::MiB); });
        // A launch link logs on at once: the service description comes first.
        app.start(QStringLiteral(SKARNEL_APP),
            { server.base() + QStringLiteral("flex/Skarnel.php?domain=SKDOM&login=anna") });
        QVERIFY(app.waitForStarted(10000));
        QByteArray err;
        QElapsedTimer clock;
        clock.start();
        // Ends at the message, after 60 seconds or when the app exits; the 200 ms waits let all
        // three be checked again.
        while (!err.contains("Could not load the service description") && clock.elapsed() < 60000
            && app.state() == QProcess::Running) {
            app.waitForReadyRead(200);
            err += app.readAllStandardError();
        }
        // The message may have arrived without the rest of its line.
        QTest::qWait(300);
        app.kill();
        app.waitForFinished(5000);
        err += app.readAllStandardError();
        const qsizetype at = err.indexOf("Could not load the service description");
        QVERIFY2(at >= 0, err.right(2000).constData());
        const QByteArray line = err.mid(at, err.indexOf('\n', at) - at);
        QVERIFY2(QString::fromUtf8(line).contains(shown), line.left(500).constData());
        // Covers the whole log, not just the line found. Bytes from 0x80 up pass, since U+FFFD
        // itself is EF BF BD in UTF-8.
        for (const char c : err) {
            const uchar u = uchar(c);
            QVERIFY2((u >= 0x20 && u != 0x7F) || u == '\n' || u == '\t',
                qPrintable(QStringLiteral("byte %1 in the log: ").arg(u) + QString::fromUtf8(line.left(500))));
        }
        // CSI encoded as UTF-8 has both bytes above 0x7F, so the loop lets it through.
        QVERIFY2(!err.contains("\xc2\x9b"), line.left(500).constData());
        QVERIFY2(line.size() < 2500, qPrintable(QStringLiteral("a log line of %1 bytes").arg(line.size())));
    }

private:
    static QProcessEnvironment environment(const QTemporaryDir &profile)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *var : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR" }) {
            const QString path = profile.filePath(QString::fromLatin1(var).toLower());
            QDir().mkpath(path);
            // A runtime directory must be accessible to its owner alone.
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            env.insert(QString::fromLatin1(var), path);
        }
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Keeps the app off the session bus of whoever runs the test.
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        return env;
    }
};

QTEST_GUILESS_MAIN(TestHostileApp)
#include "tst_hostile_app.moc"
