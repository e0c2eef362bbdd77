/*
 * Shrinks the tiles of a strip to five sizes by box averaging, into one flat array per size. The
 * tiles first pass through ScaledTiles at 16 x 16, and each smaller size is computed straight from
 * those pixels, not from the next larger size, so rounding does not add up.
 */
#include "raster/TileColours.h"

#include "raster/ScaledTileCache.h"

TileColours::TileColours(const TileRow& row) {
    if (row.tileCount == 0)
        return;
    // The tiles as the map view draws them at zoom 1, the marker after them.
    const ScaledTiles tiles(row, TileRow::kTileSize, TileRow::kTileSize);
    if (tiles.IsEmpty())
        return;
    // Set after the last early return, because Tile reads levels without a check and a count above
    // 0 stands for filled levels.
    count = row.tileCount;
    const int slotCount = count + 1;
    for (int level = 0; level < kLevels; ++level) {
        const int side = 1 << level;
        const int block = TileRow::kTileSize / side; // source pixels a side per pixel
        std::vector<quint32>& pixels = levels[std::size_t(level)];
        pixels.resize(std::size_t(slotCount) * std::size_t(side * side));
        for (int slot = 0; slot < slotCount; ++slot) {
            const quint32* source = tiles.Tile(slot);
            quint32* out = pixels.data() + std::size_t(slot) * std::size_t(side * side);
            for (int v = 0; v < side; ++v)
                for (int u = 0; u < side; ++u) {
                    quint32 sum[3] = {0, 0, 0};
                    for (int y = v * block; y < (v + 1) * block; ++y)
                        for (int x = u * block; x < (u + 1) * block; ++x) {
                            const quint32 p = source[tiles.LineOffset(y) + x];
                            sum[0] += (p >> 16) & 0xff;
                            sum[1] += (p >> 8) & 0xff;
                            sum[2] += p & 0xff;
                        }
                    const quint32 n = quint32(block * block);
                    // Adding n / 2 rounds to nearest: channel values 0, 0, 255, 255 at side 8 sum
                    // to 510, and (510 + 2) / 4 is 128.
                    auto mean = [&](int c) { return (sum[c] + n / 2) / n; };
                    out[v * side + u] = 0xff000000u | mean(0) << 16 | mean(1) << 8 | mean(2);
                }
        }
    }
}
