#pragma once

#include <QColor>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "BitmapItem.h"

// A vector drawing given as SVG elements in view-box coordinates (`svg`, e.g. a <path> with its
// fill), scaled to the item with its aspect kept and centred. Painted antialiased with QPainter
// into a bitmap that is shown until the drawing or the size changes and shared with every item of
// the window that draws the same: no layer, no multisampling, no triangulated shape.
class VectorDrawing : public BitmapItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString svg READ svg WRITE setSvg NOTIFY drawingChanged)
    Q_PROPERTY(qreal viewBoxWidth READ viewBoxWidth WRITE setViewBoxWidth NOTIFY drawingChanged)
    Q_PROPERTY(qreal viewBoxHeight READ viewBoxHeight WRITE setViewBoxHeight NOTIFY drawingChanged)

public:
    explicit VectorDrawing(QQuickItem *parent = nullptr);

    QString svg() const { return m_svg; }
    void setSvg(const QString &svg);
    qreal viewBoxWidth() const { return m_viewBoxWidth; }
    void setViewBoxWidth(qreal width);
    qreal viewBoxHeight() const { return m_viewBoxHeight; }
    void setViewBoxHeight(qreal height);

    // SVG paint attributes for a colour, its opacity apart as SVG wants it: fill="#rrggbb"
    // fill-opacity="a", and the same for a stroke of a width.
    Q_INVOKABLE static QString fill(const QColor &color);
    Q_INVOKABLE static QString stroke(const QColor &color, qreal width);

    // The whole SVG document of the drawing.
    QByteArray document() const;
    // The drawing at a size in logical pixels, in an image of whole device pixels.
    QImage render(QSizeF size, qreal devicePixelRatio) const;

protected:
    QByteArray bitmapKey(qreal devicePixelRatio) const override;
    QImage paintBitmap(qreal devicePixelRatio) const override;

private:
    QString m_svg;
    qreal m_viewBoxWidth = 1;
    qreal m_viewBoxHeight = 1;
};
