/*
 * Turns a tile strip into ready-to-copy pixels at a requested size and remembers the results by
 * size. ScaledTileCache::Get first drops everything if the strip has changed, then looks for the
 * size, and builds a ScaledTiles on a miss. Building draws the tiles stacked in a temporary image,
 * finds the lines that repeat in every slot, and copies the rest side by side into the final
 * image.
 */
#include "raster/ScaledTileCache.h"

#include <QPainter>

#include <cstring>
#include <vector>

namespace {

// Every tile of row and the marker drawn at width x height, one below the
// other.
QImage DrawnTiles(const TileRow& row, int width, int height) {
    QImage drawn(width, height * (row.tileCount + 1), QImage::Format_RGB32);
    if (drawn.isNull())
        return drawn;
    QPainter painter(&drawn);
    // Index tileCount is the first one beyond the strip: the marker.
    for (int i = 0; i <= row.tileCount; ++i)
        row.Draw(painter, 0, i * height, width, height, i);
    return drawn;
}

// Line v of tile slot in drawn.
const quint32* DrawnLine(const QImage& drawn, int height, int slot, int v) {
    return reinterpret_cast<const quint32*>(drawn.constScanLine(slot * height + v));
}

// Whether line v repeats line v - 1 in every slot of drawn.
bool RepeatsLineAbove(const QImage& drawn, int width, int height, int slotCount, int v) {
    // One offset per line serves all slots, so a single differing tile, or the marker, is enough
    // to keep the line.
    for (int slot = 0; slot < slotCount; ++slot)
        if (std::memcmp(DrawnLine(drawn, height, slot, v), DrawnLine(drawn, height, slot, v - 1),
                        std::size_t(width) * sizeof(quint32)) != 0)
            return false;
    return true;
}

} // namespace

ScaledTiles::ScaledTiles(const TileRow& row, int width, int height)
    : tileWidth(width), tileHeight(height), count(row.tileCount) {
    const QImage drawn = DrawnTiles(row, width, height);
    // A zero count makes IsEmpty true; pixels and lineOffsets stay unset.
    if (drawn.isNull()) {
        count = 0;
        return;
    }
    const int slotCount = count + 1;
    std::vector<int> kept; // the drawn line each stored line holds
    std::vector<int> stored(static_cast<std::size_t>(height));
    for (int v = 0; v < height; ++v) {
        if (v == 0 || !RepeatsLineAbove(drawn, width, height, slotCount, v))
            kept.push_back(v);
        stored[std::size_t(v)] = int(kept.size()) - 1;
    }
    image = QImage(width * slotCount, int(kept.size()), QImage::Format_RGB32);
    if (image.isNull()) {
        count = 0;
        return;
    }
    for (int line = 0; line < int(kept.size()); ++line) {
        auto* out = reinterpret_cast<quint32*>(image.scanLine(line));
        for (int slot = 0; slot < slotCount; ++slot)
            std::memcpy(out + qsizetype(slot) * width,
                        DrawnLine(drawn, height, slot, kept[std::size_t(line)]),
                        std::size_t(width) * sizeof(quint32));
    }
    // Offsets count pixels, not bytes, because Tile's pointer is a quint32 pointer.
    const qsizetype stride = image.bytesPerLine() / qsizetype(sizeof(quint32));
    lineOffsets.reserve(height);
    for (int v = 0; v < height; ++v)
        lineOffsets.append(qsizetype(stored[std::size_t(v)]) * stride);
    // constBits does not detach, so the pointer stays valid in copies, which share the image's
    // data.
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
    // Results handed out earlier survive this, since each copy holds its own reference to the
    // pixels.
    if (sizes.size() >= kMaxSizes)
        sizes.clear();
    sizes.emplace_back(row, width, height);
    return sizes.back();
}
