// Arbitrary layers through the flood fill.
//
// The input builds a layer of 1..200 x 1..200 cells from runs of values,
// laid column by column or row by row (so that the runs are long along one
// axis and short along the other, and the fill takes either of its ways),
// then picks the start cell and the tile.
//
// Oracle: a plain depth-first fill over the four neighbours. The filled
// layer, the count and the bitmap of changed cells all match it.

#include "level/FloodFill.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

std::size_t OracleFill(CellLayer& layer, int column, int row, std::uint8_t tile) {
    const std::uint8_t value = layer[column][row];
    if (value == tile)
        return 0;
    std::size_t count = 0;
    std::vector<std::pair<int, int>> stack{{column, row}};
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        if (x < 0 || y < 0 || x >= layer.width() || y >= layer.height() || layer[x][y] != value)
            continue;
        layer[x][y] = tile;
        ++count;
        stack.insert(stack.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const int width = input.ConsumeIntegralInRange(1, 200);
    const int height = input.ConsumeIntegralInRange(1, 200);
    const bool byRows = input.ConsumeBool();
    const int kinds = input.ConsumeIntegralInRange(2, 4);
    CellLayer layer(width, height);
    const std::size_t cells = layer.cellCount();
    for (std::size_t at = 0; at < cells && input.remaining_bytes() > 2;) {
        const auto value = std::uint8_t(input.ConsumeIntegral<std::uint8_t>() % kinds);
        const std::size_t run = input.ConsumeIntegralInRange<std::size_t>(1, 300);
        for (std::size_t i = 0; i < run && at < cells; ++i, ++at) {
            const int x = byRows ? int(at % std::size_t(width)) : int(at / std::size_t(height));
            const int y = byRows ? int(at / std::size_t(width)) : int(at % std::size_t(height));
            layer[x][y] = value;
        }
    }
    const int column = input.ConsumeIntegralInRange(0, width - 1);
    const int row = input.ConsumeIntegralInRange(0, height - 1);
    const auto tile = std::uint8_t(input.ConsumeIntegralInRange(0, kinds));

    const CellLayer before = layer;
    CellLayer expected = layer;
    const std::size_t expectedCount = OracleFill(expected, column, row, tile);
    CellBitmap changed;
    const std::size_t count = FloodFillBackground(layer, column, row, tile, &changed);
    if (count != expectedCount || !(layer == expected) || changed.Count() != count)
        std::abort();
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            if (changed.Contains(x, y) != (before[x][y] != expected[x][y]))
                std::abort();
    return 0;
}
