/*
 * Paints a tile's rounded rectangle with a given painter, or through render() into a new image.
 * The image carries the device pixel ratio, so paint() works in logical pixels in both cases.
 */
#include "TilePainter.h"

#include "TileMetrics.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

void TilePainter::paint(QPainter *painter, const TileDrawing &d)
{
    const qreal unit = d.unit > 0 ? d.unit : 1;
    // The inset is fixed in layout units, hence the division and the scaling back. A width of 200
    // at unit 2 is 100 units, less 2 on each side is 96, so the box starts at 4 and is 192 wide.
    const QRectF r = TileMetrics::backgroundRect(d.size.width() / unit, d.size.height() / unit);
    const QRectF box(r.x() * unit, r.y() * unit, r.width() * unit, r.height() * unit);
    // Corners may not overlap: a box 40 high turns a radius of 30 into 20.
    const qreal radius = std::min({ d.radius, box.width() / 2, box.height() / 2 });
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (d.fillStart == d.fillEnd) {
        painter->setBrush(d.fillStart);
    } else {
        const QLineF along = TileMetrics::gradientLine(d.size.width(), d.size.height());
        QLinearGradient gradient(along.p1(), along.p2());
        gradient.setColorAt(0, d.fillStart);
        gradient.setColorAt(1, d.fillEnd);
        painter->setBrush(gradient);
    }
    if (d.outlineWidth > 0) {
        QPen pen(d.line, d.outlineWidth);
        pen.setJoinStyle(Qt::RoundJoin);
        painter->setPen(pen);
    } else {
        painter->setPen(Qt::NoPen);
    }
    painter->drawPath(path);
    painter->restore();
}

QImage TilePainter::render(const TileDrawing &drawing, qreal devicePixelRatio)
{
    const QSize pixels(int(std::ceil(drawing.size.width() * devicePixelRatio)),
        int(std::ceil(drawing.size.height() * devicePixelRatio)));
    // At least one pixel each way, as QPainter cannot paint on an empty image.
    QImage image(pixels.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(&painter, drawing);
    return image;
}
