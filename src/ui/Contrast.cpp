/*
 * Measures how well text stands out from a fill and picks black or white accordingly. Luminance
 * feeds the ratio of two colours, lowestRatio() keeps the worst ratio along the fill, and
 * readableText() compares that worst case for both candidates. Alpha plays no part.
 */
#include "Contrast.h"

#include <algorithm>
#include <cmath>

namespace {

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

QColor mix(const QColor &from, const QColor &to, double t)
{
    auto at = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return QColor(at(from.red(), to.red()), at(from.green(), to.green()), at(from.blue(), to.blue()));
}

constexpr int GRADIENT_SAMPLES = 32;

} // namespace

Contrast::Contrast(QObject *parent)
    : QObject(parent)
{ }

double Contrast::relativeLuminance(const QColor &color)
{
    // The colour may be held in another model, such as HSL; the channels below must be RGB.
    const QColor c = color.toRgb();
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double Contrast::ratio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // Lighter over darker, so the order of the arguments does not matter.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double Contrast::lowestRatio(const QColor &text, const QColor &from, const QColor &to)
{
    double lowest = std::min(ratio(text, from), ratio(text, to));
    if (from.rgb() == to.rgb())
        return lowest;
    // Both ends are measured above, so only the 31 points between them remain.
    for (int i = 1; i < GRADIENT_SAMPLES; ++i)
        lowest = std::min(lowest, ratio(text, mix(from, to, double(i) / GRADIENT_SAMPLES)));
    return lowest;
}

QColor Contrast::readableText(const QColor &from, const QColor &to)
{
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    // A tie goes to black.
    return lowestRatio(black, from, to) >= lowestRatio(white, from, to) ? black : white;
}
