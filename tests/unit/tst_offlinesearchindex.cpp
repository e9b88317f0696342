// The full-text index of stored pages: what it finds by text, info or both, where each hit opens,
// and that replacing, removing and clearing pages leave nothing of them behind.

#include <QtTest>

#include <QSqlDatabase>
#include <QSqlQuery>

#include "services/offline/OfflineSearchIndex.h"
#include "services/valueObjects/Bullet.h"
#include "services/valueObjects/RecordList.h"
#include "services/valueObjects/Tree.h"
#include "services/valueObjects/Treenode.h"
#include "support/OfflineTestPages.h"

using Hit = OfflineSearchIndex::Hit;
using Kind = OfflineSearchIndex::Kind;
using Type = OfflineSearchIndex::Type;

namespace {

// One column of a page built by makePage(). An empty info or an empty bullet list is allowed and
// gives the index nothing to find there.
struct Column
{
    // May hold markup, such as "Order <b>intake</b>"; the index searches it and gives it back as
    // plain text, "Order intake".
    QString label;
    QString info;
    QStringList bullets;
};

// A page of node id; its columns are ids id * 100 + 1, + 2 …, bullet b of column c id * 1000 + c * 10 + b.
QSharedPointer<Tree> makePage(int id, const QString &label, const QList<Column> &columns,
    const QString &type = QStringLiteral("process"), const QString &info = QString())
{
    // Builds from the inside out: bullets into columns, columns into the page's node, the node
    // into the tree. Each list holds RecordRefs in variants and is wrapped as a RecordList before
    // it is set.
    PlainArray children = PlainArray::create();
    for (int c = 0; c < columns.size(); ++c) {
        auto column = Treenode::create();
        // Columns count from 1 in their id but from 0 in a hit's element: the third column of page
        // 10 has c = 2, so its id is 10 * 100 + 2 + 1 = 1003.
        column->setId(id * 100 + c + 1);
        column->setLabel(columns.at(c).label);
        column->setInfo(columns.at(c).info);
        column->setType(QStringLiteral("column"));
        PlainArray lines = PlainArray::create();
        for (int b = 0; b < columns.at(c).bullets.size(); ++b) {
            auto bullet = Bullet::create();
            // Bullets count from 0: the second bullet of page 10's second column is 10 * 1000 + 1
            // * 10 + 1 = 10011. The ids stay apart only up to ten bullets a column, as an eleventh
            // would take the id of the next column's first.
            bullet->setId(id * 1000 + c * 10 + b);
            bullet->setLabel(columns.at(c).bullets.at(b));
            lines->append(QVariant::fromValue(RecordRef(bullet)));
        }
        column->setBullet(RecordList::wrap(lines));
        children->append(QVariant::fromValue(RecordRef(column)));
    }
    auto node = Treenode::create();
    node->setId(id);
    node->setLabel(label);
    node->setInfo(info);
    // The type decides what gets indexed: on a "mainpage" the columns are found but their bullets
    // are not.
    node->setType(type);
    node->setNode(RecordList::wrap(children));
    auto tree = Tree::create();
    tree->setNode(node);
    // The label goes into the path with its markup, and "|" parts the steps. For page 10 the ids
    // beside it are "1|10".
    tree->setPath(QStringLiteral("Process map|") + label);
    tree->setPathids(QStringLiteral("1|%1").arg(id));
    return tree;
}

// "page:element:kind:item" of each hit, in order.
QStringList keys(const QList<Hit> &hits)
{
    // "10:1:2:10010" is page 10, column at index 1, a bullet line, item 10010. Kind 0 is the page
    // itself, 1 a column, 2 a bullet. The page's own hit has element 0 just like its first column,
    // so only the kind tells them apart.
    QStringList out;
    for (const Hit &h : hits)
        out.append(QStringLiteral("%1:%2:%3:%4").arg(h.pageId).arg(h.element).arg(int(h.kind)).arg(h.itemId));
    return out;
}

// A fixed moment in UTC; tests add seconds or days to it, so the order of pages depends neither on
// the clock nor on the time zone.
const QDateTime SAVED = QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC);

} // namespace

