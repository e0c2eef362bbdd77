/*
 * Renders a strip at a requested size into one tall image and keeps the results for reuse. Get
 * first empties the cache if the strip's image or tile count has changed. It then returns the
 * matching size or renders a new one.
 */
#include "view/ScaledTileCache.h"

#include "view/TileStrip.h"

#include <QPainter>

ScaledTiles::ScaledTiles(const TileStrip& strip, int width, int height)
    : image(width, height * (strip.tileCount + 1), QImage::Format_RGB32), tileWidth(width),
      tileHeight(height), count(strip.tileCount) {
    if (image.isNull()) {
        count = 0;
        return;
    }
    {
        // The inner block ends the painter before the pixel pointer is taken. With 3 tiles 32
        // high, the marker starts at row 96.
        QPainter painter(&image);
        // Index tileCount is the first one beyond the strip: the marker.
        for (int i = 0; i <= count; ++i)
            strip.DrawTile(painter, 0, i * height, width, height, i);
    }
    pixels = reinterpret_cast<const quint32*>(image.constBits());
}

ScaledTiles ScaledTileCache::Get(const TileStrip& strip, int width, int height) {
    if (strip.tileCount == 0 || width < 1 || height < 1)
        return {};
    if (strip.tiles.cacheKey() != stripKey || strip.tileCount != stripCount) {
        sizes.clear();
        stripKey = strip.tiles.cacheKey();
        stripCount = strip.tileCount;
    }
    for (const ScaledTiles& tiles : sizes)
        if (tiles.Width() == width && tiles.Height() == height)
            return tiles;
    if (sizes.size() >= kMaxSizes)
        sizes.clear();
    sizes.emplace_back(strip, width, height);
    return sizes.back();
}
