// Offline reading for the whole app: which failures make it offline, the probe that notices the
// server again, recent pages, and forgetting an account's pages.

#include "DemoServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include "services/offline/OfflinePages.h"
#include "support/OfflineTestPages.h"

// Drives the one OfflinePages instance through its public calls, with a temporary folder as its
// root, and reads the outcome from its getters, its signals and that folder. The instance outlives
// each test function, so its state carries over; init() puts root, account and offline state back,
// and a test that changes the cap restores it itself. Tests of probing and downloading start a
// DemoServer of their own, while the others feed ready-made pages through pageShown() and
// pageFetched(). Folders under the root also last from one test to the next, so what was stored
// for an account can still be there when a later test names it.
class TestOfflinePages : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    OfflinePages *pages() { return OfflinePages::instance(); }

private slots:
    // Qt Test calls this before each test function and before each data row. The empty account
    // means nobody is logged on, so a test must name an account before anything can be stored or
    // go offline.
    void init()
    {
        pages()->setRoot(m_root.path());
        pages()->setAccount(OfflineAccount());
        // Ends an offline state the previous test may have left behind; setting the root and the
        // account alone is not relied on for that.
        pages()->serverAnswered();
    }

    void whatMakesItOffline_data()
    {
        // The kind travels as an int, which QFETCH can read without the enum being known to Qt's
        // type system; the test casts it back.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("unreachable");
        using K = ServiceFault::Kind;
        // clang-format off
        QTest::newRow("connection refused, unknown host") << int(K::Unreachable) << true;
        QTest::newRow("no answer in time") << int(K::TimedOut) << true;
        QTest::newRow("a SOAP fault") << int(K::Soap) << false;
        QTest::newRow("an HTTP error") << int(K::Http) << false;
        QTest::newRow("a refused certificate") << int(K::Tls) << false;
        QTest::newRow("a redirect") << int(K::Redirect) << false;
        QTest::newRow("a malformed reply") << int(K::Malformed) << false;
        // A reply that broke off still shows that the server was reached, so it does not count as
        // unreachable, unlike silence until the timeout.
        QTest::newRow("cut off mid-reply") << int(K::Network) << false;
        // clang-format on
    }
    void whatMakesItOffline()
    {
        QFETCH(int, kind);
        QFETCH(bool, unreachable);
        // Both texts are the same in each row, so only the kind can change the verdict.
        const ServiceFault fault(ServiceFault::Kind(kind), QStringLiteral("x"), QStringLiteral("x"));
        QCOMPARE(OfflinePages::isUnreachable(fault), unreachable);
    }

    void offlineNeedsAnAccount()
    {
        // init() left no account, so this report must change nothing; the same call after
        // setAccount() does switch to offline.
        pages()->serverUnreachable();
        QVERIFY(!pages()->offline());
        pages()->setAccount(OfflineAccount::of(QStringLiteral("http://127.0.0.1:1/sk2/"), "DEMO", "demo"));
        pages()->serverUnreachable();
        QVERIFY(pages()->offline());
        pages()->serverAnswered();
        QVERIFY(!pages()->offline());
    }

    void theProbeNoticesTheServerAgain()
    {
        DemoServer server(DemoServerOptions {});
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        // The server has to start first, as its base URL is needed below, and is then cut off
        // before the probe begins.
        server.setNetworkOff(true);
        pages()->setAccount(OfflineAccount::of(server.baseUrl().toString(), "DEMO", "demo"));
        pages()->setProbeInterval(100);
        QSignalSpy back(pages(), &OfflinePages::serverBack);
        pages()->serverUnreachable();
        // 600 ms is room for about six probes at 100 ms, and not one of them may report the server
        // back.
        QTest::qWait(600);
        QCOMPARE(back.count(), 0);
        server.setNetworkOff(false);
        // Returns as soon as the signal comes; the five seconds are only the upper bound for a
        // slow machine.
        QVERIFY(back.wait(5000));
        QVERIFY(pages()->offline()); // until a real request is answered
        pages()->serverAnswered();
        // Forgets the signal already counted, so that the zero below covers only the time after
        // serverAnswered(), some four intervals long.
        back.clear();
        QTest::qWait(400);
        QCOMPARE(back.count(), 0); // online: no more probes
        QCOMPARE(server.requestCount(), 0); // probes load the service description only
    }

    void recentPagesCarryTheLabelsAsSent()
    {
        pages()->setAccount(OfflineAccount::of(QStringLiteral("http://127.0.0.1:1/sk2/"), "DEMO", "demo"));
        QSignalSpy changed(pages(), &OfflinePages::recentChanged);
        pages()->pageShown(OfflineTest::page(7, 1, 1, QStringLiteral("<b>Goods</b> in")));
        QCOMPARE(changed.count(), 1);
        // The latest page comes first in the list, and the label and path keep their markup, since
        // recent() hands them on unchanged.
        const QVariantMap first = pages()->recent().first().toMap();
        QCOMPARE(first.value("nodeId").toInt(), 7);
        QCOMPARE(first.value("parent").toInt(), 7);
        QCOMPARE(first.value("label").toString(), QStringLiteral("<b>Goods</b> in"));
        QCOMPARE(first.value("path").toString(), QStringLiteral("Process map|<b>Production</b>"));
        pages()->clearRecent();
        QVERIFY(pages()->recent().isEmpty());
    }

    // A recent page opens at the column that was in view when the user was last there.
    void recentPagesOpenWhereTheUserWas()
    {
        pages()->setAccount(OfflineAccount::of(QStringLiteral("http://127.0.0.1:1/sk2/"), "DEMO", "columns"));
        // The second argument is the column in view, and it comes back as "pos".
        pages()->pageShown(OfflineTest::page(7, 6, 1), 2);
        QCOMPARE(pages()->recent().first().toMap().value("pos").toInt(), 2);
        // Created after the page was shown, so the one signal it counts is that of columnInView().
        QSignalSpy changed(pages(), &OfflinePages::recentChanged);
        pages()->columnInView(7, 4);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(pages()->recent().first().toMap().value("pos").toInt(), 4);
        QCOMPARE(pages()->recent().first().toMap().value("parent").toInt(), 7);
        // Shown without a column, page 8 starts at 0 and goes to the front; page 7 moves to index
        // 1 and keeps its 4.
        pages()->pageShown(OfflineTest::page(8, 6, 1));
        QCOMPARE(pages()->recent().first().toMap().value("pos").toInt(), 0);
        QCOMPARE(pages()->recent().at(1).toMap().value("pos").toInt(), 4);
    }

    // The room an eviction freed goes back from the event loop, a step at a time.
    void freedRoomGoesBackFromTheEventLoop()
    {
        // Set before the account, so that the store opened for it already has this cap, as
        // capBytes() confirms below.
        pages()->setCapBytes(400 * 1000);
        // The cap belongs to the shared instance. The guard restores it even when a failing check
        // returns early, so later tests do not run with the small one.
        const auto restore = qScopeGuard([this] { pages()->setCapBytes(OfflineStore::DEFAULT_CAP_BYTES); });
        pages()->setAccount(OfflineAccount::of(QStringLiteral("http://127.0.0.1:1/sk2/"), "DEMO", "shrink"));
        OfflineStore *store = pages()->store();
        QVERIFY(store);
        QCOMPARE(store->capBytes(), 400 * 1000);
        int id = 1;
        // Stores pages 1, 2, 3 and so on until page 1 has been evicted. The condition must come
        // last, because page 1 is not there before the first round; the bound on id ends the loop
        // if nothing is ever evicted.
        do {
            pages()->pageFetched(OfflineTest::page(id++, 12, 4));
            QVERIFY(id < 1000);
        } while (store->hasPage(1));
        // No event loop has run since the eviction, so the freed pages must still be there.
        QVERIFY(store->freePages() > 0);
        // QTRY_COMPARE runs the event loop while it waits, which is what lets the steps happen.
        QTRY_COMPARE(store->freePages(), 0);
        QVERIFY(store->diskBytes() <= 400 * 1000);
    }

    void forgettingRemovesTheStoreForGood()
    {
        const OfflineAccount demo = OfflineAccount::of(QStringLiteral("http://127.0.0.1:1/sk2/"), "DEMO", "demo");
        pages()->setAccount(demo);
        // pageFetched() fills the store and pageShown() the recent list; both are needed to see
        // that forget() empties both.
        pages()->pageFetched(OfflineTest::page(3));
        pages()->pageShown(OfflineTest::page(3));
        pages()->serverUnreachable();
        QVERIFY(pages()->hasStoredPage(3));
        const QString folder = QDir(m_root.path()).filePath(demo.folderName());
        QVERIFY(QDir(folder).exists());

        pages()->forget(demo);
        QVERIFY(!QDir(folder).exists());
        QVERIFY(!pages()->offline());
        QVERIFY(pages()->recent().isEmpty());
        // Nothing makes it anew until the next logon names the account again.
        QVERIFY(!pages()->hasStoredPage(3));
        // Stands for a reply that comes in after the account was forgotten: it must not bring the
        // folder back.
        pages()->pageFetched(OfflineTest::page(4));
        QVERIFY(!QDir(folder).exists());
    }

    // "Keep offline" fetches the document over real HTTP into the store; what goes wrong leaves
    // no file behind.
    void keepsADocument()
    {
        DemoServer server(DemoServerOptions {});
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        const QString base = server.baseUrl().toString();
        const QString session = server.openSession(QStringLiteral("DEMO"), QStringLiteral("demo"));
        // Percent-encodes the label as one part of the path, so "Quality manual.pdf" becomes
        // "Quality%20manual.pdf". The session is a parameter so that a wrong one can be sent too.
        const auto fileUrl = [&](const QString &label, int id, const QString &sid) {
            return base + QStringLiteral("modules/file/action.php/") + QString::fromUtf8(QUrl::toPercentEncoding(label))
                + QStringLiteral("?SK_SESSION=") + sid + QStringLiteral("&id=") + QString::number(id);
        };
        const OfflineAccount demo = OfflineAccount::of(base, "DEMO", "demo");
        pages()->setAccount(demo);
        // Carries the document's id, whether it was kept, and the error text if not.
        QSignalSpy kept(pages(), &OfflinePages::documentKept);

        QVERIFY(pages()->keepDocument(
            8004, QStringLiteral("Quality manual.pdf"), fileUrl(QStringLiteral("Quality manual.pdf"), 8004, session)));
        QVERIFY(!pages()->keepDocument(
            8004, QStringLiteral("Quality manual.pdf"), QStringLiteral("http://x/"))); // under way
        QVERIFY(kept.wait(10000));
        QCOMPARE(kept.first().at(0).toInt(), 8004);
        QVERIFY2(kept.first().at(1).toBool(), qPrintable(kept.first().at(2).toString()));
        QVERIFY(pages()->isKept(8004));
        QFile keptFile(QUrl(pages()->keptDocumentUrl(8004)).toLocalFile());
        QFile original(QStringLiteral(SKARNEL_SOURCE_DIR "/server/content/files/quality-manual.pdf"));
        QVERIFY(keptFile.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
        QCOMPARE(keptFile.readAll(), original.readAll());
        const QString docs = QFileInfo(keptFile).absolutePath();

        // Refused by the server (no session): nothing kept, nothing left behind.
        kept.clear();
        QVERIFY(pages()->keepDocument(8001, QStringLiteral("Sales handbook 2026.pdf"),
            fileUrl(QStringLiteral("Sales handbook 2026.pdf"), 8001, QStringLiteral("nope"))));
        QVERIFY(kept.wait(10000));
        QVERIFY(!kept.first().at(1).toBool());
        QVERIFY(!kept.first().at(2).toString().isEmpty());
        QVERIFY(!pages()->isKept(8001));
        // Hidden files are listed as well, so a partial download under a dot name would show up
        // here.
        QCOMPARE(QDir(docs).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("8004.pdf") });

        // Offline nothing can be fetched; a kept one can be let go.
        pages()->serverUnreachable();
        QVERIFY(!pages()->keepDocument(8002, QStringLiteral("Price list 2026.pdf"),
            fileUrl(QStringLiteral("Price list 2026.pdf"), 8002, session)));
        // Back online, as the downloads further down would otherwise be refused at once.
        pages()->serverAnswered();
        pages()->removeKeptDocument(8004);
        QVERIFY(!pages()->isKept(8004));
        QVERIFY(QDir(docs).entryList(QDir::Files | QDir::Hidden).isEmpty());

        // Larger than the room the store has: stopped as it arrives.
        pages()->store()->setCapBytes(500);
        kept.clear();
        // The call still returns true, because the size shows only while the data comes in; the
        // failure arrives with the signal.
        QVERIFY(pages()->keepDocument(8001, QStringLiteral("Sales handbook 2026.pdf"),
            fileUrl(QStringLiteral("Sales handbook 2026.pdf"), 8001, session)));
        QVERIFY(kept.wait(10000));
        QVERIFY(!kept.first().at(1).toBool());
        QVERIFY(!pages()->isKept(8001));
        QVERIFY(QDir(docs).entryList(QDir::Files | QDir::Hidden).isEmpty());
        // Restored before the next download, which must not be ended by the cap instead of by
        // forget().
        pages()->store()->setCapBytes(OfflineStore::DEFAULT_CAP_BYTES);

        // Logging off while one is on its way: it goes with the rest.
        QVERIFY(pages()->keepDocument(
            8004, QStringLiteral("Quality manual.pdf"), fileUrl(QStringLiteral("Quality manual.pdf"), 8004, session)));
        pages()->forget(demo);
        // Runs the event loop for a while, so that a late reply would have its chance to write the
        // file or make the folder again.
        QTest::qWait(200);
        QVERIFY(!QDir(QDir(m_root.path()).filePath(demo.folderName())).exists());
    }

    void anOfflineStartNeedsStoredPages()
    {
        const QString url = QStringLiteral("http://127.0.0.1:1/sk2/");
        QVERIFY(!pages()->startOffline(url, "DEMO", "nobody"));
        QVERIFY(!pages()->offline());
        pages()->setAccount(OfflineAccount::of(url, "DEMO", "demo"));
        pages()->store()->setStartNode(1000);
        pages()->pageFetched(OfflineTest::page(1000));
        // Logs off, so startOffline() has to find the account's store on disk and set the account
        // by itself.
        pages()->setAccount(OfflineAccount());
        QVERIFY(pages()->startOffline(url, "DEMO", "demo"));
        QVERIFY(pages()->offline());
        QCOMPARE(pages()->startNode(), 1000);
        QVERIFY(pages()->storedPage(1000));
    }
};

// Runs without a GUI but with a QCoreApplication, whose event loop the signals, timers and network
// replies need.
QTEST_GUILESS_MAIN(TestOfflinePages)
#include "tst_offlinepages.moc"
