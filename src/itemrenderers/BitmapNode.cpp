/*
 * Wraps one image node and keeps the shared texture alive while the image node points at it.
 */
#include "BitmapNode.h"

#include "BitmapCache.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

BitmapNode::BitmapNode(QQuickWindow *window)
    : m_window(window)
    , m_image(window->createImageNode())
{
    // The shared pointer owns the texture; an owning image node would delete it too.
    m_image->setOwnsTexture(false);
    m_image->setFiltering(QSGTexture::Linear);
    appendChildNode(m_image);
}

BitmapNode::~BitmapNode()
{
    removeChildNode(m_image);
    delete m_image;
}

bool BitmapNode::show(const QByteArray &key, qreal devicePixelRatio, const std::function<QImage()> &paint)
{
    std::shared_ptr<QSGTexture> texture = BitmapCache::texture(m_window, key, paint);
    if (!texture)
        return false;
    if (texture != m_texture) {
        // Switched before m_texture lets go of the old texture, which that release may delete.
        m_image->setTexture(texture.get());
        m_texture = std::move(texture);
    }
    const QSize pixels = m_texture->textureSize();
    m_image->setRect(QRectF(0, 0, pixels.width() / devicePixelRatio, pixels.height() / devicePixelRatio));
    m_image->setSourceRect(QRectF(QPointF(0, 0), pixels));
    m_key = key;
    return true;
}
