/*
 * Drives a process-wide add/remove/reset counter and checks both its value and the signals of the
 * notifier that mirrors it. Because the counter outlives each test function, it is brought back to
 * zero before and after every one. One data-driven case replays short strings of calls and
 * compares the end state; the others attach signal spies and count emissions. A spy sees only what
 * is emitted after its construction, so its place among the calls decides the expected numbers.
 */
#include <QSignalSpy>
#include <QtTest>

#include "utils/BlockerHandler.h"
#include "utils/BlockerNotifier.h"

class TestBlockerHandler : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void counting_data();
    void counting();
    void raisedOnEveryAdd();
    void loweredOnlyWhenTakenDown();
    void resetAtThree();
    void removeAtZeroThenAdd();
};

void TestBlockerHandler::init()
{
    BlockerHandler::reset();
    // A failure here keeps the test function from running, so no case counts from a wrong start.
    QCOMPARE(BlockerHandler::count(), 0);
}

void TestBlockerHandler::cleanup()
{
    BlockerHandler::reset();
}

void TestBlockerHandler::counting_data()
{
    // '+' addBlocker, '-' removeBlocker, 'r' reset.
    QTest::addColumn<QString>("calls");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("visible");

    // clang-format off
    QTest::newRow("add") << "+" << 1 << true;
    QTest::newRow("add add remove") << "++-" << 1 << true;
    QTest::newRow("add add remove remove") << "++--" << 0 << false;
    QTest::newRow("remove at zero") << "-" << 0 << false;
    QTest::newRow("remove twice at zero") << "--" << 0 << false;
    // The count goes 1, 0 and then stays at 0 for the two surplus removes.
    QTest::newRow("more removes than adds") << "+---" << 0 << false;
    QTest::newRow("reset at three") << "+++r" << 0 << false;
    QTest::newRow("reset then remove") << "+++r-" << 0 << false;
    QTest::newRow("reset then add") << "+++r+" << 1 << true;
    // Ends at 1, not at -1: removes at zero leave no debt for later adds.
    QTest::newRow("unmatched remove does not eat a later add") << "--+" << 1 << true;
    // clang-format on
}

void TestBlockerHandler::counting()
{
    QFETCH(QString, calls);
    QFETCH(int, count);
    QFETCH(bool, visible);
    for (QChar c : calls) {
        if (c == u'+')
            BlockerHandler::addBlocker();
        else if (c == u'-')
            BlockerHandler::removeBlocker();
        else
            BlockerHandler::reset();
        // Checked after each call, since a later add or reset in the same string could hide a dip
        // below zero.
        QVERIFY(BlockerHandler::count() >= 0);
    }
    QCOMPARE(BlockerHandler::count(), count);
    QCOMPARE(BlockerHandler::notifier()->count(), count);
    QCOMPARE(BlockerHandler::notifier()->isVisible(), visible);
    // Read by name through the meta-object, as a QML binding does, so a renamed or missing
    // property fails even when the getter is right.
    QCOMPARE(BlockerHandler::notifier()->property("visible").toBool(), visible);
}

void TestBlockerHandler::raisedOnEveryAdd()
{
    BlockerNotifier *n = BlockerHandler::notifier();
    QSignalSpy raised(n, &BlockerNotifier::raised);
    QSignalSpy visibleChanged(n, &BlockerNotifier::visibleChanged);
    QSignalSpy countChanged(n, &BlockerNotifier::countChanged);

    BlockerHandler::addBlocker();
    BlockerHandler::addBlocker();
    BlockerHandler::addBlocker();
    // Already up: each add still puts the indicator up anew so that it comes in front.
    QCOMPARE(raised.count(), 3);
    // Only the step from 0 to 1 changes the visibility, while 1, 2 and 3 are each a new count.
    QCOMPARE(visibleChanged.count(), 1);
    QCOMPARE(countChanged.count(), 3);
}

void TestBlockerHandler::loweredOnlyWhenTakenDown()
{
    BlockerNotifier *n = BlockerHandler::notifier();
    QSignalSpy lowered(n, &BlockerNotifier::lowered);
    QSignalSpy visibleChanged(n, &BlockerNotifier::visibleChanged);

    BlockerHandler::addBlocker();
    BlockerHandler::addBlocker();
    BlockerHandler::removeBlocker();
    QCOMPARE(lowered.count(), 0);
    BlockerHandler::removeBlocker();
    QCOMPARE(lowered.count(), 1);
    // Both calls find the count at zero already and must not announce a second lowering.
    BlockerHandler::removeBlocker();
    BlockerHandler::reset();
    QCOMPARE(lowered.count(), 1);
    // One change at the first add, one at the second remove.
    QCOMPARE(visibleChanged.count(), 2);
}

void TestBlockerHandler::resetAtThree()
{
    BlockerNotifier *n = BlockerHandler::notifier();
    for (int i = 0; i < 3; ++i)
        BlockerHandler::addBlocker();
    // Created after the three adds, so the spies see the reset alone: 3 to 0 is one change, not
    // three.
    QSignalSpy lowered(n, &BlockerNotifier::lowered);
    QSignalSpy countChanged(n, &BlockerNotifier::countChanged);
    BlockerHandler::reset();
    QCOMPARE(BlockerHandler::count(), 0);
    QVERIFY(!n->isVisible());
    QCOMPARE(lowered.count(), 1);
    QCOMPARE(countChanged.count(), 1);
}

void TestBlockerHandler::removeAtZeroThenAdd()
{
    BlockerNotifier *n = BlockerHandler::notifier();
    QSignalSpy countChanged(n, &BlockerNotifier::countChanged);
    QSignalSpy lowered(n, &BlockerNotifier::lowered);
    BlockerHandler::removeBlocker();
    QCOMPARE(countChanged.count(), 0);
    QCOMPARE(lowered.count(), 0);

    QSignalSpy raised(n, &BlockerNotifier::raised);
    BlockerHandler::addBlocker();
    QCOMPARE(raised.count(), 1);
    QCOMPARE(BlockerHandler::count(), 1);
}

QTEST_GUILESS_MAIN(TestBlockerHandler)
#include "tst_blockerhandler.moc"
