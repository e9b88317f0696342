// The session bus goes away under a running program (its daemon ends): the program goes on, and
// the keychain fails its jobs as when there was no bus at start. A private dbus-daemon with an
// unlocked gnome-keyring, which the test ends; the keychain in process, and the real app.

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "../unit/support/SecretStoreSync.h"
#include "HostileSupport.h"
#include "core/KeychainSecretStore.h"

namespace {

// A session bus of the test's own with the Secret Service on it; ended by kill().
class PrivateBus
{
public:
    explicit PrivateBus(const QString &folder)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), folder);
        env.insert(QStringLiteral("XDG_DATA_HOME"), folder + QStringLiteral("/data"));
        m_daemon.setProcessEnvironment(env);
        m_daemon.start(QStringLiteral("dbus-daemon"),
            { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                QStringLiteral("--address=unix:path=") + folder + QStringLiteral("/bus"),
                QStringLiteral("--print-address=1") });
        if (!m_daemon.waitForStarted(5000) || !m_daemon.waitForReadyRead(5000))
            return;
        address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        m_keyring.setProcessEnvironment(env);
        m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
            { QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets") });
        if (!m_keyring.waitForStarted(5000))
            return;
        // A newline, not nothing: an empty password makes the login keyring, unlocked.
        m_keyring.write("\n");
        m_keyring.closeWriteChannel();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            QProcess ask;
            ask.setProcessEnvironment(env);
            ask.start(QStringLiteral("dbus-send"),
                { QStringLiteral("--session"), QStringLiteral("--print-reply"),
                    QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/"),
                    QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                    QStringLiteral("string:org.freedesktop.secrets") });
            ask.waitForFinished(5000);
            if (ask.readAllStandardOutput().contains("boolean true")) {
                m_up = true;
                return;
            }
            QTest::qWait(100);
        }
    }
    ~PrivateBus() { kill(); }

    bool isUp() const { return m_up; }
    void kill()
    {
        for (QProcess *p : { &m_daemon, &m_keyring }) {
            p->kill();
            p->waitForFinished(5000);
        }
    }

    QString address;

private:
    QProcess m_daemon;
    QProcess m_keyring;
    bool m_up = false;
};

} // namespace

class TestHostileBus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            QSKIP("Needs dbus-daemon and gnome-keyring-daemon (scripts/setup installs them)");
        Hostile::limitAddressSpace(4096 * Hostile::MiB);
    }

    // In this very process: a killed bus used to end it with SIGTERM, which fails this test.
    void keychainFailsWhenTheBusGoes()
    {
        QTemporaryDir folder;
        PrivateBus bus(folder.path());
        QVERIFY(bus.isUp());
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address.toUtf8());
        KeychainSecretStore store(QStringLiteral("SkarnelBusTest"));
        QCOMPARE(SecretStoreSync::write(store, QStringLiteral("password"), QStringLiteral("Tulip-42")),
            SecretStore::Status::Ok);
        QCOMPARE(SecretStoreSync::read(store, QStringLiteral("password")).secret, QStringLiteral("Tulip-42"));

        bus.kill();
        QTest::qWait(1500);
        // Still here; the keychain answers at once, as without a bus at start.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("reading \"password\" failed")));
        QElapsedTimer clock;
        clock.start();
        const SecretStoreSync::Outcome read = SecretStoreSync::read(store, QStringLiteral("password"));
        QCOMPARE(read.status, SecretStore::Status::OtherError);
        QCOMPARE(read.secret, QString());
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(SecretStore::describe(read.status), SecretStore::describe(SecretStore::Status::OtherError));
    }

    // The real app, that has read its saved password: the bus goes, and it goes on, taking the
    // link of a later start as before.
    void appGoesOnWhenTheBusGoes()
    {
#ifndef SKARNEL_APP
        QSKIP("This build has no app (SKARNEL_SKIP holds it)");
#else
        QTemporaryDir folder;
        PrivateBus bus(folder.path());
        QVERIFY(bus.isUp());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *var : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" }) {
            const QString path = folder.filePath(QStringLiteral("profile/") + QString::fromLatin1(var).toLower());
            QDir().mkpath(path);
            env.insert(QString::fromLatin1(var), path);
        }
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("skarnel.instance.debug=true"));
        // A saved record: the app reads its password from the keychain at start.
        const QString config = env.value(QStringLiteral("XDG_CONFIG_HOME")) + QStringLiteral("/Skarnel");
        QDir().mkpath(config);
        QFile record(config + QStringLiteral("/Skarnel mobile.ini"));
        QVERIFY(record.open(QIODevice::WriteOnly));
        record.write("[General]\nurl=http://127.0.0.1:1/sk2/\nusername=anna\ndomain=SKDOM\n");
        record.close();

        QProcess app;
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.setChildProcessModifier([] { Hostile::limitAddressSpace(6144 * Hostile::MiB); });
        QByteArray output;
        connect(&app, &QProcess::readyRead, this, [&] { output += app.readAll(); });
        app.start(QStringLiteral(SKARNEL_APP), QStringList());
        QVERIFY(app.waitForStarted(10000));
        const auto stop = qScopeGuard([&] {
            app.kill();
            app.waitForFinished(5000);
        });
        QVERIFY2(QTest::qWaitFor([&] { return output.contains("the saved password could not be read"); }, 30000),
            output.constData());

        bus.kill();
        QTest::qWait(2000);
        QVERIFY2(app.state() == QProcess::Running,
            qPrintable(QStringLiteral("ended with %1 %2: ").arg(app.exitStatus()).arg(app.exitCode())
                + QString::fromUtf8(output)));
        // Its event loop still answers: a later start hands its link over and ends.
        QProcess later;
        later.setProcessEnvironment(env);
        later.start(QStringLiteral(SKARNEL_APP),
            { QStringLiteral("http://127.0.0.1:1/sk2/flex/Skarnel.php?domain=SKDOM&login=bert") });
        QVERIFY(later.waitForFinished(20000));
        QCOMPARE(later.exitCode(), 0);
        QVERIFY2(QTest::qWaitFor([&] { return output.contains("a later start handed its link over"); }, 10000),
            output.constData());
        QCOMPARE(app.state(), QProcess::Running);
#endif
    }
};

QTEST_GUILESS_MAIN(TestHostileBus)
#include "tst_hostile_bus.moc"
