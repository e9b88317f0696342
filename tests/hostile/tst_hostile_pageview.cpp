// The page view against a server that misbehaves on getTree: the page must end with a message that
// says why and offers a Retry, not as an empty screen; a limit that was hit (a redirect, a reply
// over the cap, a timeout) is not asked again, so the busy blocker does not stay for minutes.
// Bounded in time (every wait has its limit, the call deadline is cut to 1 s) and address space.

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QtTest>

#include "../common/EnglishTexts.h"
#include "HostileSupport.h"
#include "core/MemorySecretStore.h"
#include "preferences/Preferences.h"
#include "services/http/Sk.h"
#include "services/offline/OfflinePages.h"
#include "services/valueObjects/LogonResponse.h"
#include "services/valueObjects/Settings.h"
#include "services/valueObjects/User.h"
#include "utils/BlockerHandler.h"
#include "utils/BlockerNotifier.h"
#include "views/PageViewController.h"

class TestHostilePageView : public QObject
{
    Q_OBJECT

    Preferences *prefs = nullptr;

    // A session on server, as a logon that went through leaves it.
    void logOnTo(const Hostile::Server &server)
    {
        prefs->setUrl(server.base());
        prefs->reset();
        auto user = User::create();
        user->setStartNode(100);
        auto r = LogonResponse::create();
        r->setSessionId(QStringLiteral("s3ss10n"));
        r->setUserData(user);
        r->setSettings(Settings::create());
        prefs->setLogonResponse(r);
    }

private slots:
    void initTestCase()
    {
        Hostile::limitAddressSpace(3072 * Hostile::MiB);
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(installEnglishTexts(this));
        prefs = Preferences::createInstance(
            std::make_unique<MemorySecretStore>(), QStringLiteral("/nonexistent/login.xml"));
        prefs->setPassword(QStringLiteral("pw"));
        // A trickling reply ends after 1 s instead of 120 s.
        SoapConnection::Limits limits;
        limits.deadlineMs = 1000;
        SoapConnection::setDefaultLimits(limits);
    }

    void cleanupTestCase()
    {
        SoapConnection::setDefaultLimits(SoapConnection::Limits());
        Preferences::destroyInstanceForTests();
    }

    void init() { BlockerHandler::reset(); }

    void endsWithAReason_data()
    {
        QTest::addColumn<QString>("mode");
        // getTree requests the page made: 4 when retries are worth it, 1 when a limit was hit.
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("cause");
        const QString error = QStringLiteral("The server answered with an error: ");
        // clang-format off
        QTest::newRow("302 to another host")
            << "redirect:302" << 1 << error + "127.0.0.1:%1 redirected to 127.0.0.1:%2; not followed";
        QTest::newRow("endless reply") << "endless" << 1
                                       << error + "The reply from 127.0.0.1:%1 is larger than 32 MiB; refused";
        QTest::newRow("HTML under status 200") << "type:text/html" << 4 << error + "The reply is text/html, not XML";
        QTest::newRow("cut off halfway") << "cut" << 4 << "The connection to the server failed.";
        // clang-format on
    }

    void endsWithAReason()
    {
        QFETCH(QString, mode);
        QFETCH(int, requests);
        QFETCH(QString, cause);
        Hostile::Server server(mode, QStringLiteral("getTree"));
        QVERIFY(server.isRunning());
        logOnTo(server);
        PageViewController view;
        QElapsedTimer clock;
        clock.start();
        view.setViewData(100);
        QVERIFY(QTest::qWaitFor([&] { return view.loader()->status() == PageLoader::Failed; }, 20000));
        qInfo("%s: message after %lld ms", QTest::currentDataTag(), clock.elapsed());

        cause.replace(QStringLiteral("%1"), QString::number(server.port()))
            .replace(QStringLiteral("%2"), QString::number(server.elsewherePort()));
        QCOMPARE(view.loader()->message(), QStringLiteral("This page could not be loaded.\n") + cause);
        QCOMPARE(BlockerHandler::count(), 0);
        QCOMPARE(view.currentPage(), -1);
        QTest::qWait(100); // time for a request that did go out to be reported
        QCOMPARE(server.requests(QStringLiteral("getTree")), requests);
    }

