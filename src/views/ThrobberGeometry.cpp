/*
 * Works out the spinner's ball positions, sizes and turn from the header's constants, keeping no
 * state between calls.
 */
#include "ThrobberGeometry.h"

#include <QVariantMap>
#include <QtMath>

QPointF ThrobberGeometry::ballCentre(int index)
{
    const qreal angle = index * 2 * M_PI / BALL_COUNT;
    return { CIRCLE_RADIUS * qCos(angle), CIRCLE_RADIUS * qSin(angle) };
}

qreal ThrobberGeometry::ballRadius(int index)
{
    return index == 0 ? BALL_RADIUS_LARGE : BALL_RADIUS_SMALL;
}

qreal ThrobberGeometry::rotationAfter(qint64 ticks)
{
    // The remainder keeps the sign of ticks: 13 ticks give 390 % 360 = 30, but -1 gives -30, which
    // the next step lifts to 330.
    qint64 degrees = (ticks * DEGREES_PER_TICK) % 360;
    if (degrees < 0)
        degrees += 360;
    return qreal(degrees);
}

int ThrobberGeometry::timerIntervalMs()
{
    // 1000 / 24 is about 41.67, so 42.
    return qRound(TIMER_INTERVAL);
}

QVariantList ThrobberGeometry::ballList()
{
    QVariantList balls;
    for (int i = 0; i < BALL_COUNT; ++i) {
        const QPointF c = ballCentre(i);
        balls.append(QVariantMap { { QStringLiteral("x"), c.x() }, { QStringLiteral("y"), c.y() },
            { QStringLiteral("radius"), ballRadius(i) } });
    }
    return balls;
}
