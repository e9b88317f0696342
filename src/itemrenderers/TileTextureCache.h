#pragma once

#include "TilePainter.h"

#include <memory>

class QQuickWindow;
class QSGTexture;

// The bitmaps of tile backgrounds, one per window and drawing: tiles that look alike (the equal
// headlines of a process page, the tiles of one style on a main page) share one texture. A
// texture lives while a scene-graph node holds it and is painted once. Render thread only (from
// updatePaintNode), where textures are made and destroyed.
class TileTextureCache
{
public:
    static std::shared_ptr<QSGTexture> texture(
        QQuickWindow *window, const TileDrawing &drawing, qreal devicePixelRatio);
    // Textures alive now, over all windows.
    static int size();
};
