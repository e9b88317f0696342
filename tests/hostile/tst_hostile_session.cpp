// The app's sessions against a server that never answers a log off: logging off, and logging on
// anew while logged on, hold nothing up (no busy blocker) and let the unanswered log off go
// after a few seconds. The real Preferences against skarnel-hostile-server.

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QtTest>

#include "HostileSupport.h"
#include "core/MemorySecretStore.h"
#include "preferences/Preferences.h"
#include "preferences/SessionManager.h"
#include "services/http/AsyncToken.h"
#include "services/valueObjects/LogonResponse.h"
#include "utils/BlockerHandler.h"

class TestHostileSession : public QObject
{
    Q_OBJECT

    Preferences *prefs = nullptr;

    bool logOn(const Hostile::Server &server)
    {
        prefs->setUrl(server.base());
        prefs->setDomain(QStringLiteral("SKDOM"));
        prefs->setUsername(QStringLiteral("anna"));
        prefs->setPassword(QStringLiteral("Tulip-42"));
        AsyncToken *token = prefs->logon();
        QSignalSpy result(token, &AsyncToken::result);
        if (!QTest::qWaitFor([&] { return result.count() > 0; }, 15000))
            return false;
        const auto r = qSharedPointerObjectCast<LogonResponse>(result.at(0).at(0).value<RecordRef>());
        if (!r)
            return false;
        prefs->setLogonResponse(r);
        return prefs->sessionLive();
    }

private slots:
    void initTestCase()
    {
        Hostile::limitAddressSpace(4096 * Hostile::MiB);
        QStandardPaths::setTestModeEnabled(true);
    }

    void init()
    {
        Preferences::destroyInstanceForTests();
        prefs = Preferences::createInstance(
            std::make_unique<MemorySecretStore>(), QStringLiteral(SKARNEL_SOURCE_DIR "/src/config/login.xml"));
        BlockerHandler::reset();
    }

    void cleanupTestCase() { Preferences::destroyInstanceForTests(); }

    void logoffHoldsNothingUp()
    {
        Hostile::Server server(QStringLiteral("stall"), QStringLiteral("logoff"));
        QVERIFY(server.isRunning());
        QVERIFY(logOn(server));
        QCOMPARE(BlockerHandler::count(), 0);

        prefs->logoff();
        QTRY_COMPARE_WITH_TIMEOUT(server.requests(QStringLiteral("logoff")), 1, 5000);
        QCOMPARE(BlockerHandler::count(), 0);
        QVERIFY(!prefs->sessionLive());

        // Logged on again, then on anew: the old session's log off goes out and, never
        // answered, is let go within its few seconds.
        QVERIFY(logOn(server));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(logOn(server));
        QCOMPARE(prefs->closingClients(), 1);
        QCOMPARE(BlockerHandler::count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(prefs->closingClients(), 0, SessionManager::LOGOFF_MS + 5000);
        qInfo("the unanswered log off went after %lld ms", clock.elapsed());
        QCOMPARE(server.requests(QStringLiteral("logoff")), 2);
    }
};

QTEST_MAIN(TestHostileSession)
#include "tst_hostile_session.moc"
