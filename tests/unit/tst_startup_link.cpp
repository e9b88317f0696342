// A launch link handed over by a second start while the first one is still starting (listening
// for later starts, its shell not made yet) is that program's start link: its login screen logs
// on with it by itself. Two real programs; the first is held (SIGSTOP) at the start of the gap so
// that the second one's link is certain to arrive in it.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "common/LoopbackServer.h"

#include <csignal>
#include <sys/types.h>

namespace {
const QByteArray LISTENING = "links from later starts are taken from now on; the shell is not made yet";
const QByteArray EARLY = "a later start's link arrived before the shell was made";
} // namespace

class tst_StartupLink : public QObject
{
    Q_OBJECT

private slots:
    void linkForwardedWhileTheShellLoadsIsTheStartLink();

private:
    QProcessEnvironment environment(const QTemporaryDir &profile) const;
};

QProcessEnvironment tst_StartupLink::environment(const QTemporaryDir &profile) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *var : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" }) {
        const QString path = profile.filePath(QString::fromLatin1(var).toLower());
        QDir().mkpath(path);
        env.insert(QString::fromLatin1(var), path);
    }
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("skarnel.startup.debug=true"));
    return env;
}

void tst_StartupLink::linkForwardedWhileTheShellLoadsIsTheStartLink()
{
    QTemporaryDir profile;
    QVERIFY(profile.isValid());

    // The server the link names: the first request for it shows that the link was used.
    LoopbackServer server;
    QVERIFY(server.isListening());

    QProcess first;
    first.setProcessEnvironment(environment(profile));
    first.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray firstOutput;
    bool held = false;
    connect(&first, &QProcess::readyRead, this, [&] {
        firstOutput += first.readAll();
        // Held as soon as it says so: its shell's types are still being read.
        if (!held && firstOutput.contains(LISTENING)) {
            held = ::kill(pid_t(first.processId()), SIGSTOP) == 0;
        }
    });
    first.start(QStringLiteral(SKARNEL_APP_PATH), {});
    QVERIFY2(first.waitForStarted(10000), qPrintable(first.errorString()));
    const auto stopFirst = qScopeGuard([&first] {
        ::kill(pid_t(first.processId()), SIGCONT);
        first.kill();
        first.waitForFinished(5000);
    });
    QTRY_VERIFY_WITH_TIMEOUT(held, 10000);

    const QString link = QStringLiteral("http://127.0.0.1:%1/sk2/flex/Skarnel.php?domain=DEMO&login=linked&start=7")
                             .arg(server.port());
    QProcess second;
    second.setProcessEnvironment(environment(profile));
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QStringLiteral(SKARNEL_APP_PATH), { link });
    QVERIFY2(second.waitForFinished(15000), "the second start did not end");
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QVERIFY2(second.exitCode() == 0, second.readAll().constData());

    QVERIFY(::kill(pid_t(first.processId()), SIGCONT) == 0);
    QTRY_VERIFY2_WITH_TIMEOUT(!server.requests().isEmpty(), firstOutput.constData(), 10000);
    const QByteArray firstPath = server.requests().first().path;
    QVERIFY2(firstPath.startsWith("/sk2/"), firstPath.constData());
    QVERIFY2(firstOutput.contains(EARLY), firstOutput.constData());
    QCOMPARE(first.state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(tst_StartupLink)
#include "tst_startup_link.moc"
