/*
 * Works out column counts and widths, splits a page's path, and picks where a page without columns
 * leads. No state is kept, so each result depends on the arguments and calls need no order.
 * columnCount is the base that columnWidth divides by and tileColumns raises to a floor.
 * PageViewController passes parsePath's ids on to fallbackFor.
 */
#include "PageLayout.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

#include "utils/HyperText.h"

PageLayout::PageLayout(QObject *parent)
    : QObject(parent)
{ }

int PageLayout::columnCount(qreal listWidth, const QVariant &minimumDisplayWidth)
{
    bool ok = false;
    const double minimum = minimumDisplayWidth.toDouble(&ok);
    if (!ok || !std::isfinite(minimum) || minimum <= 0 || !std::isfinite(listWidth) || listWidth <= 0)
        return 1;
    const double count = std::floor(listWidth / minimum);
    if (count < 1)
        return 1;
    // A tiny minimum must not overflow the count.
    return count > 10000 ? 10000 : static_cast<int>(count);
}

int PageLayout::columnWidth(qreal listWidth, const QVariant &minimumDisplayWidth, qreal gap)
{
    if (!std::isfinite(listWidth) || listWidth <= 0)
        return 0;
    const int count = columnCount(listWidth, minimumDisplayWidth);
    // The count ignores the gaps, so a column can come out narrower than the minimum: 900 wide,
    // minimum 300, gap 10 gives 3 columns of 293.
    const double width = std::trunc((listWidth - gap * (count - 1)) / count);
    return width > 0 ? static_cast<int>(width) : 0;
}

int PageLayout::tileColumns(qreal width, qreal minimumTileWidth, int minimumColumns)
{
    return std::max(minimumColumns, columnCount(width, minimumTileWidth));
}

PagePath PageLayout::parsePath(const QString &pathids, const QString &path)
{
    PagePath result;
    const QStringList idTexts = pathids.split(QLatin1String(SEPARATOR));
    const QStringList labels = HyperText::stripHTML(path).split(QLatin1String(SEPARATOR));
    for (const QString &text : idTexts)
        result.ids << text.trimmed().toInt();
    // split returns at least one entry, so last is never negative; empty pathids give the single
    // id 0 and no breadcrumb.
    const int last = idTexts.size() - 1;
    for (int i = 0; i < last; ++i)
        result.breadcrumb << PathElement(result.ids.at(i), labels.value(i));
    result.title = QLatin1Char(' ') + labels.value(last);
    return result;
}

PageFallback PageLayout::fallbackFor(
    const QList<int> &pathIds, int pageId, int pageIndex, int startNode, const QSet<int> &leftBefore)
{
    PageFallback fallback;
    if (pathIds.size() >= 2) {
        fallback.kind = PageFallback::ShowParent;
        fallback.id = pathIds.at(pathIds.size() - 2);
        fallback.index = pageIndex;
    } else {
        fallback.kind = PageFallback::ShowStartNode;
        fallback.id = startNode;
        fallback.index = 0;
    }
    // Checked after either choice: for path 1, 5, 9 with 5 already left, the result is Stop,
    // without trying the start node.
    if (fallback.id == pageId || leftBefore.contains(fallback.id)) {
        fallback.kind = PageFallback::Stop;
        fallback.message = noContentMessage();
    }
    return fallback;
}

QString PageLayout::noContentMessage()
{
    //% "This page has no content to show."
    return qtTrId("PAGE_NO_CONTENT");
}
