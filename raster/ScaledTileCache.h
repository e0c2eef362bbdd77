#pragma once

#include "raster/TileRow.h"

#include <QImage>
#include <QList>

#include <vector>

// One strip's tiles drawn at one size exactly as TileRow::Draw draws them, in 32-bit 0xffRRGGBB
// pixels (the layout of RGB32 and of opaque ARGB32 pixels); the slot after the last tile holds the
// marker for indices beyond the strip. The tiles lie side by side as in the strip, so that the
// same line of all of them is one run of memory: painting a line of the map reads that run
// instead of one line from each tile's block, blocks whose lines would all share a few cache sets
// at sizes of a multiple of 4 KiB. A line that repeats the one above in every tile (each line an
// enlargement repeats) is kept once. Copies share the pixels.
class ScaledTiles {
public:
    // No tiles: IsEmpty is true and Tile is never to be called.
    ScaledTiles() = default;
    // Draws every tile of row and the marker at width x height (both >= 1).
    ScaledTiles(const TileRow& row, int width, int height);

    bool IsEmpty() const { return count == 0; }
    int Width() const { return tileWidth; }
    int Height() const { return tileHeight; }

    // The first pixel of tile index's line 0, or of the marker's when index
    // lies outside the strip; line v's pixels start LineOffset(v) after it.
    const quint32* Tile(int index) const {
        const int slot = index >= 0 && index < count ? index : count;
        return pixels + qsizetype(slot) * tileWidth;
    }
    // Where line v (0 <= v < Height()) of every tile starts, from its line 0.
    qsizetype LineOffset(int v) const { return lineOffsets[v]; }

private:
    QImage image;
    const quint32* pixels = nullptr;
    // One per line; lines that repeat the one above share its pixels.
    QList<qsizetype> lineOffsets;
    int tileWidth = 0;
    int tileHeight = 0;
    int count = 0;
};

// The sizes of one strip's tiles that painting asked for, each made on
// first use and all dropped when the strip's pixels change.
class ScaledTileCache {
public:
    // Empty tiles for an empty row or a size below 1 x 1.
    ScaledTiles Get(const TileRow& row, int width, int height);

private:
    // A cell size and an element size per zoom are all the view asks for;
    // anything beyond starts the cache afresh.
    static constexpr std::size_t kMaxSizes = 8;

    qint64 stripKey = 0;
    int stripCount = 0;
    std::vector<ScaledTiles> sizes;
};
