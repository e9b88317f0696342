/*
 * Hands out window textures through weak table entries, so the shared pointers held outside decide
 * how long each texture lives. A miss paints and uploads without the lock, and the deleter of the
 * last pointer takes the entry out again.
 */
#include "BitmapCache.h"

#include <QHash>
#include <QMutex>
#include <QQuickWindow>
#include <QSGTexture>

namespace {

using Key = std::pair<QQuickWindow *, QByteArray>;

// Each window's render thread uses its own entries; the table itself is shared.
QMutex s_mutex;
QHash<Key, std::weak_ptr<QSGTexture>> s_textures;

} // namespace

std::shared_ptr<QSGTexture> BitmapCache::texture(
    QQuickWindow *window, const QByteArray &name, const std::function<QImage()> &paint)
{
    const Key key(window, name);
    {
        QMutexLocker lock(&s_mutex);
        if (std::shared_ptr<QSGTexture> shared = s_textures.value(key).lock())
            return shared;
    }
    const QImage image = paint();
    QSGTexture *made = image.isNull() ? nullptr : window->createTextureFromImage(image);
    if (!made)
        return {};
    made->setFiltering(QSGTexture::Linear);
    std::shared_ptr<QSGTexture> shared(made, [key](QSGTexture *texture) {
        {
            QMutexLocker lock(&s_mutex);
            const auto it = s_textures.constFind(key);
            // Between the last release and this lock, a new texture may have been inserted under
            // the same key. Its entry has not expired and must stay.
            if (it != s_textures.constEnd() && it->expired())
                s_textures.erase(it);
        }
        delete texture;
    });
    QMutexLocker lock(&s_mutex);
    s_textures.insert(key, shared);
    return shared;
}

int BitmapCache::size()
{
    QMutexLocker lock(&s_mutex);
    int alive = 0;
    for (const auto &t : std::as_const(s_textures))
        alive += t.expired() ? 0 : 1;
    return alive;
}
