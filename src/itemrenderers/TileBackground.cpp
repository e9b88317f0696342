/*
 * Collects a tile's look in one TileDrawing, where only a value that differs schedules a new
 * frame. Key and picture both start from drawing(), which keeps them in step.
 */
#include "TileBackground.h"

#include <QDataStream>

TileBackground::TileBackground(QQuickItem *parent)
    : BitmapItem(parent)
{ }

void TileBackground::setLineColor(const QColor &color)
{
    changeDrawing(m_drawing.line, color);
}

void TileBackground::setFillStart(const QColor &color)
{
    changeDrawing(m_drawing.fillStart, color);
}

void TileBackground::setFillEnd(const QColor &color)
{
    changeDrawing(m_drawing.fillEnd, color);
}

void TileBackground::setRadius(qreal radius)
{
    changeDrawing(m_drawing.radius, radius);
}

void TileBackground::setUnit(qreal unit)
{
    changeDrawing(m_drawing.unit, unit);
}

void TileBackground::setOutlineWidth(qreal width)
{
    changeDrawing(m_drawing.outlineWidth, width);
}

TileDrawing TileBackground::drawing() const
{
    TileDrawing d = m_drawing;
    d.size = size();
    return d;
}

QByteArray TileBackground::bitmapKey(qreal devicePixelRatio) const
{
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    const TileDrawing d = drawing();
    // Each field that changes the picture has to be in the key, or tiles that look different would
    // share one bitmap. The ratio belongs here too, since it sets the number of pixels.
    out << QByteArray("tile") << d.size << d.line << d.fillStart << d.fillEnd << d.radius << d.unit << d.outlineWidth
        << devicePixelRatio;
    return key;
}

QImage TileBackground::paintBitmap(qreal devicePixelRatio) const
{
    return TilePainter::render(drawing(), devicePixelRatio);
}
