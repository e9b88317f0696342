/*
 * Checks PageLayout with tables of plain values: how many columns fit a list and how wide they
 * get, how a page's path becomes identifiers, breadcrumb and title, and which page to fall back
 * to. Qt Test runs each check once per row of the _data function that shares its name. The columns
 * are fetched by name, so a column's name and type must match its QFETCH. The checks depend on one
 * another for nothing.
 */
#include <QtTest>

#include "views/PageLayout.h"

// addColumn and QFETCH look types up in Qt's meta-type system, so the list must be declared there
// before it can be a column.
Q_DECLARE_METATYPE(QList<PathElement>)

class TstPageLayout : public QObject
{
    Q_OBJECT

private slots:
    // Makes any warning fail the row. It is set in init() because the pattern is dropped when a
    // test function ends.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void columns_data();
    void columns();
    void path_data();
    void path();
    void fallback_data();
    void fallback();
};

void TstPageLayout::columns_data()
{
    QTest::addColumn<qreal>("listWidth");
    QTest::addColumn<QVariant>("minimum");
    QTest::addColumn<qreal>("gap");
    QTest::addColumn<int>("count");
    // Gaps lie only between columns and the result is cut to a whole number: 1000 wide with a
    // minimum of 300 gives 3 columns, and (1000 - 2 * 10) / 3 = 326.67 becomes 326.
    QTest::addColumn<int>("width");
    // clang-format off
    QTest::newRow("1000/300/10") << 1000.0 << QVariant(300) << 10.0 << 3 << 326;
    QTest::newRow("exactly two") << 600.0 << QVariant(300) << 0.0 << 2 << 300;
    QTest::newRow("narrower than the minimum") << 250.0 << QVariant(300) << 10.0 << 1 << 250;
    // A minimum that is missing, zero, negative or not a number gives a single column over the
    // full width, so nothing is divided by it.
    QTest::newRow("missing style") << 1000.0 << QVariant() << 10.0 << 1 << 1000;
    QTest::newRow("style of 0") << 1000.0 << QVariant(0) << 10.0 << 1 << 1000;
    QTest::newRow("negative style") << 1000.0 << QVariant(-300) << 10.0 << 1 << 1000;
    QTest::newRow("style not a number") << 1000.0 << QVariant(QStringLiteral("wide")) << 10.0 << 1 << 1000;
    QTest::newRow("list of width 0") << 0.0 << QVariant(300) << 10.0 << 1 << 0;
    QTest::newRow("fraction dropped") << 1001.5 << QVariant(500) << 7.0 << 2 << 497;
    // clang-format on
}

void TstPageLayout::columns()
{
    QFETCH(qreal, listWidth);
    QFETCH(QVariant, minimum);
    QFETCH(qreal, gap);
    QFETCH(int, count);
    QFETCH(int, width);
    QCOMPARE(PageLayout::columnCount(listWidth, minimum), count);
    QCOMPARE(PageLayout::columnWidth(listWidth, minimum, gap), width);
    // tileColumns takes a plain number and a lower bound of 2. A text such as "wide" converts to 0
    // here, and the bound then decides.
    QCOMPARE(PageLayout::tileColumns(listWidth, minimum.toDouble(), 2), std::max(2, count));
}

