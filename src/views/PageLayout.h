#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "preferences/PathElement.h"

// A page's path split into breadcrumb entries and title.
struct PagePath
{
    QList<int> ids; // every identifier of pathids, the page's own last
    QList<PathElement> breadcrumb; // every entry but the last, top of the tree first
    QString title; // " " + the last label
};

// Where a process page without columns sends the user instead.
struct PageFallback
{
    enum Kind { ShowParent, ShowStartNode, Stop };
    Kind kind = Stop;
    int id = 0;
    int index = 0;
    QString message; // why the page stops, for Stop
};

// The page view's rules that carry numbers or text: how many process columns fit and how wide
// they are, the breadcrumb and title from a page's path, and the fallback for a process page that
// has no columns. PageView.qml and PageViewController use these very functions.
class PageLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr const char *SEPARATOR = "|";

    explicit PageLayout(QObject *parent = nullptr);

    // The list's width over "minimumDisplayWidth", rounded down and at least 1. A missing style,
    // or a width of 0 or less, gives 1.
    Q_INVOKABLE static int columnCount(qreal listWidth, const QVariant &minimumDisplayWidth);
    // The columns and the gaps between them fill the list's width, fraction dropped.
    Q_INVOKABLE static int columnWidth(qreal listWidth, const QVariant &minimumDisplayWidth, qreal gap);

    // Tiles of a main page: as many columns of at least minimumTileWidth as fit, and never fewer
    // than minimumColumns.
    Q_INVOKABLE static int tileColumns(qreal width, qreal minimumTileWidth, int minimumColumns);

    // Splits pathids at "|" and the plain text of path (reduced as a whole, then split) at "|";
    // entry i of one belongs to entry i of the other. A missing label reads as "". An identifier
    // that is no number reads as 0.
    static PagePath parsePath(const QString &pathids, const QString &path);

    // The page to show instead of a process page without columns: the parent (the second-to-last
    // identifier of the path) at the page node's index, else the start node. A target that is the
    // page itself or was already left the same way would loop: Stop.
    static PageFallback fallbackFor(
        const QList<int> &pathIds, int pageId, int pageIndex, int startNode, const QSet<int> &leftBefore);

    static QString noContentMessage();
};
