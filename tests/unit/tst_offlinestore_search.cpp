// Searching the offline store: pages are found as soon as they are kept, and nothing of a page
// that went (evicted, replaced, dropped, cleared) is found again or keeps its room; a store from
// before the index gains it in place and keeps its pages (a nearly full one its most recently used,
// within its cap); the index adds at most half to the store; each account finds only its own.

#include <QtTest>

#include <QSqlDatabase>
#include <QSqlQuery>

#include "SearchBenchPages.h"
#include "services/offline/OfflineStore.h"
#include "support/OfflineTestPages.h"

using OfflineTest::page;
using Type = OfflineSearchIndex::Type;

namespace {

const QString SERVER = QStringLiteral("http://127.0.0.1:8640/sk2/");

OfflineAccount demo(const QString &user = QStringLiteral("demo"))
{
    return OfflineAccount::of(SERVER, QStringLiteral("DEMO"), user);
}

QList<int> pagesOf(const QList<OfflineSearchIndex::Hit> &hits)
{
    QList<int> ids;
    for (const auto &h : hits) {
        if (!ids.contains(h.pageId))
            ids.append(h.pageId);
    }
    return ids;
}

// What a query gives on the store's file through a connection of its own.
QVariant raw(const QString &file, const QString &sql)
{
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                value = q.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return value;
}

bool runIdleSteps(OfflineStore &store)
{
    for (int i = 0; i < 10000 && store.hasIdleWork(); ++i)
        store.idleStep();
    return !store.hasIdleWork();
}

} // namespace

class TestOfflineStoreSearch : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    QString root() const { return m_root.path(); }