void TstPageLayout::path_data()
{
    QTest::addColumn<QString>("pathids");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QList<PathElement>>("breadcrumb");
    // The title is the last label behind one space; the breadcrumb holds the entries before it.
    QTest::addColumn<QString>("title");
    // clang-format off
    QTest::newRow("one entry") << "7" << "<p>Home</p>" << QList<int>{7} << QList<PathElement>{}
                               << QStringLiteral(" Home");
    QTest::newRow("three entries")
        << "1|20|300" << "Home|Sales|<b>Orders</b>" << QList<int>{1, 20, 300}
        << QList<PathElement>{{1, QStringLiteral("Home")}, {20, QStringLiteral("Sales")}} << QStringLiteral(" Orders");
    QTest::newRow("two paragraphs in one label")
        << "1|2" << "<p>Sales</p><p>Europe</p>|Leads" << QList<int>{1, 2}
        << QList<PathElement>{{1, QStringLiteral("Sales Europe")}} << QStringLiteral(" Leads");
    QTest::newRow("references decoded before the split")
        << "4|5" << "R&amp;D|Tests" << QList<int>{4, 5} << QList<PathElement>{{4, QStringLiteral("R&D")}}
        << QStringLiteral(" Tests");
    // The identifiers set the number of entries. Here 2 gets an empty label, and the last entry
    // has none either, so only the space is left of the title.
    QTest::newRow("fewer labels than identifiers")
        << "1|2|3" << "Home" << QList<int>{1, 2, 3}
        << QList<PathElement>{{1, QStringLiteral("Home")}, {2, QString()}} << QStringLiteral(" ");
    QTest::newRow("identifier no number") << "x|9" << "A|B" << QList<int>{0, 9}
                                          << QList<PathElement>{{0, QStringLiteral("A")}} << QStringLiteral(" B");
    // Splitting an empty text still yields one empty part, which reads as 0, so the list of
    // identifiers isn't empty.
    QTest::newRow("empty path") << "" << "" << QList<int>{0} << QList<PathElement>{} << QStringLiteral(" ");
    // clang-format on
}

void TstPageLayout::path()
{
    QFETCH(QString, pathids);
    QFETCH(QString, path);
    QFETCH(QList<int>, ids);
    QFETCH(QList<PathElement>, breadcrumb);
    QFETCH(QString, title);
    const PagePath parsed = PageLayout::parsePath(pathids, path);
    QCOMPARE(parsed.ids, ids);
    QCOMPARE(parsed.breadcrumb, breadcrumb);
    QCOMPARE(parsed.title, title);
}

void TstPageLayout::fallback_data()
{
    QTest::addColumn<QList<int>>("pathIds");
    QTest::addColumn<int>("pageId");
    QTest::addColumn<QList<int>>("leftBefore");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("index");
    // clang-format off
    QTest::newRow("three identifiers: the second")
        << QList<int>{1, 20, 300} << 300 << QList<int>{} << int(PageFallback::ShowParent) << 20 << 0;
    QTest::newRow("two identifiers: the first")
        << QList<int>{1, 20} << 20 << QList<int>{} << int(PageFallback::ShowParent) << 1 << 0;
    QTest::newRow("no parent: the start node")
        << QList<int>{20} << 20 << QList<int>{} << int(PageFallback::ShowStartNode) << 1 << 0;
    QTest::newRow("the start node itself: stop")
        << QList<int>{1} << 1 << QList<int>{} << int(PageFallback::Stop) << 1 << 0;
    QTest::newRow("parent is the page itself: stop")
        << QList<int>{5, 5} << 5 << QList<int>{} << int(PageFallback::Stop) << 5 << 0;
    // The start node 1 would be next, but it is already in the set of pages left, so the fallback
    // stops instead of going round in a circle.
    QTest::newRow("back to a page left the same way: stop")
        << QList<int>{20} << 20 << QList<int>{1} << int(PageFallback::Stop) << 1 << 0;
    // clang-format on
}

void TstPageLayout::fallback()
{
    QFETCH(QList<int>, pathIds);
    QFETCH(int, pageId);
    QFETCH(QList<int>, leftBefore);
    QFETCH(int, kind);
    QFETCH(int, id);
    QFETCH(int, index);
    const QSet<int> left(leftBefore.cbegin(), leftBefore.cend());
    // The 1 is the start node that the rows without a parent expect.
    const PageFallback f = PageLayout::fallbackFor(pathIds, pageId, 0, 1, left);
    QCOMPARE(int(f.kind), kind);
    QCOMPARE(f.id, id);
    QCOMPARE(f.index, index);
    // Only a stop carries a message.
    QCOMPARE(f.message.isEmpty(), kind != PageFallback::Stop);
}

QTEST_APPLESS_MAIN(TstPageLayout)
#include "tst_pagelayout.moc"
