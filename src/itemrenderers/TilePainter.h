#pragma once

#include <QColor>
#include <QImage>
#include <QSizeF>

class QPainter;

// What a tile's background looks like: the rounded rectangle of TileMetrics::backgroundRect (in
// layout units of `unit` logical pixels each), its corners of `radius`, outlined `outlineWidth`
// thick (the stroke centred on the rectangle's edge) in `line`, filled from `fillStart` to
// `fillEnd` along the 60-degree line of TileMetrics (the two are equal for a flat fill). Sizes in
// logical pixels.
struct TileDrawing
{
    QSizeF size;
    QColor line;
    QColor fillStart;
    QColor fillEnd;
    qreal radius = 0;
    qreal unit = 1;
    qreal outlineWidth = 0;

    bool operator==(const TileDrawing &o) const
    {
        return size == o.size && line == o.line && fillStart == o.fillStart && fillEnd == o.fillEnd
            && radius == o.radius && unit == o.unit && outlineWidth == o.outlineWidth;
    }
    bool operator!=(const TileDrawing &o) const { return !(*this == o); }
};

// Draws a tile's background with QPainter, antialiased: the drawing the tile caches as a bitmap.
class TilePainter
{
public:
    static void paint(QPainter *painter, const TileDrawing &drawing);
    // The drawing in an image of the size rounded up to whole device pixels; transparent around it.
    static QImage render(const TileDrawing &drawing, qreal devicePixelRatio);
};
