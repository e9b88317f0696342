#pragma once

#include <QByteArray>
#include <QSGNode>

#include <functional>
#include <memory>

class QImage;
class QQuickWindow;
class QSGImageNode;
class QSGTexture;

// The scene-graph node of an item drawn as a shared bitmap (BitmapCache): shows the texture of a
// key at the size of its pixels, and holds it while it shows it.
class BitmapNode : public QSGNode
{
public:
    explicit BitmapNode(QQuickWindow *window);
    ~BitmapNode() override;

    // Shows the bitmap of key, painted by paint() when no item holds it yet. False (and nothing
    // shown) when there is no bitmap to show.
    bool show(const QByteArray &key, qreal devicePixelRatio, const std::function<QImage()> &paint);
    bool shows(const QByteArray &key) const { return m_texture && m_key == key; }

private:
    QQuickWindow *m_window;
    QSGImageNode *m_image;
    std::shared_ptr<QSGTexture> m_texture;
    QByteArray m_key;
};