private slots:
    void init() { QVERIFY(OfflineStore::remove(root(), demo()) && OfflineStore::remove(root(), demo("other"))); }

    void aKeptPageIsFoundAndAReplacedOneByItsNewTexts()
    {
        OfflineStore store(root(), demo());
        QVERIFY(store.searchable());
        const QDateTime saved(QDate(2026, 5, 4), QTime(8, 30), Qt::UTC);
        QVERIFY(store.storePage(page(11, 3, 2, QStringLiteral("Final inspection")), saved));
        QList<OfflineSearchIndex::Hit> hits = store.search(QStringLiteral("final INSPECTION"), Type::Text);
        QCOMPARE(hits.size(), 1);
        QCOMPARE(hits.at(0).pageId, 11);
        QCOMPARE(hits.at(0).savedAt, saved);
        // The columns' info texts ("Check the drawing & the order, column 0") by info.
        hits = store.search(QStringLiteral("drawing & the order"), Type::Info);
        QCOMPARE(hits.size(), 2);
        QCOMPARE(hits.at(0).element, 0);
        QCOMPARE(hits.at(1).element, 2);

        QVERIFY(store.storePage(page(11, 1, 1, QStringLiteral("Goods receipt")), saved.addDays(1)));
        QVERIFY(store.search(QStringLiteral("inspection"), Type::Both).isEmpty());
        QCOMPARE(store.search(QStringLiteral("goods receipt"), Type::Text).size(), 1);
        QCOMPARE(store.pagesToIndex(), 0);
    }

    // Evicting pages to stay within the cap takes their index entries along, and the index is
    // counted against the cap too.
    void evictedPagesAreNotFoundAndTheStoreKeepsItsCap()
    {
        const qint64 cap = 600 * 1000;
        OfflineStore store(root(), demo(), cap);
        for (int id = 1; id <= 120; ++id) {
            QVERIFY(store.storePage(page(id, 12, 4, QStringLiteral("Audit %1 of the line").arg(id))));
            QVERIFY2(store.usedBytes() <= cap, qPrintable(QString::number(store.usedBytes())));
            QVERIFY2(store.diskBytes() <= cap, qPrintable(QString::number(store.diskBytes())));
        }
        QVERIFY(!store.hasPage(1));
        const QList<int> found = pagesOf(store.search(QStringLiteral("of the line"), Type::Text));
        QCOMPARE(found.size(), store.pageCount());
        for (int id : found)
            QVERIFY2(store.hasPage(id), qPrintable(QString::number(id)));
        // Newest first.
        QCOMPARE(found.first(), 120);
        // Nothing of the evicted pages is left in the index's tables once the store has done its
        // work between events.
        QVERIFY(store.hasIdleWork());
        QVERIFY(runIdleSteps(store));
        QVERIFY(store.usedBytes() <= cap);
        QCOMPARE(
            raw(store.databasePath(), QStringLiteral("SELECT count(*) FROM search_pages")).toInt(), store.pageCount());
        QCOMPARE(raw(store.databasePath(), QStringLiteral("SELECT count(*) FROM search_texts")).toInt(),
            2 * store.pageCount());
    }

    void aDroppedPageAndAClearedStoreAreFoundNoMore()
    {
        OfflineStore store(root(), demo());
        QVERIFY(store.storePage(page(11, 2, 2, QStringLiteral("Calibration"))));
        QVERIFY(store.storePage(page(12, 2, 2, QStringLiteral("Calibration plan"))));
        // Page 12 no longer decodes: reading it drops it, and the search no longer finds it.
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damage"));
            db.setDatabaseName(store.databasePath());
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("UPDATE pages SET data = x'00' WHERE node_id = 12")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("damage"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Stored page 12 dropped")));
        QVERIFY(!store.page(12));
        QCOMPARE(pagesOf(store.search(QStringLiteral("calibration"), Type::Text)), QList<int> { 11 });

        store.clear();
        QVERIFY(store.search(QStringLiteral("calibration"), Type::Text).isEmpty());
        QVERIFY(store.storePage(page(13, 1, 1, QStringLiteral("Calibration again"))));
        QCOMPARE(pagesOf(store.search(QStringLiteral("calibration"), Type::Text)), QList<int> { 13 });
    }

    void eachAccountFindsItsOwnPages()
    {
        OfflineStore mine(root(), demo());
        OfflineStore theirs(root(), demo("other"));
        QVERIFY(mine.storePage(page(11, 1, 1, QStringLiteral("Payroll"))));
        QVERIFY(theirs.storePage(page(21, 1, 1, QStringLiteral("Payroll for the other"))));
        QCOMPARE(pagesOf(mine.search(QStringLiteral("payroll"), Type::Text)), QList<int> { 11 });
        QCOMPARE(pagesOf(theirs.search(QStringLiteral("payroll"), Type::Text)), QList<int> { 21 });
    }

    // A store file made before the search index came (tests/data/offline): opened by the app, it
    // gains the index in place, keeps its pages and recent pages, and its pages are indexed in
    // steps between events; looked at read-only, it is left as it is and cannot be searched.
    void aStoreFromBeforeTheIndexIsUpgradedInPlace()
    {
        const OfflineAccount account = demo();
        const QString folder = QDir(root()).filePath(account.folderName());
        QVERIFY(QDir().mkpath(folder));
        const QString file = QDir(folder).filePath(QLatin1String(OfflineStore::DATABASE_FILE));
        QVERIFY(QFile::copy(QStringLiteral(SKARNEL_TEST_DATA "/offline/store-before-search.sqlite"), file));
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        {
            OfflineStore looked(root(), account, OfflineStore::DEFAULT_CAP_BYTES, OfflineStore::Access::ReadOnly);
            QVERIFY(looked.isOpen());
            QVERIFY(!looked.searchable());
            QVERIFY(looked.search(QStringLiteral("inspection"), Type::Text).isEmpty());
        }
        QVERIFY(
            raw(file, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'search_pages'")).toInt() == 0);

        OfflineStore store(root(), account);
        QVERIFY(store.isOpen());
        QVERIFY(store.searchable());
        QCOMPARE(store.pageCount(), 2);
        QCOMPARE(store.pagesToIndex(), 2);
        QCOMPARE(store.recentPages().size(), 1);
        QCOMPARE(store.startNode(), 11);
        // The pages' order of use stays as it was: indexing is no use.
        const QList<OfflineStore::PageInfo> before = store.pages();
        QVERIFY(store.hasIdleWork());
        QVERIFY(runIdleSteps(store));
        QCOMPARE(store.pagesToIndex(), 0);
        QCOMPARE(store.pages().first().nodeId, before.first().nodeId);

        const QList<OfflineSearchIndex::Hit> hits = store.search(QStringLiteral("final inspection"), Type::Text);
        QCOMPARE(hits.size(), 1);
        QCOMPARE(hits.at(0).pageId, 11);
        QCOMPARE(hits.at(0).savedAt, QDateTime(QDate(2026, 5, 4), QTime(8, 30), Qt::UTC));
        QVERIFY(store.page(11));
        QVERIFY(store.page(12));
        QCOMPARE(pagesOf(store.search(QStringLiteral("bullet 1.1"), Type::Text)), (QList<int> { 12, 11 }));
    }

    // Realistic pages: what the index's tables take of the file is at most half of what the
    // pages and the rest take, once the store has done its work between events.
    void theIndexAddsAtMostHalfToTheStore()
    {
        SearchBench::Generator g;
        OfflineStore store(root(), demo(), 100LL * 1000 * 1000);
        for (int id = 1; id <= 600; ++id)
            QVERIFY(store.storePage(g.page(id, g.between(3, 12), g.between(2, 8))));
        QVERIFY(runIdleSteps(store));
        const qint64 index
            = raw(store.databasePath(), QStringLiteral("SELECT sum(pgsize) FROM dbstat WHERE name LIKE 'search%'"))
                  .toLongLong();
        const qint64 rest
            = raw(store.databasePath(), QStringLiteral("SELECT sum(pgsize) FROM dbstat WHERE name NOT LIKE 'search%'"))
                  .toLongLong();
        QVERIFY(rest > 0);
        QVERIFY2(index <= rest / 2, qPrintable(QStringLiteral("%1 of %2").arg(index).arg(rest)));
    }

    // A store from before the index that is nearly full: the index takes room the pages had, so
    // the least recently used pages go, as when a new page is kept; the store stays within its cap
    // at every step, and what it keeps is found, what went is not.
    void aFullStoreFromBeforeTheIndexKeepsItsCapAndItsNewestPages()
    {
        const OfflineAccount account = demo();
        SearchBench::Generator g;
        QString file;
        {
            OfflineStore store(root(), account, 100LL * 1000 * 1000);
            for (int id = 1; id <= 300; ++id)
                QVERIFY(store.storePage(g.page(id, g.between(3, 12), g.between(2, 8))));
            file = store.databasePath();
        }
        // As the store was before the index came.
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery q(db);
            for (const char *sql : { "DROP TRIGGER pages_search_removed", "DROP TABLE search_index",
                     "DROP TABLE search_texts", "DROP TABLE search_pages", "VACUUM" })
                QVERIFY2(q.exec(QLatin1String(sql)), qPrintable(q.lastError().text()));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("old"));
        QList<int> byUse;
        qint64 used = 0;
        {
            const OfflineStore looked(root(), account, 100LL * 1000 * 1000, OfflineStore::Access::ReadOnly);
            QVERIFY(!looked.searchable());
            for (const OfflineStore::PageInfo &p : looked.pages())
                byUse.append(p.nodeId);
            used = looked.usedBytes();
        }
        QCOMPARE(byUse.size(), 300);

        // 95 % full.
        OfflineStore store(root(), account, used + used / 20);
        QCOMPARE(store.pageCount(), 300);
        QCOMPARE(store.pagesToIndex(), 300);
        for (int i = 0; i < 10000 && store.hasIdleWork(); ++i) {
            store.idleStep();
            QVERIFY2(store.usedBytes() <= store.capBytes(), qPrintable(QString::number(store.usedBytes())));
            QVERIFY2(store.diskBytes() <= store.capBytes(), qPrintable(QString::number(store.diskBytes())));
        }
        QVERIFY(!store.hasIdleWork());
        QCOMPARE(store.pagesToIndex(), 0);
        const int kept = store.pageCount();
        QVERIFY2(kept > 150 && kept < 300, qPrintable(QString::number(kept)));
        QList<int> keptByUse;
        for (const OfflineStore::PageInfo &p : store.pages())
            keptByUse.append(p.nodeId);
        QCOMPARE(keptByUse, byUse.first(kept));

        // Every kept page is in the index; a common word is found on kept pages only.
        QCOMPARE(raw(file, QStringLiteral("SELECT count(*) FROM search_pages")).toInt(), kept);
        const QList<int> found = pagesOf(store.search(QStringLiteral("the"), Type::Both, 100000));
        QVERIFY(found.size() > kept / 2);
        for (int id : found)
            QVERIFY2(keptByUse.contains(id), qPrintable(QString::number(id)));
    }
};

QTEST_GUILESS_MAIN(TestOfflineStoreSearch)
#include "tst_offlinestore_search.moc"