// Each test makes its own OfflineSearchIndex on one shared SQLite connection, over tables that
// init() has just made anew. Pages from makePage() go in through indexPage(), and search() gives
// hits that keys() turns into short strings to compare. Where hits alone would not show what is
// left in the tables, sql() and rawMatches() go past the index and change or count rows directly.
class TestOfflineSearchIndex : public QObject
{
    Q_OBJECT

private:
    // Holds the database file. The folder goes with the test object, after cleanupTestCase() has
    // closed the connection, so the file is no longer open by then.
    QTemporaryDir m_dir;
    // The index is given this name and not a handle, so it works on the same connection, and the
    // same tables, as the helpers below.
    QString m_connection = QStringLiteral("index");

    // The false keeps Qt from opening the connection by itself; initTestCase() must have opened it
    // before.
    QSqlDatabase db() { return QSqlDatabase::database(m_connection, false); }
    bool sql(const QString &statement)
    {
        QSqlQuery q(db());
        return q.exec(statement);
    }
    // The rows the index itself gives for an FTS5 query, whatever the pages' table says.
    int rawMatches(const QString &match)
    {
        // Gives -1 when the query fails, so a test that expects 0 rows cannot pass because of a
        // broken statement.
        QSqlQuery q(db());
        // The caller puts the word in double quotes, which makes it an FTS5 string and not query
        // syntax. With trigrams it needs at least three characters to match.
        q.prepare(QStringLiteral("SELECT count(*) FROM search_index WHERE search_index MATCH ?"));
        q.addBindValue(match);
        return q.exec() && q.next() ? q.value(0).toInt() : -1;
    }

    // A process page, a main page whose tiles carry bullets, and a page with texts that look like
    // query syntax.
    void indexFixture(OfflineSearchIndex &index)
    {
        // Gives columns 1001 to 1003 and bullets 10000, 10001, 10010, 10011, 10020 and 10021.
        // "Save 5% scrap" and "Save 50 scrap" are a pair: a "%" taken as a wildcard would find
        // both. A QVERIFY failing in this helper ends only the helper, though the test still
        // counts as failed.
        QVERIFY(index.indexPage(
            *makePage(10, QStringLiteral("<p>Sales</p><p>Europe</p>"),
                {
                    { QStringLiteral("Order <b>intake</b>"),
                        QStringLiteral("<p>Check the drawing before the quote.</p>"),
                        { QStringLiteral("Quote within 2 days"), QStringLiteral("QA signs the drawing") } },
                    { QStringLiteral("Final inspection"), QString(),
                        { QStringLiteral("Prüfung der Lager"), QStringLiteral("Save 5% scrap") } },
                    { QStringLiteral("Shipping"), QStringLiteral("Ærø ferry on Fridays"),
                        { QStringLiteral("Say \"hello\" (now) AND -go*"), QStringLiteral("Save 50 scrap") } },
                }),
            SAVED));
        // Saved a day after page 10, so its hits come before those of page 10.
        QVERIFY(
            index.indexPage(*makePage(20, QStringLiteral("Main"),
                                { { QStringLiteral("Sales tile"), QString(), { QStringLiteral("hidden bullet") } } },
                                QStringLiteral("mainpage")),
                SAVED.addDays(1)));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        d.setDatabaseName(m_dir.filePath(QStringLiteral("index.sqlite")));
        QVERIFY(d.open());
        // Each case makes its tables anew; nothing here needs to outlive a crash.
        sql(QStringLiteral("PRAGMA synchronous=OFF"));
    }

    void cleanupTestCase()
    {
        // The handle is a temporary and gone after this statement. One kept in a variable would
        // still be using the connection when removeDatabase() runs, and Qt warns about that.
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }

