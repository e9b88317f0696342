/*
 * Wraps the SVG elements in a document of their own and paints it with QSvgRenderer into a
 * transparent image. The setters pass their changes to changeDrawing() of the base class.
 * bitmapKey() names what the picture depends on, and paintBitmap() renders it at the item's
 * current size.
 */
#include "VectorDrawing.h"

#include <QDataStream>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

VectorDrawing::VectorDrawing(QQuickItem *parent)
    : BitmapItem(parent)
{ }

void VectorDrawing::setSvg(const QString &svg)
{
    changeDrawing(m_svg, svg);
}

void VectorDrawing::setViewBoxWidth(qreal width)
{
    changeDrawing(m_viewBoxWidth, width);
}

void VectorDrawing::setViewBoxHeight(qreal height)
{
    changeDrawing(m_viewBoxHeight, height);
}

QString VectorDrawing::fill(const QColor &color)
{
    // The hex name drops the alpha, so it follows as a number of three digits: alpha 128 of 255
    // gives 0.502.
    return QStringLiteral("fill=\"%1\" fill-opacity=\"%2\"")
        .arg(color.name(QColor::HexRgb))
        .arg(color.alphaF(), 0, 'g', 3);
}

QString VectorDrawing::stroke(const QColor &color, qreal width)
{
    return QStringLiteral("stroke=\"%1\" stroke-opacity=\"%2\" stroke-width=\"%3\"")
        .arg(color.name(QColor::HexRgb))
        .arg(color.alphaF(), 0, 'g', 3)
        .arg(width);
}

QByteArray VectorDrawing::document() const
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + QByteArray::number(m_viewBoxWidth) + ' '
        + QByteArray::number(m_viewBoxHeight) + "\">" + m_svg.toUtf8() + "</svg>";
}

QImage VectorDrawing::render(QSizeF size, qreal devicePixelRatio) const
{
    // Rounded up so that a partly covered device pixel is kept: a width of 10.5 at ratio 1.5 is
    // 15.75, hence 16 pixels.
    const QSize pixels(
        int(std::ceil(size.width() * devicePixelRatio)), int(std::ceil(size.height() * devicePixelRatio)));
    // At least one pixel, since an empty size would give a null image that no painter can draw on.
    QImage image(pixels.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    // Lets the painter below work in logical pixels, which is why it is given size and not pixels.
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(document());
    if (!renderer.isValid())
        return image;
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
    return image;
}

QByteArray VectorDrawing::bitmapKey(qreal devicePixelRatio) const
{
    if (m_svg.isEmpty())
        return {};
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    out << QByteArray("svg") << document() << size() << devicePixelRatio;
    return key;
}

QImage VectorDrawing::paintBitmap(qreal devicePixelRatio) const
{
    return render(size(), devicePixelRatio);
}
