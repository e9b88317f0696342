/*
 * Turns an item's key into its scene-graph node: an empty key drops the node, an unchanged key
 * keeps it as it is, and a new key has it show another bitmap.
 */
#include "BitmapItem.h"

#include "BitmapNode.h"

#include <QQuickWindow>

BitmapItem::BitmapItem(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void BitmapItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QSGNode *BitmapItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<BitmapNode *>(old);
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1;
    const QByteArray key = window() && width() > 0 && height() > 0 ? bitmapKey(ratio) : QByteArray();
    if (key.isEmpty()) {
        // The scene graph does not delete the old node when null is returned, so it has to go
        // here.
        delete node;
        return nullptr;
    }
    if (node && node->shows(key))
        return node;
    if (!node)
        node = new BitmapNode(window());
    if (!node->show(key, ratio, [&] { return paintBitmap(ratio); })) {
        delete node;
        return nullptr;
    }
    return node;
}
