// One real program per user and profile, whatever the timing of two starts and whatever another
// local user puts where the program's socket used to be: real programs, each under a memory limit;
// the other user is a forked child under another user id.

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "HostileSupport.h"
#include "core/SingleInstance.h"

namespace {

constexpr uid_t OTHER_USER = 65534;
const QByteArray FIRST = "links from later starts are taken from now on";
const QByteArray HANDED_OVER = "a later start handed its link over";

// A profile of its own: settings, data and cache folders; the runtime folder is the test's.
struct Profile
{
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    Profile()
    {
        for (const char *var : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" }) {
            const QString path = dir.filePath(QString::fromLatin1(var).toLower());
            QDir().mkpath(path);
            env.insert(QString::fromLatin1(var), path);
        }
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"),
            QStringLiteral("skarnel.startup.debug=true\nskarnel.instance.debug=true"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    }
    // The socket name that the program computes for this profile.
    QString instanceName() const { return SingleInstance::nameFor(env.value(QStringLiteral("XDG_CONFIG_HOME"))); }
};

// One start of the program, its output collected. Given a `go` file, the start waits (spinning)
// until that file exists: two starts let go by one file begin within microseconds of each other.
struct Start
{
    QProcess process;
    QByteArray output;
    explicit Start(const Profile &profile, const QStringList &args = {}, const QString &go = QString())
    {
        process.setProcessEnvironment(profile.env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setChildProcessModifier([] { Hostile::limitAddressSpace(6144 * Hostile::MiB); });
        QObject::connect(&process, &QProcess::readyRead, [this] { output += process.readAll(); });
        if (go.isEmpty()) {
            process.start(QStringLiteral(SKARNEL_APP), args);
        } else {
            process.start(QStringLiteral("/bin/sh"),
                QStringList { QStringLiteral("-c"), QStringLiteral("while [ ! -e \"$0\" ]; do :; done; exec \"$@\""),
                    go, QStringLiteral(SKARNEL_APP) }
                    + args);
        }
    }
    ~Start()
    {
        process.kill();
        process.waitForFinished(5000);
    }
    bool running() const { return process.state() == QProcess::Running; }
    bool ended() const { return process.state() == QProcess::NotRunning; }
    bool says(const QByteArray &text) const { return output.contains(text); }
};

sockaddr_un addressOf(const QString &path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return address;
}

} // namespace

class TestHostileInstance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
#ifndef SKARNEL_APP
        QSKIP("This build has no app (SKARNEL_SKIP holds it)");
#endif
    }

    // Two starts at the same instant on one profile, one plain and one with a launch link, 20
    // times over: each time one of them ends at once (status 0), the other runs, and a link
    // that the ending one brought reached the one that runs.
    void oneProgramPerProfileWhateverTheTiming()
    {
        const QString link = QStringLiteral("http://127.0.0.1:1/sk2/flex/Skarnel.php?domain=D&login=linked");
        int linkRan = 0;
        int linkForwarded = 0;
        for (int round = 0; round < 20; ++round) {
            Profile profile;
            const QString go = profile.dir.filePath(QStringLiteral("go"));
            Start plain(profile, {}, go);
            Start linked(profile, { link }, go);
            QVERIFY(plain.process.waitForStarted(5000) && linked.process.waitForStarted(5000));
            QFile(go).open(QIODevice::WriteOnly);
            QVERIFY2(QTest::qWaitFor([&] { return plain.ended() || linked.ended(); }, 20000),
                qPrintable(QStringLiteral("round %1: both programs run").arg(round)));
            Start &gone = plain.ended() ? plain : linked;
            Start &runs = plain.ended() ? linked : plain;
            QCOMPARE(gone.process.exitStatus(), QProcess::NormalExit);
            QVERIFY2(gone.process.exitCode() == 0, gone.output.constData());
            // The other one is the program: it listens, and stays.
            QVERIFY2(QTest::qWaitFor([&] { return runs.says(FIRST) || runs.ended(); }, 20000), runs.output.constData());
            QVERIFY2(runs.running(), runs.output.constData());
            if (&gone == &linked) {
                QVERIFY2(QTest::qWaitFor([&] { return runs.says(HANDED_OVER); }, 10000), runs.output.constData());
                ++linkForwarded;
            } else {
                ++linkRan;
            }
        }
        qInfo("the start with the link ran %d times and handed it over %d times", linkRan, linkForwarded);
    }

    // A run killed outright leaves its socket behind: the next start takes it over and runs.
    void socketOfAKilledRunIsTakenOver()
    {
        Profile profile;
        {
            Start killed(profile);
            QVERIFY2(QTest::qWaitFor([&] { return killed.says(FIRST) || killed.ended(); }, 20000),
                killed.output.constData());
            ::kill(pid_t(killed.process.processId()), SIGKILL);
            QVERIFY(killed.process.waitForFinished(5000));
        }
        const QString socket
            = QDir(profile.env.value(QStringLiteral("XDG_RUNTIME_DIR"))).filePath(profile.instanceName());
        QVERIFY(QFile::exists(socket));
        Start next(profile, { QStringLiteral("http://127.0.0.1:1/sk2/flex/Skarnel.php?domain=D&login=u") });
        QVERIFY2(QTest::qWaitFor([&] { return next.says(FIRST) || next.ended(); }, 20000), next.output.constData());
        QVERIFY2(next.running(), next.output.constData());
    }

