#pragma once

#include <QByteArray>
#include <QImage>
#include <QQuickItem>

// An item drawn as a bitmap painted once and shown until what it draws changes, shared with every
// item of the window whose key is the same (BitmapCache). Subclasses say what identifies their
// drawing and paint it.
class BitmapItem : public QQuickItem
{
    Q_OBJECT

public:
    explicit BitmapItem(QQuickItem *parent = nullptr);

signals:
    void drawingChanged();

protected:
    // Sets one thing the drawing depends on; a change is told and drawn at the next frame.
    template<class T> void changeDrawing(T &slot, const T &value)
    {
        if (slot == value)
            return;
        slot = value;
        emit drawingChanged();
        update();
    }

    // What the bitmap shows, at a device pixel ratio; items of equal keys share one bitmap. An
    // empty key: nothing to draw.
    virtual QByteArray bitmapKey(qreal devicePixelRatio) const = 0;
    // The bitmap, the item's size rounded up to whole device pixels.
    virtual QImage paintBitmap(qreal devicePixelRatio) const = 0;

    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
};
