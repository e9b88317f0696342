#pragma once

#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>

// The numbers of the paged list's page indicator: one dot per item, the dots of the items in view
// lit, and a tap on the row scrolling the list to the tapped place. "Rounded" here means to the
// nearest integer, halves upward. PagedListSkin.qml calls these very functions (singleton
// PagedListMetrics); the unit tests call them directly.
class PagedListMetrics : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit PagedListMetrics(QObject *parent = nullptr);

    // Room per dot along the row: 32 at density 320, 24 at 240, 16 at any other.
    Q_INVOKABLE static int indicatorSize(int densityClass);
    Q_INVOKABLE static int roundHalfUp(double value);
    // Content length divided by the item count; 0 without items.
    Q_INVOKABLE static double itemLength(double contentLength, int itemCount);
    Q_INVOKABLE static int visibleItems(double viewLength, double itemLength);
    Q_INVOKABLE static int firstVisible(double scrollPosition, double itemLength);
    // Dot i is lit from the first visible item (included) to first + visible (excluded).
    Q_INVOKABLE static bool isLit(int index, int firstVisible, int visibleItems);
    Q_INVOKABLE static QPointF dotCentre(int index, double indicatorSize, bool horizontal);
    Q_INVOKABLE static double dotRadius(double indicatorSize) { return indicatorSize / 4.0; }
    Q_INVOKABLE static double rowLength(int itemCount, double indicatorSize) { return itemCount * indicatorSize; }
    // The indicator's top-left corner in the skin, both coordinates rounded down.
    Q_INVOKABLE static QPointF indicatorPosition(
        bool horizontal, double width, double height, double rowLength, double indicatorSize);
    // The tapped fraction of the row: the position limited to the row, less half a dot, over the
    // row's length. 0 for an empty row.
    Q_INVOKABLE static double jumpFraction(double tapPosition, double indicatorLength, double indicatorSize);
    // The scroll position that centres the view on the tapped fraction, capped at the content
    // length less the view length, then raised to at least 0.
    Q_INVOKABLE static double jumpTarget(double fraction, double contentLength, double viewLength);
    // For a list that settles on whole items: the first item to show after a tap at tapPosition
    // along a row of dots `pitch` apart: where jumpTarget's centring puts it, but decided by the
    // dot tapped, so that its item is always in view. The centring alone puts each dot's centre on
    // a rounding boundary (with one item in view, half an item before it), so a tap a fraction of
    // a point left of the centre showed the item before.
    Q_INVOKABLE static int snappedFirst(double tapPosition, double pitch, int itemCount, int visibleItems);

    // A finger's room, in layout units (48 points at the layout's density): each dot's target is
    // this tall, and this wide while the row has room for it.
    static constexpr double TARGET_SIZE = 72;
    Q_INVOKABLE static double targetSize() { return TARGET_SIZE; }
    // Room per dot along a row of `available` length: targetSize while all fit; else as much as
    // each can have, down to indicatorSize; 0 when even that does not fit (the row then says
    // "n / m" instead of drawing dots).
    Q_INVOKABLE static double dotPitch(int itemCount, double available, double indicatorSize, double targetSize);
};