    // Retry asks again, and a page that comes takes the message away.
    void retryAfterAFailure()
    {
        Hostile::Server server(QStringLiteral("redirect:302"), QStringLiteral("getTree"));
        QVERIFY(server.isRunning());
        logOnTo(server);
        PageViewController view;
        view.setViewData(100);
        QVERIFY(QTest::qWaitFor([&] { return view.loader()->status() == PageLoader::Failed; }, 20000));
        view.loader()->retry();
        QVERIFY(QTest::qWaitFor([&] { return server.requests(QStringLiteral("getTree")) == 2; }, 10000));
        QTRY_COMPARE(BlockerHandler::count(), 0);
        QCOMPARE(view.loader()->status(), PageLoader::Failed);

        Hostile::Server good(QStringLiteral("good"));
        logOnTo(good);
        PageViewController page;
        page.setViewData(100);
        QTRY_COMPARE_WITH_TIMEOUT(page.currentPage(), 100, 10000);
        QCOMPARE(page.loader()->status(), PageLoader::Shown);
        QCOMPARE(page.loader()->message(), QString());
    }

    // A reply that outlasts the deadline is not asked for three more times: the screen is free
    // after one deadline, and the page says the server did not answer (offline reading's word).
    void aTimeoutIsNotRetried()
    {
        Hostile::Server server(QStringLiteral("trickle:100"), QStringLiteral("getTree"));
        QVERIFY(server.isRunning());
        logOnTo(server);
        PageViewController view;
        QElapsedTimer clock;
        clock.start();
        view.setViewData(100);
        QVERIFY(QTest::qWaitFor([&] { return !view.loader()->message().isEmpty(); }, 20000));
        const qint64 ms = clock.elapsed();
        qInfo("message after %lld ms", ms);
        QVERIFY2(ms < 3000, qPrintable(QString::number(ms)));
        QCOMPARE(BlockerHandler::count(), 0);
        QCOMPARE(view.loader()->status(), PageLoader::NotStored);
        QTest::qWait(100);
        QCOMPARE(server.requests(QStringLiteral("getTree")), 1);
        OfflinePages::instance()->serverAnswered();
    }
    // A stored copy on the screen is fetched afresh (back in front of its stack, the server back)
    // behind itself: however slowly the page comes, the copy stays readable, never covered.
    void aStoredCopyIsRefreshedBehindItself()
    {
        Hostile::Server server(QStringLiteral("trickle:100"), QStringLiteral("getTree"),
            { QStringLiteral("--good-first"), QStringLiteral("1") });
        QVERIFY(server.isRunning());
        prefs->setUsername(QStringLiteral("rereader"));
        logOnTo(server);
        OfflinePages *offline = OfflinePages::instance();
        const auto restore = qScopeGuard([this, offline] {
            offline->serverAnswered();
            prefs->setUsername(QString());
        });
        {
            PageViewController first;
            first.setViewData(100);
            QTRY_COMPARE_WITH_TIMEOUT(first.currentPage(), 100, 10000);
        }
        prefs->sk()->resetCache();
        PageViewController view;
        view.setViewData(100);
        QVERIFY(QTest::qWaitFor([&] { return offline->offline(); }, 10000));
        QVERIFY(!view.loader()->offlineBanner().isEmpty());

        offline->serverAnswered(); // as another page's answer says
        int highestBlocker = 0;
        connect(BlockerHandler::notifier(), &BlockerNotifier::countChanged, this,
            [&] { highestBlocker = qMax(highestBlocker, BlockerHandler::count()); });
        view.refreshStoredPage();
        QVERIFY(QTest::qWaitFor([&] { return offline->offline(); }, 10000)); // it timed out
        QCOMPARE(highestBlocker, 0);
        QVERIFY(!view.loader()->offlineBanner().isEmpty());
        QCOMPARE(view.currentPage(), 100);
        QCOMPARE(server.requests(QStringLiteral("getTree")), 3);
    }

