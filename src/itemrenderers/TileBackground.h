#pragma once

#include <QColor>
#include <QtQml/qqmlregistration.h>

#include "BitmapItem.h"
#include "TilePainter.h"

// The background of a node tile: its outlined, rounded, flat or gradient-filled rectangle
// (TilePainter), drawn once into a bitmap that the scene graph shows until the tile's size or
// colours change, shared by every tile of the window that looks the same. No layer and no
// multisampling: the bitmap is painted antialiased.
class TileBackground : public BitmapItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor NOTIFY drawingChanged)
    Q_PROPERTY(QColor fillStart READ fillStart WRITE setFillStart NOTIFY drawingChanged)
    Q_PROPERTY(QColor fillEnd READ fillEnd WRITE setFillEnd NOTIFY drawingChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY drawingChanged)
    Q_PROPERTY(qreal unit READ unit WRITE setUnit NOTIFY drawingChanged)
    Q_PROPERTY(qreal outlineWidth READ outlineWidth WRITE setOutlineWidth NOTIFY drawingChanged)

public:
    explicit TileBackground(QQuickItem *parent = nullptr);

    QColor lineColor() const { return m_drawing.line; }
    void setLineColor(const QColor &color);
    QColor fillStart() const { return m_drawing.fillStart; }
    void setFillStart(const QColor &color);
    QColor fillEnd() const { return m_drawing.fillEnd; }
    void setFillEnd(const QColor &color);
    qreal radius() const { return m_drawing.radius; }
    void setRadius(qreal radius);
    // Logical pixels per layout unit, in which the outline's inset is given.
    qreal unit() const { return m_drawing.unit; }
    void setUnit(qreal unit);
    qreal outlineWidth() const { return m_drawing.outlineWidth; }
    void setOutlineWidth(qreal width);

    // What the next frame draws (the size is the item's).
    TileDrawing drawing() const;

protected:
    QByteArray bitmapKey(qreal devicePixelRatio) const override;
    QImage paintBitmap(qreal devicePixelRatio) const override;

private:
    TileDrawing m_drawing;
};
