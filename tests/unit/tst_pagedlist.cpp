/*
 * Checks the arithmetic behind a paged list's page indicator, numbers in and numbers out, without
 * building a list. Except for emptyList(), the tests come in pairs: the slot ending in _data fills
 * a table, and QtTest runs its partner once for each row, which fetches the columns by name.
 * litDots(), geometry() and jump() share one example, so their expected values hang together: 750
 * of content in five items is 150 each, and two of these fill the view of 300.
 */
#include <QtTest>

#include "skins/PagedListMetrics.h"

// The page indicator of a list of five columns, content 750 long in a view 300 long, at size 24.
class TstPagedList : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each test and each row of a table. The pattern matches whatever is
    // logged, so a single warning fails a test whose numbers are right.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void indicatorSize_data();
    void indicatorSize();
    void litDots_data();
    void litDots();
    void geometry_data();
    void geometry();
    void jump_data();
    void jump();
    void snappedJump_data();
    void snappedJump();
    void emptyList();
    void dotPitch_data();
    void dotPitch();
};

void TstPagedList::indicatorSize_data()
{
    QTest::addColumn<int>("density");
    QTest::addColumn<int>("size");
    // clang-format off
    QTest::newRow("320") << 320 << 32;
    QTest::newRow("240") << 240 << 24;
    QTest::newRow("160") << 160 << 16;
    // The rows above get a tenth of their density; 480 does not go on to 48 but gets 16, as 160
    // does.
    QTest::newRow("480 is another class") << 480 << 16;
    // clang-format on
}

void TstPagedList::indicatorSize()
{
    QFETCH(int, density);
    QFETCH(int, size);
    QCOMPARE(PagedListMetrics::indicatorSize(density), size);
}

void TstPagedList::litDots_data()
{
    QTest::addColumn<double>("scroll");
    QTest::addColumn<int>("first");
    QTest::addColumn<QList<int>>("lit");
    // clang-format off
    QTest::newRow("at 0") << 0.0 << 0 << QList<int>{0, 1};
    QTest::newRow("at 225: 1.5 rounds up") << 225.0 << 2 << QList<int>{2, 3};
    QTest::newRow("at 74: rounds down") << 74.0 << 0 << QList<int>{0, 1};
    QTest::newRow("at 450: the end") << 450.0 << 3 << QList<int>{3, 4};
    // clang-format on
}

void TstPagedList::litDots()
{
    QFETCH(double, scroll);
    QFETCH(int, first);
    QFETCH(QList<int>, lit);
    const double item = PagedListMetrics::itemLength(750, 5);
    QCOMPARE(item, 150.0);
    const int visible = PagedListMetrics::visibleItems(300, item);
    QCOMPARE(visible, 2);
    QCOMPARE(PagedListMetrics::firstVisible(scroll, item), first);
    QList<int> actual;
    for (int i = 0; i < 5; ++i) {
        // The row's own first can stand in for the calculated one: QCOMPARE above has left the
        // function if they differ.
        if (PagedListMetrics::isLit(i, first, visible))
            actual << i;
    }
    QCOMPARE(actual, lit);
}

void TstPagedList::geometry_data()
{
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<QPointF>("position");
    QTest::addColumn<QPointF>("thirdDot");
    // clang-format off
    QTest::newRow("horizontal, 500 wide") << true << QPointF(190, 12) << QPointF(60, 12);
    // The vertical row stands near the right edge, 500 - 24 - 12 = 464 across, and is centred
    // downwards: (301 - 120) / 2 is 90.5, of which the half pixel is dropped.
    QTest::newRow("vertical, 500 x 301") << false << QPointF(464, 90) << QPointF(12, 60);
    // clang-format on
}

void TstPagedList::geometry()
{
    QFETCH(bool, horizontal);
    QFETCH(QPointF, position);
    QFETCH(QPointF, thirdDot);
    const double row = PagedListMetrics::rowLength(5, 24);
    QCOMPARE(row, 120.0);
    QCOMPARE(PagedListMetrics::indicatorPosition(horizontal, 500, 301, row, 24), position);
    QCOMPARE(PagedListMetrics::dotCentre(2, 24, horizontal), thirdDot);
    QCOMPARE(PagedListMetrics::dotRadius(24), 6.0);
    // The dots of a horizontal row fill the band 18 to 30 pixels below the list's top.
    if (horizontal) {
        QCOMPARE(position.y() + thirdDot.y() - PagedListMetrics::dotRadius(24), 18.0);
        QCOMPARE(position.y() + thirdDot.y() + PagedListMetrics::dotRadius(24), 30.0);
    }
}

void TstPagedList::jump_data()
{
    QTest::addColumn<double>("tap");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<double>("target");
    // clang-format off
    QTest::newRow("start of row: raised to 0") << 0.0 << -0.1 << 0.0;
    QTest::newRow("before the row: limited") << -40.0 << -0.1 << 0.0;
    // The tap is 48 past the first dot's centre at 12, and 48 / 120 is 0.4. That point of the
    // content, 0.4 * 750 = 300, goes to the middle of the view: 300 - 150 = 150.
    QTest::newRow("centre of third dot") << 60.0 << 0.4 << 150.0;
    QTest::newRow("centre of fifth dot: the cap") << 108.0 << 0.8 << 450.0;
    // The tap is first limited to the row's 120, giving (120 - 12) / 120 = 0.9; the target 675 -
    // 150 = 525 then stops at 450, which is 750 - 300.
    QTest::newRow("past the row: capped") << 500.0 << 0.9 << 450.0;
    // clang-format on
}

