#pragma once

#include <QByteArray>
#include <QImage>

#include <functional>
#include <memory>

class QQuickWindow;
class QSGTexture;

// Bitmaps that items paint once and show until they change: one texture per window and key, shared
// by every item of the window that asks for the same key (the equal headlines of a process page,
// the tiles of one style, the icons of one kind), painted only when no item holds it yet. A texture
// lives while a scene-graph node holds it. Render thread only (from updatePaintNode), where
// textures are made and destroyed.
class BitmapCache
{
public:
    // The texture for key, painted by paint() if no item holds one; null if paint() gives none.
    static std::shared_ptr<QSGTexture> texture(
        QQuickWindow *window, const QByteArray &key, const std::function<QImage()> &paint);
    // Textures alive now, over all windows.
    static int size();
};
