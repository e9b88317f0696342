#pragma once

#include <QObject>
#include <QPointF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The numbers of the spinner: a ring of eleven balls that turns 30 degrees per tick, 24 ticks per
// second. Coordinates are layout units, y down, relative to the ring's centre.
class ThrobberGeometry : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList balls READ ballList CONSTANT)
    Q_PROPERTY(qreal size READ size CONSTANT)
    Q_PROPERTY(qreal origin READ origin CONSTANT)
    Q_PROPERTY(int timerInterval READ timerIntervalMs CONSTANT)
    Q_PROPERTY(int ballColor READ ballColor CONSTANT)

public:
    static constexpr double TIMER_INTERVAL = 1000.0 / 24;
    static constexpr int DEGREES_PER_TICK = 30;
    static constexpr int BALL_COUNT = 11;
    static constexpr int BALL_RADIUS_SMALL = 5;
    static constexpr int BALL_RADIUS_LARGE = 7;
    static constexpr int CIRCLE_RADIUS = 30;
    static constexpr int BALL_COLOR = 0x000000;

    using QObject::QObject;

    // Ball 0 is the large one at angle 0; the others follow clockwise every 360/11 degrees.
    static QPointF ballCentre(int index);
    static qreal ballRadius(int index);
    // Rotation of the layer after the given number of ticks, in [0, 360).
    static qreal rotationAfter(qint64 ticks);
    // The component is twice CIRCLE_RADIUS + BALL_RADIUS_LARGE square; the ring turns about its
    // middle.
    static constexpr qreal size() { return 2 * (CIRCLE_RADIUS + BALL_RADIUS_LARGE); }
    static constexpr qreal origin() { return CIRCLE_RADIUS + BALL_RADIUS_LARGE; }
    // QML timers take whole milliseconds: the nearest to TIMER_INTERVAL.
    static int timerIntervalMs();

    // For QML: [{x, y, radius}, ...] in ball order.
    static QVariantList ballList();
    static int ballColor() { return BALL_COLOR; }
    Q_INVOKABLE qreal rotation(int ticks) const { return rotationAfter(ticks); }
};
