// Offline reading for the whole app: which failures make it offline, the probe that notices the
// server again, recent pages, and forgetting an account's pages.

#include "DemoServer.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "services/offline/OfflinePages.h"
#include "support/OfflineTestPages.h"

class TestOfflinePages : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    OfflinePages *pages() { return OfflinePages::instance(); }

private slots:
    void init()
    {
        pages()->setRoot(m_root.path());
        pages()->setAccount(OfflineAccount());
        pages()->serverAnswered();
    }

    void whatMakesItOffline_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("unreachable");
        using K = ServiceFault::Kind;
        QTest::newRow("connection refused, unknown host") << int(K::Unreachable) << true;
        QTest::newRow("no answer in time") << int(K::TimedOut) << true;
        QTest::newRow("a SOAP fault") << int(K::Soap) << false;
        QTest::newRow("an HTTP error") << int(K::Http) << false;
        QTest::newRow("a refused certificate") << int(K::Tls) << false;
        QTest::newRow("a redirect") << int(K::Redirect) << false;
        QTest::newRow("a malformed reply") << int(K::Malformed) << false;
        QTest::newRow("cut off mid-reply") << int(K::Network) << false;
    }
    void whatMakesItOffline()
    {
        QFETCH(int, kind);
        QFETCH(bool, unreachable);
        const ServiceFault fault(ServiceFault::Kind(kind), QStringLiteral("x"), QStringLiteral("x"));
        QCOMPARE(OfflinePages::isUnreachable(fault), unreachable);
    }

    void offlineNeedsAnAccount()
    {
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
        server.setNetworkOff(true);
        pages()->setAccount(OfflineAccount::of(server.baseUrl().toString(), "DEMO", "demo"));
        pages()->setProbeInterval(100);
        QSignalSpy back(pages(), &OfflinePages::serverBack);
        pages()->serverUnreachable();
        QTest::qWait(600);
        QCOMPARE(back.count(), 0);
        server.setNetworkOff(false);
        QVERIFY(back.wait(5000));
        QVERIFY(pages()->offline()); // until a real request is answered
        pages()->serverAnswered();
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
        const QVariantMap first = pages()->recent().first().toMap();
        QCOMPARE(first.value("nodeId").toInt(), 7);
        QCOMPARE(first.value("parent").toInt(), 7);
        QCOMPARE(first.value("label").toString(), QStringLiteral("<b>Goods</b> in"));
        QCOMPARE(first.value("path").toString(), QStringLiteral("Process map|<b>Production</b>"));
        pages()->clearRecent();
        QVERIFY(pages()->recent().isEmpty());
    }

    void forgettingRemovesTheStoreForGood()
    {
        const OfflineAccount demo = OfflineAccount::of(QStringLiteral("http://127.0.0.1:1/sk2/"), "DEMO", "demo");
        pages()->setAccount(demo);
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
        pages()->pageFetched(OfflineTest::page(4));
        QVERIFY(!QDir(folder).exists());
    }

    void anOfflineStartNeedsStoredPages()
    {
        const QString url = QStringLiteral("http://127.0.0.1:1/sk2/");
        QVERIFY(!pages()->startOffline(url, "DEMO", "nobody"));
        QVERIFY(!pages()->offline());
        pages()->setAccount(OfflineAccount::of(url, "DEMO", "demo"));
        pages()->store()->setStartNode(1000);
        pages()->pageFetched(OfflineTest::page(1000));
        pages()->setAccount(OfflineAccount());
        QVERIFY(pages()->startOffline(url, "DEMO", "demo"));
        QVERIFY(pages()->offline());
        QCOMPARE(pages()->startNode(), 1000);
        QVERIFY(pages()->storedPage(1000));
    }
};

QTEST_GUILESS_MAIN(TestOfflinePages)
#include "tst_offlinepages.moc"
