/*
 * Hands out one shared texture per window, drawing and device pixel ratio. The table keeps weak
 * references only, so the holders of the shared pointers decide how long a texture lives, and the
 * deleter run by the last of them clears the entry. The mutex guards the table alone: painting and
 * deleting happen outside it.
 */
#include "TileTextureCache.h"

#include <QHash>
#include <QMutex>
#include <QQuickWindow>
#include <QSGTexture>

namespace {

struct Key
{
    QQuickWindow *window;
    TileDrawing drawing;
    qreal devicePixelRatio;
    bool operator==(const Key &o) const
    {
        return window == o.window && drawing == o.drawing && devicePixelRatio == o.devicePixelRatio;
    }
};

size_t qHash(const Key &k, size_t seed = 0)
{
    return qHashMulti(seed, k.window, k.drawing, k.devicePixelRatio);
}

// Each window's render thread uses its own entries; the table itself is shared.
QMutex s_mutex;
QHash<Key, std::weak_ptr<QSGTexture>> s_textures;

} // namespace

std::shared_ptr<QSGTexture> TileTextureCache::texture(
    QQuickWindow *window, const TileDrawing &drawing, qreal devicePixelRatio)
{
    const Key key { window, drawing, devicePixelRatio };
    {
        QMutexLocker lock(&s_mutex);
        if (std::shared_ptr<QSGTexture> shared = s_textures.value(key).lock())
            return shared;
    }
    QSGTexture *made = window->createTextureFromImage(TilePainter::render(drawing, devicePixelRatio));
    if (!made)
        return {};
    made->setFiltering(QSGTexture::Linear);
    std::shared_ptr<QSGTexture> shared(made, [key](QSGTexture *texture) {
        {
            QMutexLocker lock(&s_mutex);
            const auto it = s_textures.constFind(key);
            // By now the key may belong to a newer texture, made after this one lost its last
            // holder; that entry has not expired and must stay.
            if (it != s_textures.constEnd() && it->expired())
                s_textures.erase(it);
        }
        delete texture;
    });
    QMutexLocker lock(&s_mutex);
    // Replaces an expired entry whose deleter has not run yet.
    s_textures.insert(key, shared);
    return shared;
}

int TileTextureCache::size()
{
    QMutexLocker lock(&s_mutex);
    int alive = 0;
    for (const auto &t : std::as_const(s_textures))
        alive += t.expired() ? 0 : 1;
    return alive;
}
