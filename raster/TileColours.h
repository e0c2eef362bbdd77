#pragma once

#include "raster/TileRow.h"

#include <QtGlobal>

#include <array>
#include <vector>

// One strip's tiles made smaller by averaging: each tile (and the marker for
// indices beyond the strip, as TileRow::Draw draws it) at 16, 8, 4, 2 and 1
// pixels a side, each pixel the mean of the 16 x 16 pixels it stands for.
// The 1-pixel size is the tile's average colour. Pixels are 0xffRRGGBB.
class TileColours {
public:
    // No tiles: IsEmpty is true.
    TileColours() = default;
    explicit TileColours(const TileRow& row);

    bool IsEmpty() const { return count == 0; }

    // The sizes kept, as log2 of the side: 4 (16 pixels) down to 0 (1).
    static constexpr int kLevels = 5;

    // The first pixel of tile index at 1 << level pixels a side (rows one
    // after the other); the marker's for an index outside the strip.
    const quint32* Tile(int index, int level) const {
        const int slot = index >= 0 && index < count ? index : count;
        const int side = 1 << level;
        return levels[std::size_t(level)].data() + std::size_t(slot) * std::size_t(side * side);
    }
    quint32 Average(int index) const { return *Tile(index, 0); }

private:
    std::array<std::vector<quint32>, kLevels> levels;
    int count = 0;
};