    // A start that finds the profile held by one that never takes its link (here the lock is
    // held and nobody listens) says so and ends, rather than run beside it.
    void startThatCannotHandItsLinkOverEnds()
    {
        Profile profile;
        const QByteArray lockPath = QFile::encodeName(
            QDir(profile.env.value(QStringLiteral("XDG_RUNTIME_DIR"))).filePath(profile.instanceName() + ".lock"));
        const int lock = ::open(lockPath.constData(), O_RDWR | O_CREAT, 0600);
        QVERIFY(lock >= 0);
        const auto release = qScopeGuard([lock] { ::close(lock); });
        QCOMPARE(::flock(lock, LOCK_EX | LOCK_NB), 0);
        Start start(profile, { QStringLiteral("http://127.0.0.1:1/sk2/flex/Skarnel.php?domain=D&login=u") });
        QVERIFY2(QTest::qWaitFor([&] { return start.ended(); }, 30000), start.output.constData());
        QCOMPARE(start.process.exitCode(), 1);
        QVERIFY2(start.says("does not take the link; this start ends"), start.output.constData());
    }

    // Another local user listens where the program would look for a running one: in the shared
    // temporary folder under the name earlier versions used, or in the folder the program makes
    // there when XDG_RUNTIME_DIR is not the user's own, made first by the other user. The
    // program neither ends because of it nor hands it the link (server, domain, user).
    void anotherUserListeningWhereTheSocketWas_data()
    {
        QTest::addColumn<bool>("withRuntimeFolder");
        QTest::newRow("the old name in the temporary folder") << true;
        QTest::newRow("the user's folder there, made by the other user") << false;
    }
    void anotherUserListeningWhereTheSocketWas()
    {
        QFETCH(bool, withRuntimeFolder);
        if (geteuid() != 0)
            QSKIP("Needs root, to run the other user's side in a child under another user id");
        Profile profile;
        QTemporaryDir shared;
        QCOMPARE(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
        profile.env.insert(QStringLiteral("TMPDIR"), shared.path());
        QString path;
        if (withRuntimeFolder) {
            path = QDir(shared.path()).filePath(profile.instanceName());
        } else {
            profile.env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
            const QString folder = QDir(shared.path()).filePath(QStringLiteral("skarnel-%1").arg(geteuid()));
            QVERIFY(QDir().mkpath(folder));
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
            QCOMPARE(::chown(QFile::encodeName(folder).constData(), OTHER_USER, OTHER_USER), 0);
            path = QDir(folder).filePath(profile.instanceName());
        }

        int got[2];
        int ready[2];
        QCOMPARE(::pipe(got), 0);
        QCOMPARE(::pipe(ready), 0);
        const sockaddr_un address = addressOf(path);
        const pid_t other = ::fork();
        if (other == 0) {
            // Only system calls: the child of a process with threads.
            alarm(60);
            if (::setgid(OTHER_USER) != 0 || ::setuid(OTHER_USER) != 0)
                ::_exit(99);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            const bool ok = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0
                && ::chmod(address.sun_path, 0777) == 0 && ::listen(fd, 8) == 0;
            const char answer = ok ? 'y' : 'n';
            (void)::write(ready[1], &answer, 1);
            for (;;) {
                const int client = ::accept(fd, nullptr, nullptr);
                char buffer[4096];
                const ssize_t n = client >= 0 ? ::read(client, buffer, sizeof buffer) : -1;
                if (n > 0)
                    (void)::write(got[1], buffer, size_t(n));
                ::close(client);
            }
        }
        ::close(ready[1]);
        ::close(got[1]);
        const auto reap = qScopeGuard([&] {
            ::kill(other, SIGKILL);
            ::waitpid(other, nullptr, 0);
            ::close(got[0]);
            ::close(ready[0]);
        });
        char answer = 0;
        QCOMPARE(::read(ready[0], &answer, 1), 1);
        QCOMPARE(answer, 'y');

        Start program(profile, { QStringLiteral("http://127.0.0.1:1/sk2/flex/Skarnel.php?domain=D&login=secret") });
        // It goes on to make its shell and stays, whether it listens (in its own folder) or not.
        QVERIFY2(QTest::qWaitFor([&] { return program.says("shell made") || program.ended(); }, 30000),
            program.output.constData());
        QVERIFY2(program.running(), program.output.constData());
        if (!withRuntimeFolder)
            QVERIFY2(program.says("no private folder for the program's socket"), program.output.constData());
        QTest::qWait(300);
        QCOMPARE(::fcntl(got[0], F_SETFL, O_NONBLOCK), 0);
        char buffer[256];
        QCOMPARE(::read(got[0], buffer, sizeof buffer), -1); // nothing, and still open: EAGAIN
    }
};

QTEST_GUILESS_MAIN(TestHostileInstance)
#include "tst_hostile_instance.moc"