    // Offline, the stored page stays in reach however slowly the server gives pages: the probes
    // that ask whether it is back run in the background (never the busy blocker), one at a time,
    // each waiting twice as long as the one before; the page a probe at last gets is shown
    // without asking again.
    void probesLeaveTheStoredPageInReach()
    {
        // Request 1 brings the page to store; 2 (the page view's own) and 3-4 (probes) trickle
        // past the deadline; then the server gives pages again.
        Hostile::Server server(QStringLiteral("trickle:100"), QStringLiteral("getTree"),
            { QStringLiteral("--good-first"), QStringLiteral("1"), QStringLiteral("--bad-count"),
                QStringLiteral("3") });
        QVERIFY(server.isRunning());
        // Pages are stored per server and user.
        prefs->setUsername(QStringLiteral("reader"));
        logOnTo(server);
        OfflinePages *offline = OfflinePages::instance();
        constexpr int FIRST_WAIT_MS = 300;
        offline->setProbeInterval(FIRST_WAIT_MS);
        const auto restore = qScopeGuard([this, offline] {
            offline->setProbeInterval(OfflinePages::PROBE_INTERVAL_MS);
            offline->serverAnswered();
            prefs->setUsername(QString());
        });
        {
            PageViewController first;
            first.setViewData(100);
            QTRY_COMPARE_WITH_TIMEOUT(first.currentPage(), 100, 10000);
        }
        QVERIFY(offline->hasStoredPage(100));
        prefs->sk()->resetCache();

        PageViewController view;
        // As the page view on the screen does.
        connect(offline, &OfflinePages::serverBack, &view, &PageViewController::refreshStoredPage);
        view.setViewData(100);
        QVERIFY(QTest::qWaitFor([&] { return offline->offline(); }, 10000));
        QVERIFY(!view.loader()->offlineBanner().isEmpty());
        QCOMPARE(view.currentPage(), 100);
        QCOMPARE(BlockerHandler::count(), 0);
        QCOMPARE(server.requests(QStringLiteral("getTree")), 2);

        int highestBlocker = 0;
        connect(BlockerHandler::notifier(), &BlockerNotifier::countChanged, this,
            [&] { highestBlocker = qMax(highestBlocker, BlockerHandler::count()); });
        QElapsedTimer clock;
        clock.start();
        QList<qint64> probeTimes;
        QVERIFY(QTest::qWaitFor(
            [&] {
                while (2 + probeTimes.size() < server.requests(QStringLiteral("getTree")))
                    probeTimes << clock.elapsed();
                return !offline->offline();
            },
            15000));
        QStringList times;
        for (qint64 t : probeTimes)
            times << QString::number(t);
        qInfo("probes at %s ms; online after %lld ms", qPrintable(times.join(QLatin1Char(' '))), clock.elapsed());

        QCOMPARE(highestBlocker, 0);
        QCOMPARE(probeTimes.size(), 3);
        // One at a time: the next starts only after the one before met the deadline (1 s), and
        // after a wait that doubles (0.6 s, then 1.2 s; the times are those at which this test
        // saw the requests, some 100 ms apart from when they were made).
        const qint64 firstGap = probeTimes[1] - probeTimes[0];
        const qint64 secondGap = probeTimes[2] - probeTimes[1];
        QVERIFY2(firstGap >= 1000 + FIRST_WAIT_MS, qPrintable(QString::number(firstGap)));
        QVERIFY2(
            secondGap - firstGap >= FIRST_WAIT_MS, qPrintable(QStringLiteral("%1 %2").arg(firstGap).arg(secondGap)));
        // The probe's page is on the screen, from the server: no request after it.
        QCOMPARE(view.loader()->offlineBanner(), QString());
        QCOMPARE(view.currentPage(), 100);
        QCOMPARE(view.loader()->status(), PageLoader::Shown);
        QTest::qWait(300);
        QCOMPARE(server.requests(QStringLiteral("getTree")), 5);
        QCOMPARE(BlockerHandler::count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestHostilePageView)
#include "tst_hostile_pageview.moc"
