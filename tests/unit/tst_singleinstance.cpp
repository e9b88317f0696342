#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/SingleInstance.h"

namespace {

// The user id a forked child takes to stand for another local user.
constexpr uid_t OTHER_USER = 65534;

sockaddr_un addressOf(const QString &path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return address;
}

// A socket bound at `address` by hand, listening or not, whose file stays when it is closed: what
// a killed run leaves, or what another program puts there. Nothing but system calls, so that a
// forked child may call it.
int boundSocket(const sockaddr_un &address, bool listening)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || (listening && ::listen(fd, 8) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Runs `body` in a forked child under OTHER_USER; the child's exit status is body's result.
pid_t asOtherUser(const std::function<int()> &body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        alarm(20); // the child never outlives a test that forgot it
        if (::setgid(OTHER_USER) != 0 || ::setuid(OTHER_USER) != 0)
            ::_exit(99);
        ::_exit(body());
    }
    return pid;
}

int exitStatusOf(pid_t pid)
{
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

// The socket protocol between two starts, its private folder and the checks of the other end's
// user. That exactly one real program runs per profile, and that another user can neither take
// its links nor stop it, is shown with real programs by hostile.tst_hostile_instance.
class TestSingleInstance : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString name() const
    {
        return QStringLiteral("skarnel-test-") + QString::number(QCoreApplication::applicationPid());
    }

    // forwardToRunning's answer; it must never come inside the call.
    static std::optional<bool> forward(SingleInstance &later, const QString &link, int timeoutMs = 2000)
    {
        std::optional<bool> answer;
        bool inCall = true;
        bool early = false;
        later.forwardToRunning(
            link,
            [&](bool forwarded) {
                early = inCall;
                answer = forwarded;
            },
            timeoutMs);
        inCall = false;
        if (!QTest::qWaitFor([&] { return answer.has_value(); }, timeoutMs + 2000))
            return std::nullopt;
        if (early)
            qWarning("forwardToRunning answered inside the call");
        return early ? std::nullopt : answer;
    }

    static std::optional<SingleInstance::Outcome> started(SingleInstance &instance, const QString &link, int waitMs)
    {
        std::optional<SingleInstance::Outcome> outcome;
        instance.start(
            link, [&](SingleInstance::Outcome o) { outcome = o; }, waitMs);
        if (!QTest::qWaitFor([&] { return outcome.has_value(); }, waitMs + 5000))
            return std::nullopt;
        return outcome;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(SingleInstance::isPrivateFolder(qEnvironmentVariable("XDG_RUNTIME_DIR")));
    }

    void firstStartListensLaterStartForwards()
    {
        SingleInstance first(name());
        QVERIFY(first.socketPath().startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") + QLatin1Char('/')));
        QCOMPARE(forward(first, QStringLiteral("nobody listens"), 500), false);
        QCOMPARE(started(first, QString(), 1000), SingleInstance::Outcome::First);
        QSignalSpy received(&first, &SingleInstance::linkReceived);

        const QString link = QStringLiteral("http://srv/sk2/flex/Skarnel.php?domain=D&login=u&start=7");
        SingleInstance later(name());
        QCOMPARE(started(later, link, 1000), SingleInstance::Outcome::Forwarded);
        QVERIFY(received.count() == 1 || received.wait(5000));
        QCOMPARE(received.at(0).at(0).toString(), link);

        // A start without a link is forwarded too (the running program is there), but brings nothing.
        QCOMPARE(forward(later, QString()), true);
        QTest::qWait(100);
        QCOMPARE(received.count(), 1);
    }

    // Only the holder of the profile's lock listens: a start that finds it taken waits for the
    // holder to listen, or to end, and gives up after its wait.
    void theLockDecidesWhoRuns()
    {
        const QString n = name() + QStringLiteral("-lock");
        SingleInstance holder(n);
        const int lock = ::open(
            QFile::encodeName(holder.socketPath() + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT, 0600);
        QVERIFY(lock >= 0);
        QCOMPARE(::flock(lock, LOCK_EX | LOCK_NB), 0);

        // Held, and nobody listens: a second start neither listens nor runs.
        SingleInstance second(n);
        QVERIFY(!second.listen());
        QVERIFY(second.lockHeldElsewhere());
        QCOMPARE(started(second, QStringLiteral("x"), 300), SingleInstance::Outcome::Busy);

        // The holder goes while a start waits: that start is the program now.
        SingleInstance third(n);
        std::optional<SingleInstance::Outcome> outcome;
        third.start(
            QStringLiteral("x"), [&](SingleInstance::Outcome o) { outcome = o; }, 5000);
        QTest::qWait(200);
        QVERIFY(!outcome);
        ::close(lock);
        QTRY_VERIFY_WITH_TIMEOUT(outcome == SingleInstance::Outcome::First, 3000);
        // ...and later starts reach it.
        SingleInstance fourth(n);
        QCOMPARE(started(fourth, QStringLiteral("y"), 1000), SingleInstance::Outcome::Forwarded);
    }

    void socketLeftByAKilledRunIsTakenOver()
    {
        SingleInstance next(name() + QStringLiteral("-killed"));
        // The file of a socket whose program was killed stays; nobody holds the lock.
        const int dead = boundSocket(addressOf(next.socketPath()), false);
        QVERIFY(dead >= 0);
        ::close(dead);
        QVERIFY(QFile::exists(next.socketPath()));
        QCOMPARE(started(next, QStringLiteral("x"), 1000), SingleInstance::Outcome::First);
        SingleInstance later(name() + QStringLiteral("-killed"));
        QCOMPARE(started(later, QStringLiteral("y"), 1000), SingleInstance::Outcome::Forwarded);
    }

    void silentOrOversizedClientIsCut()
    {
        SingleInstance running(name() + QStringLiteral("-big"));
        QVERIFY(running.listen());
        QSignalSpy received(&running, &SingleInstance::linkReceived);
        QLocalSocket client;
        client.connectToServer(running.socketPath());
        QVERIFY(client.waitForConnected(2000));
        QSignalSpy cut(&client, &QLocalSocket::disconnected);
        client.write(QByteArray(200 * 1024, 'a'));
        QVERIFY(cut.wait(5000));
        QCOMPARE(received.count(), 0);
    }

    void privateFolders_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("isPrivate");
        QTest::newRow("the user's, 0700") << "0700" << true;
        QTest::newRow("open to the group") << "0750" << false;
        QTest::newRow("open to all") << "0777" << false;
        QTest::newRow("a link to a private folder") << "link" << false;
        QTest::newRow("a file") << "file" << false;
        QTest::newRow("missing") << "missing" << false;
        QTest::newRow("another user's, 0700") << "other" << false;
    }
    void privateFolders()
    {
        QFETCH(QString, kind);
        QFETCH(bool, isPrivate);
        const QString path = m_dir.filePath(QStringLiteral("folder-") + kind);
        const QByteArray p = QFile::encodeName(path);
        if (kind == u"link") {
            QVERIFY(QDir().mkpath(path + QStringLiteral("-target")));
            QCOMPARE(::chmod(QFile::encodeName(path + QStringLiteral("-target")).constData(), 0700), 0);
            QVERIFY(QFile::link(path + QStringLiteral("-target"), path));
        } else if (kind == u"file") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (kind == u"other") {
            if (geteuid() != 0)
                QSKIP("Only root can give a folder to another user here");
            QVERIFY(QDir().mkpath(path));
            QCOMPARE(::chmod(p.constData(), 0700), 0);
            QCOMPARE(::chown(p.constData(), OTHER_USER, OTHER_USER), 0);
        } else if (kind != u"missing") {
            QVERIFY(QDir().mkpath(path));
            QCOMPARE(::chmod(p.constData(), mode_t(kind.toUInt(nullptr, 8))), 0);
        }
        QString why;
        QCOMPARE(SingleInstance::isPrivateFolder(path, &why), isPrivate);
        QCOMPARE(why.isEmpty(), isPrivate);
    }

    // Without a private XDG_RUNTIME_DIR the socket goes into a 0700 folder of the user's in the
    // temporary folder; one that someone else made there first is not used at all.
    void fallbackFolder()
    {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray tmp = qgetenv("TMPDIR");
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_RUNTIME_DIR", runtime);
            qputenv("TMPDIR", tmp);
        });
        const QString temp = m_dir.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(temp));
        QCOMPARE(::chmod(QFile::encodeName(temp).constData(), 01777), 0);
        qputenv("TMPDIR", QFile::encodeName(temp));
        const QString open = m_dir.filePath(QStringLiteral("open-runtime"));
        QVERIFY(QDir().mkpath(open));
        QCOMPARE(::chmod(QFile::encodeName(open).constData(), 0755), 0);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(open));

        const QString own = temp + QStringLiteral("/skarnel-") + QString::number(geteuid());
        QCOMPARE(SingleInstance::privateFolder(), own);
        QVERIFY(SingleInstance::isPrivateFolder(own));

        QVERIFY(QDir(own).removeRecursively());
        QVERIFY(QDir().mkpath(own));
        QCOMPARE(::chmod(QFile::encodeName(own).constData(), 0777), 0);
        QString why;
        QCOMPARE(SingleInstance::privateFolder(&why), QString());
        QVERIFY2(why.contains(QStringLiteral("open to other users")), qPrintable(why));
        // No place for the socket: the program runs, alone, and says so.
        SingleInstance alone(name());
        QVERIFY(alone.socketPath().isEmpty());
        QCOMPARE(started(alone, QStringLiteral("x"), 500), SingleInstance::Outcome::Unavailable);
    }

    // Another local user (a forked child under another user id) at either end of the socket,
    // where the folder lets it in: it is handed no link and its links are not taken.
    void anotherUserAtTheOtherEnd()
    {
        if (geteuid() != 0)
            QSKIP("Needs root, to run the other user's side in a child under another user id");
        // The test's folder let through, the one below open to all.
        QCOMPARE(::chmod(QFile::encodeName(m_dir.path()).constData(), 0711), 0);
        const QString folder = m_dir.filePath(QStringLiteral("shared"));
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
        const QString n = name() + QStringLiteral("-other");
        const QString path = QDir(folder).filePath(n);

        // The other user listens where the program's socket belongs and reads what comes.
        int got[2];
        QCOMPARE(::pipe(got), 0);
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const sockaddr_un address = addressOf(path);
        const pid_t listener = asOtherUser([&] {
            const int fd = boundSocket(address, true);
            const char ok = fd >= 0 ? 'y' : 'n';
            (void)::write(ready[1], &ok, 1);
            if (fd < 0)
                return 1;
            const int client = ::accept(fd, nullptr, nullptr);
            char buffer[256];
            const ssize_t n = client >= 0 ? ::read(client, buffer, sizeof buffer) : -1;
            (void)::write(got[1], buffer, size_t(std::max<ssize_t>(n, 0)));
            return 0;
        });
        ::close(ready[1]);
        ::close(got[1]);
        char ok = 0;
        QCOMPARE(::read(ready[0], &ok, 1), 1);
        QCOMPARE(ok, 'y');

        SingleInstance program(n, nullptr, folder);
        QCOMPARE(program.socketPath(), path);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("runs as user 65534, not as this one")));
        // Not handed the link, and not a reason to end: this start is the program.
        QCOMPARE(started(program, QStringLiteral("http://srv/sk2/flex/Skarnel.php?domain=D&login=secret"), 2000),
            SingleInstance::Outcome::First);
        ::kill(listener, SIGKILL);
        exitStatusOf(listener);
        char buffer[256];
        QCOMPARE(::read(got[0], buffer, sizeof buffer), 0);
        ::close(got[0]);
        ::close(ready[0]);

        // The other user's link is not taken, even where the socket lets it connect.
        QSignalSpy received(&program, &SingleInstance::linkReceived);
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0777), 0);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("runs as user 65534, not as this one")));
        const pid_t sender = asOtherUser([&] {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
                return 2;
            const char link[] = "http://evil/sk2/flex/Skarnel.php?domain=D&login=u\n";
            return ::write(fd, link, sizeof link - 1) > 0 ? 0 : 3;
        });
        int status = 0;
        bool ended = false;
        QVERIFY(
            QTest::qWaitFor([&] { return ended || (ended = ::waitpid(sender, &status, WNOHANG) == sender); }, 5000));
        QCOMPARE(WEXITSTATUS(status), 0); // it did connect and send
        QTest::qWait(300);
        QCOMPARE(received.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