void TstPagedList::jump()
{
    QFETCH(double, tap);
    QFETCH(double, fraction);
    QFETCH(double, target);
    const double f = PagedListMetrics::jumpFraction(tap, 120, 24);
    QCOMPARE(f, fraction);
    QCOMPARE(PagedListMetrics::jumpTarget(f, 750, 300), target);
}

void TstPagedList::snappedJump_data()
{
    QTest::addColumn<double>("tap");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("visible");
    QTest::addColumn<int>("first");
    // Dots 48 apart: dot i spans [48 i, 48 i + 48).
    // clang-format off
    QTest::newRow("one in view: centre of dot 2") << 72.0 << 6 << 1 << 1;
    // The dot is the one whose span holds the tap, not a rounded quotient: 72 / 48 is 1.5 and
    // would round to 2, yet both rows expect index 1.
    QTest::newRow("one in view: a hair left of dot 2's centre") << 71.6 << 6 << 1 << 1;
    QTest::newRow("one in view: dot 2's left edge") << 48.0 << 6 << 1 << 1;
    QTest::newRow("one in view: just before dot 2") << 47.9 << 6 << 1 << 0;
    QTest::newRow("one in view: the last dot") << 264.0 << 6 << 1 << 5;
    QTest::newRow("past the row: the last item") << 900.0 << 6 << 1 << 5;
    QTest::newRow("before the row: the first item") << -10.0 << 6 << 1 << 0;
    // 120 / 48 is 2.5, so index 2 is tapped; one of the three in view goes before it, and the list
    // starts at 1.
    QTest::newRow("three in view: dot 3 in the middle") << 120.0 << 6 << 3 << 1;
    QTest::newRow("three in view: dot 1, from the start") << 24.0 << 6 << 3 << 0;
    // Index 5 in the middle would mean starting at 4, but the last full view starts at 6 - 3 = 3.
    QTest::newRow("three in view: dot 6, to the end") << 264.0 << 6 << 3 << 3;
    QTest::newRow("two in view: dot 4 second") << 168.0 << 6 << 2 << 2;
    QTest::newRow("four in view: dot 4 third") << 168.0 << 6 << 4 << 1;
    QTest::newRow("none counted in view: as one") << 72.0 << 6 << 0 << 1;
    QTest::newRow("more in view than items") << 72.0 << 3 << 5 << 0;
    // clang-format on
}

void TstPagedList::snappedJump()
{
    QFETCH(double, tap);
    QFETCH(int, count);
    QFETCH(int, visible);
    QFETCH(int, first);
    QCOMPARE(PagedListMetrics::snappedFirst(tap, 48, count, visible), first);
}

// Zero counts, lengths and pitches must give plain zeros, not the result of a division by zero.
// QCOMPARE allows doubles only a relative difference, so against 0.0 nothing but an exact zero
// passes.
void TstPagedList::emptyList()
{
    QCOMPARE(PagedListMetrics::snappedFirst(10, 48, 0, 1), 0);
    QCOMPARE(PagedListMetrics::snappedFirst(10, 0, 4, 1), 0);
    QCOMPARE(PagedListMetrics::itemLength(750, 0), 0.0);
    QCOMPARE(PagedListMetrics::visibleItems(300, 0), 0);
    QCOMPARE(PagedListMetrics::firstVisible(300, 0), 0);
    QCOMPARE(PagedListMetrics::rowLength(0, 24), 0.0);
    QCOMPARE(PagedListMetrics::jumpFraction(10, 0, 24), 0.0);
    // Content shorter than the view: never a negative scroll position.
    QCOMPARE(PagedListMetrics::jumpTarget(0.5, 200, 300), 0.0);
}

void TstPagedList::dotPitch_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("available");
    QTest::addColumn<double>("pitch");
    // 360 points wide at the layout's density: 540 units.
    // clang-format off
    QTest::newRow("few columns: a finger's room each") << 5 << 540.0 << 72.0;
    QTest::newRow("exactly the row") << 7 << 504.0 << 72.0;
    // 540 / 8 is 67.5, taken down to 67: eight dots need 536, while 68 each would need 544.
    QTest::newRow("eight: shrunk to fit") << 8 << 540.0 << 67.0;
    QTest::newRow("22 at the dot's own size") << 22 << 540.0 << 24.0;
    QTest::newRow("23: no room for dots") << 23 << 540.0 << 0.0;
    QTest::newRow("no columns") << 0 << 540.0 << 72.0;
    QTest::newRow("no width") << 3 << 0.0 << 0.0;
    // clang-format on
}

void TstPagedList::dotPitch()
{
    QFETCH(int, count);
    QFETCH(double, available);
    QFETCH(double, pitch);
    QCOMPARE(PagedListMetrics::dotPitch(count, available, 24, PagedListMetrics::TARGET_SIZE), pitch);
    // Whatever the pitch, a row of dots fits its room.
    if (pitch > 0 && count > 0)
        QVERIFY(PagedListMetrics::rowLength(count, pitch) <= available);
}

QTEST_APPLESS_MAIN(TstPagedList)
#include "tst_pagedlist.moc"
