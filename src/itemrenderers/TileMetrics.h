#pragma once

#include <QColor>
#include <QLineF>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The numbers of a node tile and of the process column lines: text colour by luminance, the fill's
// gradient ends, the background rectangle, the corner roundness, where the "has children" icon
// goes, which link a column opens and the texts of its info and link lines. The renderers call
// these very functions from QML (singleton TileMetrics), the unit tests call them directly.
class TileMetrics : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr int BRIGHTEN_AMOUNT = 60;
    static constexpr int OUTLINE_WIDTH = 2;
    static constexpr int BLACK = 0x000000;
    static constexpr int WHITE = 0xFFFFFF;
    // The fill's gradient runs at 60 degrees across the tile.
    static constexpr double GRADIENT_ANGLE_DEGREES = 60.0;

    explicit TileMetrics(QObject *parent = nullptr);

    // 0.299 R + 0.587 G + 0.114 B in double precision, left to right, truncated.
    Q_INVOKABLE static uint luminance(int rgb);
    // Black on light backgrounds (luminance above 128), white otherwise.
    Q_INVOKABLE static int textColor(int bgColor);
    // Each of red, green and blue raised by amount and capped at 255.
    Q_INVOKABLE static int brighten(int rgb, int amount = BRIGHTEN_AMOUNT);
    // The two ends of the fill: bgColor, and bgColor brightened by 60 when depth is set.
    Q_INVOKABLE static int gradientStart(int bgColor) { return bgColor & 0xFFFFFF; }
    Q_INVOKABLE static int gradientEnd(int bgColor, bool depth);
    // The rounded rectangle inside the outline: 2 pixels in from every edge, never negative.
    Q_INVOKABLE static QRectF backgroundRect(qreal width, qreal height);
    // Corner ellipse size: the density class divided by 10, fraction dropped (24 at 240).
    Q_INVOKABLE static int roundness(int densityClass);
    // Where the "has children" icon stands on a tile of width x height: a map with x, y,
    // rotation and moved (false for a position other than "right" or "bottom": sized, not moved).
    Q_INVOKABLE static QVariantMap iconPlacement(
        const QString &position, qreal width, qreal height, qreal iconWidth, qreal iconHeight);
    // "file", "linkfile" and "http" links have an action; any other type (or none) has not.
    Q_INVOKABLE static bool isOpenableLinkType(const QVariant &type);
    // Index of the link a column's link line opens: the last openable one; -1 when there is none.
    Q_INVOKABLE static int activeLinkIndex(const QStringList &linkTypes);
    // "Info: " + the raw info text; empty (line hidden) when the info is absent or empty.
    Q_INVOKABLE static QString infoText(const QVariant &info);
    // "Link: " + the active link's label.
    Q_INVOKABLE static QString linkText(const QString &label);
    // The line along which the fill's gradient runs over a tile of width x height: through the
    // centre at 60 degrees, as long as the tile is wide.
    static QLineF gradientLine(qreal width, qreal height);
    Q_INVOKABLE static QPointF gradientStartPoint(qreal width, qreal height)
    {
        return gradientLine(width, height).p1();
    }
    Q_INVOKABLE static QPointF gradientEndPoint(qreal width, qreal height) { return gradientLine(width, height).p2(); }
    // The internal-link rule. A URL that contains both "Skarnel" and "flex" (case respected) leads
    // into the server's own web client: {kind: "node", id} when its "start" parameter has a
    // value (a value that is no number gives 0, the start node), {kind: "none"} without one. Any
    // other URL gives {kind: "external"}.
    Q_INVOKABLE static QVariantMap internalLink(const QString &url);
    // Whether value holds a record of the named type (or of a type derived from it).
    Q_INVOKABLE static bool isRecord(const QVariant &value, const QString &typeName);
    // 0xRRGGBB as an opaque colour.
    Q_INVOKABLE static QColor color(int rgb);
};
