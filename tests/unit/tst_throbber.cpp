/*
 * Checks the numbers behind a turning ring of eleven balls, one larger than the rest. Ball centres
 * are given relative to the middle of the ring; origin() moves them into the square drawing, and
 * rotationAfter() turns the whole ring by 30 degrees per timer tick. The expected values are
 * worked out here separately, and the list meant for QML is then compared with the same functions.
 */
#include <QtMath>
#include <QtTest>

#include "views/ThrobberGeometry.h"

class TestThrobber : public QObject
{
    Q_OBJECT

private slots:
    void measuredSize();
    void ballCentres_data();
    void ballCentres();
    void ballsEvenlyClockwise();
    void rotation_data();
    void rotation();
    void drawingStaysInsideAtEveryStep();
    void timer();
    void qmlBallList();
};

void TestThrobber::measuredSize()
{
    // 74 is twice the ring radius of 30 plus the large ball's radius of 7; the origin is half of
    // that.
    QCOMPARE(ThrobberGeometry::size(), 74.0);
    QCOMPARE(ThrobberGeometry::origin(), 37.0);
}

void TestThrobber::ballCentres_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QPointF>("centre");
    QTest::addColumn<qreal>("radius");

    // clang-format off
    QTest::newRow("large ball at angle 0") << 0 << QPointF(30, 0) << 7.0;
    // clang-format on
    for (int i = 1; i < 11; ++i) {
        // Eleven balls share the full turn, so neighbours are about 32.73 degrees apart.
        const qreal a = i * 2 * M_PI / 11;
        QTest::addRow("small ball %d", i) << i << QPointF(30 * qCos(a), 30 * qSin(a)) << 5.0;
    }
    // A few values worked out by hand, to catch a wrong angle step.
    // clang-format off
    QTest::newRow("ball 1 by hand") << 1 << QPointF(25.2376, 16.2192) << 5.0;
    // Ball 6 is past the half turn, at about 196.36 degrees, so both coordinates are negative.
    QTest::newRow("ball 6 by hand") << 6 << QPointF(-28.7848, -8.4520) << 5.0;
    // clang-format on
}

void TestThrobber::ballCentres()
{
    QFETCH(int, index);
    QFETCH(QPointF, centre);
    QFETCH(qreal, radius);
    const QPointF c = ThrobberGeometry::ballCentre(index);
    // The hand-worked values have four decimals, so the comparison cannot be much tighter.
    QVERIFY2(qAbs(c.x() - centre.x()) < 1e-3 && qAbs(c.y() - centre.y()) < 1e-3,
        qPrintable(QString("got (%1, %2)").arg(c.x()).arg(c.y())));
    QCOMPARE(ThrobberGeometry::ballRadius(index), radius);
}

void TestThrobber::ballsEvenlyClockwise()
{
    qreal previous = 0;
    for (int i = 0; i < ThrobberGeometry::BALL_COUNT; ++i) {
        const QPointF c = ThrobberGeometry::ballCentre(i);
        QVERIFY(qAbs(qSqrt(c.x() * c.x() + c.y() * c.y()) - 30) < 1e-9);
        // With y pointing down, a growing atan2 angle is clockwise on the screen.
        qreal angle = qRadiansToDegrees(qAtan2(c.y(), c.x()));
        // qAtan2 jumps from 180 to -180 degrees. Ball 5 is at 163.64 and ball 6 comes out as
        // -163.64; adding 360 makes it 196.36, and the step stays 32.73.
        if (angle < 0)
            angle += 360;
        if (i > 0)
            QVERIFY2(qAbs(angle - previous - 360.0 / 11) < 1e-9, qPrintable(QString::number(i)));
        previous = angle;
    }
}

void TestThrobber::rotation_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<qreal>("degrees");
    // clang-format off
    QTest::newRow("start") << 0 << 0.0;
    QTest::newRow("one tick") << 1 << 30.0;
    QTest::newRow("half a turn") << 6 << 180.0;
    QTest::newRow("eleven ticks") << 11 << 330.0;
    // A full turn is reported as 0, not 360.
    QTest::newRow("twelve ticks: back at the start") << 12 << 0.0;
    QTest::newRow("thirteen ticks") << 13 << 30.0;
    QTest::newRow("one second") << 24 << 0.0;
    // An hour at 24 ticks a second is 86400 ticks, or 7200 whole turns; the 5 ticks left over give
    // 150 degrees.
    QTest::newRow("long run") << 24 * 3600 + 5 << 150.0;
    // clang-format on
}

void TestThrobber::rotation()
{
    QFETCH(int, ticks);
    QFETCH(qreal, degrees);
    QCOMPARE(ThrobberGeometry::rotationAfter(ticks), degrees);
    ThrobberGeometry g;
    QCOMPARE(g.rotation(ticks), degrees);
}

void TestThrobber::drawingStaysInsideAtEveryStep()
{
    const QRectF box(0, 0, ThrobberGeometry::size(), ThrobberGeometry::size());
    // Twelve steps of 30 degrees cover every position, since the thirteenth repeats the first.
    for (int tick = 0; tick < 12; ++tick) {
        const qreal a = qDegreesToRadians(ThrobberGeometry::rotationAfter(tick));
        for (int i = 0; i < ThrobberGeometry::BALL_COUNT; ++i) {
            const QPointF c = ThrobberGeometry::ballCentre(i);
            const qreal r = ThrobberGeometry::ballRadius(i);
            // Turns the centre about the middle of the ring, then moves it by the origin. At tick
            // 3 the large ball goes from (30, 0) to (37, 67), and its radius of 7 reaches the edge
            // at 74 exactly.
            const QPointF turned(ThrobberGeometry::origin() + c.x() * qCos(a) - c.y() * qSin(a),
                ThrobberGeometry::origin() + c.x() * qSin(a) + c.y() * qCos(a));
            const QRectF ball(turned.x() - r, turned.y() - r, 2 * r, 2 * r);
            // The large ball touches the edge, so rounding alone could put it outside without this
            // margin.
            QVERIFY2(box.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(ball),
                qPrintable(QString("tick %1 ball %2").arg(tick).arg(i)));
        }
    }
}

void TestThrobber::timer()
{
    QCOMPARE(ThrobberGeometry::TIMER_INTERVAL, 1000.0 / 24);
    // 41.67 ms rounded to whole milliseconds; twelve such ticks take 504 ms.
    QCOMPARE(ThrobberGeometry::timerIntervalMs(), 42);
    // Twelve ticks make a full turn: about half a second.
    QVERIFY(qAbs(12 * ThrobberGeometry::timerIntervalMs() - 500) <= 6);
}

void TestThrobber::qmlBallList()
{
    const QVariantList balls = ThrobberGeometry::ballList();
    QCOMPARE(balls.size(), 11);
    for (int i = 0; i < balls.size(); ++i) {
        const QVariantMap ball = balls.at(i).toMap();
        const QPointF c = ThrobberGeometry::ballCentre(i);
        QCOMPARE(ball.value("x").toReal(), c.x());
        QCOMPARE(ball.value("y").toReal(), c.y());
        // A missing key would read as 0, which no ball has as its radius.
        QCOMPARE(ball.value("radius").toReal(), ThrobberGeometry::ballRadius(i));
    }
    QCOMPARE(ThrobberGeometry::ballColor(), 0x000000);
}

QTEST_GUILESS_MAIN(TestThrobber)
#include "tst_throbber.moc"
