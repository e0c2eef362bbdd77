#include "raster/ScaledTileCache.h"

#include <QPainter>

ScaledTiles::ScaledTiles(const TileRow& row, int width, int height)
    : image(width, height * (row.tileCount + 1), QImage::Format_RGB32), tileWidth(width),
      tileHeight(height), count(row.tileCount) {
    if (image.isNull()) {
        count = 0;
        return;
    }
    {
        QPainter painter(&image);
        // Index tileCount is the first one beyond the strip: the marker.
        for (int i = 0; i <= count; ++i)
            row.Draw(painter, 0, i * height, width, height, i);
    }
    pixels = reinterpret_cast<const quint32*>(image.constBits());
}

ScaledTiles ScaledTileCache::Get(const TileRow& row, int width, int height) {
    if (row.tileCount == 0 || width < 1 || height < 1)
        return {};
    if (row.tiles.cacheKey() != stripKey || row.tileCount != stripCount) {
        sizes.clear();
        stripKey = row.tiles.cacheKey();
        stripCount = row.tileCount;
    }
    for (const ScaledTiles& tiles : sizes)
        if (tiles.Width() == width && tiles.Height() == height)
            return tiles;
    if (sizes.size() >= kMaxSizes)
        sizes.clear();
    sizes.emplace_back(row, width, height);
    return sizes.back();
}
