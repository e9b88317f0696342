/*
 * Looks up a style by its id and derives the fill and a readable text colour from it. The getters
 * compute afresh from m_style, which refresh() fetches; without a style the colours are 0 and
 * depth is off.
 */
#include "TileStyle.h"

#include "TileMetrics.h"
#include "ui/Contrast.h"

#include "services/valueObjects/Elementstyle.h"

TileStyle::TileStyle(QObject *parent)
    : QObject(parent)
{ }

TileStyle::~TileStyle() = default;

void TileStyle::setStyleId(int id)
{
    // While no style is held, setting the same id again repeats the lookup, so a style missing at
    // first can still be found.
    if (id == m_styleId && m_style)
        return;
    const bool changed = id != m_styleId;
    m_styleId = id;
    // Sent before the lookup, so its slots still see the former style; styleChanged follows with
    // the new one.
    if (changed)
        emit styleIdChanged();
    refresh();
}

void TileStyle::refresh()
{
    m_style = Elementstyle::getStyle(m_styleId);
    emit styleChanged();
}

int TileStyle::bgColor() const
{
    return m_style ? m_style->bgColor() & 0xFFFFFF : 0;
}

int TileStyle::lineColor() const
{
    return m_style ? m_style->lineColor() & 0xFFFFFF : 0;
}

bool TileStyle::depth() const
{
    return m_style && m_style->depth();
}

int TileStyle::fillStart() const
{
    return TileMetrics::gradientStart(bgColor());
}

int TileStyle::fillEnd() const
{
    return TileMetrics::gradientEnd(bgColor(), depth());
}

double TileStyle::textContrast() const
{
    const QColor from = TileMetrics::color(fillStart());
    const QColor to = TileMetrics::color(fillEnd());
    return Contrast::lowestRatio(Contrast::readableText(from, to), from, to);
}

bool TileStyle::textNeedsPlate() const
{
    return valid() && textContrast() < Contrast::AA_TEXT;
}

QColor TileStyle::textColor() const
{
    // On a plate of the style's own colour, the text is measured against that colour alone.
    if (textNeedsPlate()) {
        // The plate hides the gradient, so its brighter end no longer limits the choice.
        const QColor plate = TileMetrics::color(bgColor());
        return Contrast::readableText(plate, plate);
    }
    return Contrast::readableText(TileMetrics::color(fillStart()), TileMetrics::color(fillEnd()));
}
