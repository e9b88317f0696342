#include "TileBackground.h"

#include "BitmapNode.h"

#include <QDataStream>
#include <QQuickWindow>

TileBackground::TileBackground(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

template<class T> void TileBackground::change(T &slot, const T &value)
{
    if (slot == value)
        return;
    slot = value;
    emit drawingChanged();
    update();
}

void TileBackground::setLineColor(const QColor &color)
{
    change(m_drawing.line, color);
}

void TileBackground::setFillStart(const QColor &color)
{
    change(m_drawing.fillStart, color);
}

void TileBackground::setFillEnd(const QColor &color)
{
    change(m_drawing.fillEnd, color);
}

void TileBackground::setRadius(qreal radius)
{
    change(m_drawing.radius, radius);
}

void TileBackground::setUnit(qreal unit)
{
    change(m_drawing.unit, unit);
}

void TileBackground::setOutlineWidth(qreal width)
{
    change(m_drawing.outlineWidth, width);
}

TileDrawing TileBackground::drawing() const
{
    TileDrawing d = m_drawing;
    d.size = size();
    return d;
}

void TileBackground::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QSGNode *TileBackground::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<BitmapNode *>(old);
    const TileDrawing d = drawing();
    if (d.size.width() <= 0 || d.size.height() <= 0 || !window()) {
        delete node;
        return nullptr;
    }
    const qreal ratio = window()->effectiveDevicePixelRatio();
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    out << QByteArray("tile") << d.size << d.line << d.fillStart << d.fillEnd << d.radius << d.unit << d.outlineWidth
        << ratio;
    if (node && node->shows(key))
        return node;
    if (!node)
        node = new BitmapNode(window());
    if (!node->show(key, ratio, [&] { return TilePainter::render(d, ratio); })) {
        delete node;
        return nullptr;
    }
    return node;
}