    void init()
    {
        // Also runs before each data row, so no row sees what another one indexed or damaged. The
        // table "pages" is there only after the test of followTable(); IF EXISTS covers the other
        // runs.
        for (const char *table : { "search_index", "search_texts", "search_pages", "pages" })
            sql(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(table)));
        // Constructing the index makes no tables: exists() must stay false until create() has run.
        OfflineSearchIndex index(m_connection);
        QVERIFY(!index.exists());
        QVERIFY2(index.create(), qPrintable(index.lastError().text()));
        QVERIFY(index.exists());
    }

    void sqliteHasFts5WithTrigrams()
    {
        QSqlDatabase d = db();
        QString why;
        // Whether FTS5 and its trigram tokenizer are there depends on how the SQLite library was
        // built; why carries the reason into the failure message.
        QVERIFY2(OfflineSearchIndex::supported(d, &why), qPrintable(why));
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("hits");

        // Page 10 (newest last saved: page 20 comes first where both have hits).
        QTest::newRow("a column's headline, by text") << "INSPECTION"
                                                      << "text" << QStringList { "10:1:1:1002" };
        // The words stand together only in an info. The bullet "QA signs the drawing" has just one
        // of them and must not match.
        QTest::newRow("a word of the info is not text") << "drawing before"
                                                        << "text" << QStringList {};
        QTest::newRow("info finds it") << "drawing before"
                                       << "info" << QStringList { "10:0:1:1001" };
        // Column 1001 is found by its info and bullet 10001 by its label; within a page the column
        // comes before its bullets.
        QTest::newRow("both: labels and infos") << "drawing"
                                                << "both" << QStringList { "10:0:1:1001", "10:0:2:10001" };
        QTest::newRow("info does not look in labels") << "drawing"
                                                      << "info" << QStringList { "10:0:1:1001" };
        // Case must not matter beyond ASCII either. The element is 1 because a bullet opens at its
        // column.
        QTest::newRow("bullet lines at their column") << "prüfung DER"
                                                      << "text" << QStringList { "10:1:2:10010" };
        // The label is "<p>Sales</p><p>Europe</p>": the border between paragraphs has to count as
        // a blank, or "Sales" and "Europe" would run together.
        QTest::newRow("the page's own label across its paragraphs") << "sales eu"
                                                                    << "text" << QStringList { "10:0:0:10" };
        QTest::newRow("tiles of a main page, not their bullets") << "tile"
                                                                 << "text" << QStringList { "20:0:1:2001" };
        QTest::newRow("nothing of a main page's hidden bullets") << "hidden"
                                                                 << "both" << QStringList {};
        // Trigrams hold three characters, so a text of two cannot be looked up in them and has to
        // be found another way.
        QTest::newRow("two letters") << "qa"
                                     << "text" << QStringList { "10:0:2:10001" };
        // The info has "Ærø" with a capital letter. SQLite's LIKE by default ignores case only for
        // ASCII letters, so it would miss this one by itself.
        QTest::newRow("one letter beyond ASCII, either case") << "æ"
                                                              << "info" << QStringList { "10:2:1:1003" };
        // As a wildcard "%" would also bring "Save 50 scrap", bullet 10021.
        QTest::newRow("LIKE's wildcards are letters") << "5%"
                                                      << "text" << QStringList { "10:1:2:10011" };
        // Quotes, brackets, AND, the minus and the star all mean something in an FTS5 query; here
        // they must match as typed.
        QTest::newRow("query syntax is text") << "\"hello\" (now) AND -go*"
                                              << "text" << QStringList { "10:2:2:10020" };
        QTest::newRow("a quote alone") << "\""
                                       << "text" << QStringList { "10:2:2:10020" };
        // Column 1001 was given a label with "<b>" in it, but only its plain text is searched.
        QTest::newRow("markup is not text") << "<b>"
                                            << "both" << QStringList {};
        QTest::newRow("blanks find nothing") << "   "
                                             << "both" << QStringList {};
        // The ends are trimmed while the blanks inside still count.
        QTest::newRow("within 2 days, blanks around ignored") << "  within 2 days "
                                                              << "text" << QStringList { "10:0:2:10000" };
    }

    void search()
    {
        QFETCH(QString, text);
        QFETCH(QString, type);
        QFETCH(QStringList, hits);
        OfflineSearchIndex index(m_connection);
        indexFixture(index);
        // typeOf() gives an empty optional for an unknown name, so it is checked before it is
        // dereferenced.
        const std::optional<Type> t = OfflineSearchIndex::typeOf(type);
        QVERIFY(t);
        // Compares the order as well as the hits.
        QCOMPARE(keys(index.search(text, *t)), hits);
    }

    void aHitSaysWhereItIsAndWhy()
    {
        OfflineSearchIndex index(m_connection);
        indexFixture(index);
        QList<Hit> hits = index.search(QStringLiteral("Prüfung"), Type::Both);
        QCOMPARE(hits.size(), 1);
        QCOMPARE(hits.at(0).label, QStringLiteral("Prüfung der Lager"));
        QCOMPARE(hits.at(0).savedAt, SAVED);
        QVERIFY(hits.at(0).inLabel);
        QVERIFY(!hits.at(0).inInfo);
        // A bullet line's place: the page's path and its column.
        QCOMPARE(hits.at(0).path, QStringLiteral("Process map|<p>Sales</p><p>Europe</p>|Final inspection"));

        hits = index.search(QStringLiteral("drawing before"), Type::Both);
        QCOMPARE(hits.size(), 1);
        // Found by its info alone, a hit still has its label, without markup. Its path keeps the
        // markup, and for a column it ends at the page.
        QCOMPARE(hits.at(0).label, QStringLiteral("Order intake"));
        QCOMPARE(hits.at(0).info, QStringLiteral("Check the drawing before the quote."));
        QVERIFY(!hits.at(0).inLabel);
        QVERIFY(hits.at(0).inInfo);
        QCOMPARE(hits.at(0).path, QStringLiteral("Process map|<p>Sales</p><p>Europe</p>"));

        // The page's own node: the path above it.
        hits = index.search(QStringLiteral("Europe"), Type::Text);
        QCOMPARE(hits.size(), 1);
        QCOMPARE(hits.at(0).kind, Kind::Page);
        QCOMPARE(hits.at(0).path, QStringLiteral("Process map"));
    }

    // Node 1002 is both a column of page 10 and the node of page 1002. The two are one hit with
    // the same item id, and the place as a column wins even though page 1002 was saved later.
    void aNodeOnTwoStoredPagesComesOnceAtItsColumn()
    {
        OfflineSearchIndex index(m_connection);
        indexFixture(index);
        // The column "Final inspection" (1002) stored as a page of its own, later.
        QVERIFY(index.indexPage(
            *makePage(1002, QStringLiteral("Final inspection"), { { QStringLiteral("Measure"), QString(), {} } }),
            SAVED.addDays(2)));
        const QList<Hit> hits = index.search(QStringLiteral("final insp"), Type::Text);
        QCOMPARE(keys(hits), QStringList { "10:1:1:1002" });
        // Its own page still finds what only it shows.
        QCOMPARE(keys(index.search(QStringLiteral("measure"), Type::Text)), QStringList { "1002:0:1:100201" });
    }

    // A node found as its own page's node and, on an older page, as a column there: it opens at
    // that column, and comes where that older page's hits come, so that the hits' dates stay in
    // the order the pages were saved.
    void aNodeOpenedOnAnOlderPageComesWithThatPagesHits()
    {
        OfflineSearchIndex index(m_connection);
        QVERIFY(index.indexPage(
            *makePage(30, QStringLiteral("Plans"), { { QStringLiteral("Audit plan"), QString(), {} } }), SAVED));
        QVERIFY(index.indexPage(
            *makePage(40, QStringLiteral("Reports"), { { QStringLiteral("Audit report"), QString(), {} } }),
            SAVED.addDays(1)));
        // 3001 is the id of page 30's first column (30 * 100 + 1), so this page shows that same
        // node by itself, saved last of the three.
        QVERIFY(index.indexPage(
            *makePage(3001, QStringLiteral("Audit plan"), { { QStringLiteral("Audit checklist"), QString(), {} } }),
            SAVED.addDays(2)));
        const QList<Hit> hits = index.search(QStringLiteral("audit"), Type::Text);
        // Page 3001's own column comes first, then page 40's, and node 3001 last, as it opens on
        // page 30. Left at the place of its own, newest page, it would carry page 30's older date
        // ahead of page 40's hit.
        QCOMPARE(keys(hits), (QStringList { "3001:0:1:300101", "40:0:1:4001", "30:0:1:3001" }));
        for (qsizetype i = 1; i < hits.size(); ++i)
            QVERIFY(hits.at(i - 1).savedAt >= hits.at(i).savedAt);
    }

    void newestPageFirstAndAtMostTheLimit()
    {
        OfflineSearchIndex index(m_connection);
        for (int id = 1; id <= 5; ++id)
            QVERIFY(index.indexPage(*makePage(id, QStringLiteral("Audit %1").arg(id), {}), SAVED.addSecs(id)));
        // Page 2 saved again: now the newest.
        QVERIFY(index.indexPage(*makePage(2, QStringLiteral("Audit 2"), {}), SAVED.addSecs(10)));
        // Saved at +10 s, page 2 passes page 5 (+5 s) and page 4 (+4 s); the limit of 3 then cuts
        // off pages 3 and 1.
        QCOMPARE(keys(index.search(QStringLiteral("audit"), Type::Text, 3)),
            (QStringList { "2:0:0:2", "5:0:0:5", "4:0:0:4" }));
        // Five and not six: saving page 2 again replaced it.
        QCOMPARE(index.search(QStringLiteral("audit"), Type::Text).size(), 5);
    }

    void aPageIndexedAgainReplacesWhatItHad()
    {
        OfflineSearchIndex index(m_connection);
        QVERIFY(index.indexPage(
            *makePage(7, QStringLiteral("Old title"), { { QStringLiteral("Old column"), {}, {} } }), SAVED));
        QVERIFY(index.indexPage(*makePage(7, QStringLiteral("New title"), {}), SAVED.addDays(1)));
        QCOMPARE(index.pageCount(), 1);
        QVERIFY(index.search(QStringLiteral("old"), Type::Both).isEmpty());
        const QList<Hit> hits = index.search(QStringLiteral("new title"), Type::Text);
        QCOMPARE(hits.size(), 1);
        QCOMPARE(hits.at(0).savedAt, SAVED.addDays(1));
        // The old page's trigrams went with it, though the new one has its row.
        QCOMPARE(rawMatches(QStringLiteral("\"old\"")), 0);
        // One row, however many trigrams of the page match.
        QCOMPARE(rawMatches(QStringLiteral("\"new\"")), 1);
    }

    void removingThePageOrItsFollowedRowRemovesAllOfIt()
    {
        OfflineSearchIndex index(m_connection);
        indexFixture(index);
        // Stands in for the table of another owner whose rows the index follows. Its rows are
        // there before followTable() is called.
        QVERIFY(sql(QStringLiteral("CREATE TABLE pages (node_id INTEGER PRIMARY KEY)")));
        QVERIFY(sql(QStringLiteral("INSERT INTO pages VALUES (10), (20)")));
        QVERIFY2(index.followTable(QStringLiteral("pages"), QStringLiteral("node_id")),
            qPrintable(index.lastError().text()));
        QVERIFY(index.followTable(QStringLiteral("pages"), QStringLiteral("node_id"))); // once is enough

        // Gone from the table: never found again, even before its trigrams are taken out.
        QVERIFY(sql(QStringLiteral("DELETE FROM pages WHERE node_id = 10")));
        QVERIFY(!index.hasPage(10));
        QCOMPARE(index.pageCount(), 1);
        // One word long enough for trigrams and one too short for them, so both ways of searching
        // must leave the deleted page out.
        QVERIFY(index.search(QStringLiteral("inspection"), Type::Both).isEmpty());
        QVERIFY(index.search(QStringLiteral("qa"), Type::Both).isEmpty());
        // The trigrams of "inspection" are still in the index; deleting the followed row only
        // hides the page, and purge() takes them out.
        QCOMPARE(rawMatches(QStringLiteral("\"ins\"")), 1);
        QVERIFY(index.purge());
        QCOMPARE(rawMatches(QStringLiteral("\"ins\"")), 0);
        QCOMPARE(index.search(QStringLiteral("sales"), Type::Text).size(), 1); // the tile of page 20

        // Unlike a deletion in the followed table, removePage() takes the trigrams out as well,
        // with no purge() after it, as the last check shows.
        QVERIFY(index.removePage(20));
        QVERIFY(index.removePage(20)); // not there: nothing to do
        QCOMPARE(index.pageCount(), 0);
        QSqlQuery q(db());
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM search_pages")) && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        QCOMPARE(rawMatches(QStringLiteral("\"sal\"")), 0);
    }

    // Texts that do not read are passed over, whatever their bytes claim; the other pages are found.
    void damagedTextsAreSkipped_data()
    {
        // Each row is the rest of an UPDATE statement. In search_texts a page's labels have twice
        // its id and its infos one more: 20 and 21 belong to page 10, 40 to page 20.
        QTest::addColumn<QString>("update");
        QTest::newRow("labels claiming 2 GB") << "search_texts SET texts = x'7fffffff789c' WHERE id = 20";
        QTest::newRow("labels cut short") << "search_texts SET texts = x'00' WHERE id = 20";
        QTest::newRow("infos that are no zlib stream")
            << "search_texts SET texts = x'00000010414243444546' WHERE id = 21";
        // These texts read well but belong to page 20, so being readable is not enough: they must
        // also fit the page they are stored under.
        QTest::newRow("labels of another page")
            << "search_texts SET texts = (SELECT texts FROM search_texts WHERE id = 40) WHERE id = 20";
        QTest::newRow("entries of another page")
            << "search_pages SET entries = (SELECT entries FROM search_pages WHERE node_id = 20) WHERE node_id = 10";
        // Page 10 has more lines than two, so the stored count no longer agrees with its entries.
        QTest::newRow("lines not the entries' count") << "search_pages SET lines = 2 WHERE node_id = 10";
    }

    void damagedTextsAreSkipped()
    {
        QFETCH(QString, update);
        OfflineSearchIndex index(m_connection);
        indexFixture(index);
        QVERIFY(sql(QStringLiteral("UPDATE ") + update));
        // Damage to one part takes the whole page out of a search of both: with only the infos
        // broken, "inspection", which stands in a label, is not found either.
        QVERIFY(index.search(QStringLiteral("inspection"), Type::Both).isEmpty());
        QVERIFY(index.search(QStringLiteral("qa"), Type::Both).isEmpty());
        // Page 20 is still found, so the damaged page does not end the search.
        QCOMPARE(index.search(QStringLiteral("sales tile"), Type::Both).size(), 1);
        // And it can still be replaced.
        QVERIFY(index.indexPage(*makePage(10, QStringLiteral("Sales again"), {}), SAVED));
        // The new label of page 10 and the tile of page 20.
        QCOMPARE(index.search(QStringLiteral("sales"), Type::Text).size(), 2);
    }

    void clearEmptiesTheIndexAndItWorksOn()
    {
        OfflineSearchIndex index(m_connection);
        indexFixture(index);
        QVERIFY(index.clear());
        QCOMPARE(index.pageCount(), 0);
        QVERIFY(index.search(QStringLiteral("sales"), Type::Both).isEmpty());
        // The same ids go in again, which works only if clear() has kept the tables and left no
        // rows in the way.
        indexFixture(index);
        // Page 10's own label and page 20's tile, neither of them twice.
        QCOMPARE(index.search(QStringLiteral("sales"), Type::Text).size(), 2);
    }

    void typeNames()
    {
        for (Type t : { Type::Text, Type::Info, Type::Both })
            QCOMPARE(OfflineSearchIndex::typeOf(OfflineSearchIndex::nameOf(t)), t);
        // Names match in exact case only, and an empty one is no type.
        QVERIFY(!OfflineSearchIndex::typeOf(QStringLiteral("TEXT")));
        QVERIFY(!OfflineSearchIndex::typeOf(QString()));
    }

    // Whatever is typed: a pasted page of text, control characters. It ends in time and memory.
    void anyTextEndsQuickly()
    {
        // 2ULL << 30 is 2 GiB. It is set before the searches so that one asking for far too much
        // memory fails here instead of filling the machine.
        OfflineTest::limitAddressSpace(2ULL << 30);
        OfflineSearchIndex index(m_connection);
        indexFixture(index);
        QElapsedTimer timer;
        // Started after the fixture, so the limit below is for the searches alone.
        timer.start();
        // 36 characters 3000 times, 108,000 in all. The info holds the sentence only once, so
        // nothing can match.
        const QString pasted = QStringLiteral("Check the drawing before the quote. ").repeated(3000);
        QVERIFY(index.search(pasted, Type::Both).isEmpty());
        // Shows that the index still finds things after the huge text, and that the empty result
        // above is not a search that has stopped working.
        QCOMPARE(index.search(QStringLiteral("Check the drawing before"), Type::Both).size(), 1);
        // The length is given because the text would otherwise end at the null character, and the
        // "dra" left over would find "drawing".
        QVERIFY(index.search(QString::fromUtf16(u"dra\0wing", 8), Type::Both).isEmpty());
        QVERIFY(index.search(QString(1, QChar(0)), Type::Both).isEmpty());
        // A backslash, both LIKE wildcards and SQL's quote: taken as anything but letters they
        // could match too much or break the statement.
        QVERIFY(index.search(QStringLiteral("\\%_'"), Type::Both).isEmpty());
        // One limit for all the searches above together; the message gives the milliseconds used.
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    }
};

// No GUI is needed, but QtSql needs the QCoreApplication this makes to load its SQLite driver.
QTEST_GUILESS_MAIN(TestOfflineSearchIndex)
#include "tst_offlinesearchindex.moc"
