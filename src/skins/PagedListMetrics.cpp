/*
 * Computes the layout of a row or column of dots that stands for a scrolled list, and the scroll
 * position or first item that a tap on it leads to. The functions work on their arguments alone.
 * visibleItems() and firstVisible() round to whole items and so give the range that isLit() tests,
 * while jumpTarget() takes a fraction such as jumpFraction() gives.
 */
#include "PagedListMetrics.h"

#include <algorithm>
#include <cmath>

PagedListMetrics::PagedListMetrics(QObject *parent)
    : QObject(parent)
{ }

int PagedListMetrics::indicatorSize(int densityClass)
{
    switch (densityClass) {
    case 320:
        return 32;
    case 240:
        return 24;
    default:
        return 16;
    }
}

int PagedListMetrics::roundHalfUp(double value)
{
    if (!std::isfinite(value))
        return 0;
    // Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2, where std::round would give
    // -3.
    return static_cast<int>(std::floor(value + 0.5));
}

double PagedListMetrics::itemLength(double contentLength, int itemCount)
{
    return itemCount > 0 ? contentLength / itemCount : 0.0;
}

int PagedListMetrics::visibleItems(double viewLength, double itemLength)
{
    return itemLength > 0 ? roundHalfUp(viewLength / itemLength) : 0;
}

int PagedListMetrics::firstVisible(double scrollPosition, double itemLength)
{
    return itemLength > 0 ? roundHalfUp(scrollPosition / itemLength) : 0;
}

bool PagedListMetrics::isLit(int index, int firstVisible, int visibleItems)
{
    return index >= firstVisible && index < firstVisible + visibleItems;
}

QPointF PagedListMetrics::dotCentre(int index, double indicatorSize, bool horizontal)
{
    const double along = index * indicatorSize + indicatorSize / 2.0;
    const double across = indicatorSize / 2.0;
    return horizontal ? QPointF(along, across) : QPointF(across, along);
}

QPointF PagedListMetrics::indicatorPosition(
    bool horizontal, double width, double height, double rowLength, double indicatorSize)
{
    if (horizontal)
        return QPointF(std::floor((width - rowLength) / 2), std::floor(indicatorSize * 0.5));
    return QPointF(std::floor(width - indicatorSize * 1.5), std::floor((height - rowLength) / 2));
}

double PagedListMetrics::jumpFraction(double tapPosition, double indicatorLength, double indicatorSize)
{
    if (indicatorLength <= 0)
        return 0.0;
    const double along = std::clamp(tapPosition, 0.0, indicatorLength);
    return (along - indicatorSize / 2.0) / indicatorLength;
}

double PagedListMetrics::jumpTarget(double fraction, double contentLength, double viewLength)
{
    double target = fraction * contentLength - viewLength / 2;
    // Content 1000, view 200 and fraction 0.4 give 400 - 100 = 300, with 800 as the limit. The
    // lower bound comes last, so content shorter than the view gives 0, not a negative position.
    target = std::min(target, contentLength - viewLength);
    return std::max(target, 0.0);
}

int PagedListMetrics::snappedFirst(double tapPosition, double pitch, int itemCount, int visibleItems)
{
    // The negated test refuses a NaN pitch as well as 0, which dotPitch() returns when the dots do
    // not fit.
    if (itemCount <= 0 || !(pitch > 0) || !std::isfinite(tapPosition))
        return 0;
    const int tapped = std::clamp(static_cast<int>(std::floor(tapPosition / pitch)), 0, itemCount - 1);
    // With 10 items, pitch 20 and 4 visible, a tap at 130 hits item 6 and gives 6 - 2 = 4; a tap
    // at 195 hits item 9 and is held at 10 - 4 = 6.
    const int visible = std::clamp(visibleItems, 1, itemCount);
    // As the centring would place it (the tapped dot's item from the middle on), the item itself
    // in view whichever way the boundary rounds.
    return std::clamp(tapped - visible / 2, 0, itemCount - visible);
}

double PagedListMetrics::dotPitch(int itemCount, double available, double indicatorSize, double targetSize)
{
    if (itemCount <= 0 || itemCount * targetSize <= available)
        return targetSize;
    // Ten dots of target size 48 do not fit in 300, so each gets 30; with an indicator size above
    // 30 the result is 0.
    const double each = std::floor(available / itemCount);
    return each >= indicatorSize ? each : 0.0;
}
