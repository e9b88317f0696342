#include "TileBackground.h"

#include "TileTextureCache.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

#include <cmath>
#include <memory>

namespace {

// Holds the shared bitmap for as long as the scene graph shows it.
class TileNode : public QSGNode
{
public:
    explicit TileNode(QSGImageNode *image)
        : m_image(image)
    {
        m_image->setOwnsTexture(false);
        m_image->setFiltering(QSGTexture::Linear);
        appendChildNode(m_image);
    }
    ~TileNode() override
    {
        removeChildNode(m_image);
        delete m_image;
    }

    void show(std::shared_ptr<QSGTexture> texture, const TileDrawing &drawing, qreal ratio)
    {
        if (texture != m_texture) {
            m_image->setTexture(texture.get());
            m_texture = std::move(texture);
        }
        const QSize pixels = m_texture->textureSize();
        m_image->setRect(QRectF(0, 0, pixels.width() / ratio, pixels.height() / ratio));
        m_image->setSourceRect(QRectF(QPointF(0, 0), pixels));
        m_drawing = drawing;
        m_ratio = ratio;
    }
    bool shows(const TileDrawing &drawing, qreal ratio) const
    {
        return m_texture && m_drawing == drawing && m_ratio == ratio;
    }

private:
    QSGImageNode *m_image;
    std::shared_ptr<QSGTexture> m_texture;
    TileDrawing m_drawing;
    qreal m_ratio = 0;
};

} // namespace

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
    auto *node = static_cast<TileNode *>(old);
    const TileDrawing d = drawing();
    if (d.size.width() <= 0 || d.size.height() <= 0 || !window()) {
        delete node;
        return nullptr;
    }
    const qreal ratio = window()->effectiveDevicePixelRatio();
    if (node && node->shows(d, ratio))
        return node;
    std::shared_ptr<QSGTexture> texture = TileTextureCache::texture(window(), d, ratio);
    if (!texture) {
        delete node;
        return nullptr;
    }
    if (!node)
        node = new TileNode(window()->createImageNode());
    node->show(std::move(texture), d, ratio);
    return node;
}
