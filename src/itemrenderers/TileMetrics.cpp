/*
 * Computes tile colours, geometry, line texts and link decisions from the arguments alone; no
 * state is kept, so the functions can be called in any order. Some build on others: the text
 * colour follows from the luminance, the gradient's end from brightening, and the active link from
 * the test for openable types.
 */
#include "TileMetrics.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <limits>

#include "utils/HyperText.h"

TileMetrics::TileMetrics(QObject *parent)
    : QObject(parent)
{ }

// The masks ignore the bits above the low 24. Pure red, 0xFF0000, gives 76.245 and so 76.
uint TileMetrics::luminance(int rgb)
{
    const double r = (rgb >> 16) & 0xFF;
    const double g = (rgb >> 8) & 0xFF;
    const double b = rgb & 0xFF;
    return static_cast<uint>(0.299 * r + 0.587 * g + 0.114 * b);
}

int TileMetrics::textColor(int bgColor)
{
    return luminance(bgColor) > 128 ? BLACK : WHITE;
}

int TileMetrics::brighten(int rgb, int amount)
{
    // Clamped before the shift, so a channel cannot spill into its neighbour: 0xF01020 raised by
    // 60 becomes 0xFF4C5C. A negative amount stops at 0.
    auto channel = [&](int shift) { return std::clamp(((rgb >> shift) & 0xFF) + amount, 0, 255) << shift; };
    return channel(16) | channel(8) | channel(0);
}

int TileMetrics::gradientEnd(int bgColor, bool depth)
{
    return depth ? brighten(bgColor) : gradientStart(bgColor);
}

QRectF TileMetrics::backgroundRect(qreal width, qreal height)
{
    return QRectF(OUTLINE_WIDTH, OUTLINE_WIDTH, std::max<qreal>(0, width - 2 * OUTLINE_WIDTH),
        std::max<qreal>(0, height - 2 * OUTLINE_WIDTH));
}

int TileMetrics::roundness(int densityClass)
{
    return densityClass / 10;
}

QVariantMap TileMetrics::iconPlacement(
    const QString &position, qreal width, qreal height, qreal iconWidth, qreal iconHeight)
{
    // The icon's centre sits on the tile's edge, so half of it hangs over: a 20 x 20 icon on a 200
    // x 80 tile goes to x 190, y 30.
    if (position == QLatin1String("right"))
        return { { QStringLiteral("x"), width - iconWidth / 2 }, { QStringLiteral("y"), height / 2 - iconHeight / 2 },
            { QStringLiteral("rotation"), 30.0 }, { QStringLiteral("moved"), true } };
    if (position == QLatin1String("bottom"))
        return { { QStringLiteral("x"), width / 2 - iconWidth / 2 }, { QStringLiteral("y"), height - iconHeight / 2 },
            { QStringLiteral("rotation"), 0.0 }, { QStringLiteral("moved"), true } };
    // There is no x or y in this map, so a caller has to check moved before using them.
    return { { QStringLiteral("rotation"), 0.0 }, { QStringLiteral("moved"), false } };
}

bool TileMetrics::isOpenableLinkType(const QVariant &type)
{
    if (!type.isValid() || type.isNull())
        return false;
    const QString t = type.toString();
    return t == QLatin1String("file") || t == QLatin1String("linkfile") || t == QLatin1String("http");
}

int TileMetrics::activeLinkIndex(const QStringList &linkTypes)
{
    // Searched from the end: "file", "http", "note" gives 1.
    for (int i = linkTypes.size() - 1; i >= 0; --i) {
        if (isOpenableLinkType(linkTypes.at(i)))
            return i;
    }
    return -1;
}

QString TileMetrics::infoText(const QVariant &info)
{
    if (!info.isValid() || info.isNull())
        return QString();
    const QString text = info.toString();
    if (text.isEmpty())
        return QString();
    return QStringLiteral("Info: ") + text;
}

QString TileMetrics::linkText(const QString &label)
{
    return QStringLiteral("Link: ") + label;
}

QColor TileMetrics::color(int rgb)
{
    return QColor::fromRgb(static_cast<QRgb>(rgb | 0xFF000000u));
}

QLineF TileMetrics::gradientLine(qreal width, qreal height)
{
    const double angle = GRADIENT_ANGLE_DEGREES * M_PI / 180.0;
    const QPointF centre(width / 2, height / 2);
    // Half the line, so its full length is the width. On a 200 x 100 tile it runs from (50, -36.6)
    // to (150, 136.6), beyond the top and bottom edges.
    const QPointF half(width / 2 * std::cos(angle), width / 2 * std::sin(angle));
    return QLineF(centre - half, centre + half);
}

QVariantMap TileMetrics::internalLink(const QString &url)
{
    if (!url.contains(QLatin1String("Skarnel")) || !url.contains(QLatin1String("flex")))
        return { { QStringLiteral("kind"), QStringLiteral("external") } };
    const HyperText::UrlParameters parameters = HyperText::getUrlParameters(url);
    const auto start = parameters.value(QStringLiteral("start"));
    if (!start || start->isEmpty())
        return { { QStringLiteral("kind"), QStringLiteral("none") } };
    bool ok = false;
    const double number = start->trimmed().toDouble(&ok);
    int id = 0;
    // Casting a double that int cannot hold is undefined, so such numbers leave id at 0, as
    // infinities and NaN do. The bounds lie one beyond the int range because the fraction is
    // dropped afterwards; 12.7 gives 12.
    if (ok && std::isfinite(number) && number > std::numeric_limits<int>::min() - 1.0
        && number < std::numeric_limits<int>::max() + 1.0)
        id = static_cast<int>(std::trunc(number));
    return { { QStringLiteral("kind"), QStringLiteral("node") }, { QStringLiteral("id"), id } };
}

bool TileMetrics::isRecord(const QVariant &value, const QString &typeName)
{
    // A value that holds no QObject gives null and so false; inherits() compares class names up
    // through the base classes.
    const QObject *object = value.value<QObject *>();
    return object && object->inherits(typeName.toLatin1().constData());
}
