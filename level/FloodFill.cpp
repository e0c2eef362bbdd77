#include "level/FloodFill.h"

#include <vector>

namespace {

struct Seed {
    int column;
    int row;
};

// Pushes one seed for every run of cells holding value within rows
// [top, bottom] of the given column.
void PushRuns(const std::uint8_t* cells, int column, int top, int bottom, std::uint8_t value,
              std::vector<Seed>& work) {
    bool inRun = false;
    for (int y = top; y <= bottom; ++y) {
        const bool matches = cells[y] == value;
        if (matches && !inRun)
            work.push_back({column, y});
        inRun = matches;
    }
}

} // namespace

std::size_t FloodFillBackground(CellLayer& layer, int column, int row, std::uint8_t tile) {
    const int width = layer.width();
    const int height = layer.height();
    if (!layer.isAllocated() || column < 0 || row < 0 || column >= width || row >= height)
        return 0;
    const std::uint8_t value = layer[column][row];
    if (value == tile)
        return 0;

    std::size_t filled = 0;
    std::vector<Seed> work{{column, row}};
    while (!work.empty()) {
        const Seed seed = work.back();
        work.pop_back();
        std::uint8_t* cells = layer[seed.column];
        // An earlier run may already have filled this seed's run.
        if (cells[seed.row] != value)
            continue;

        // A column is one contiguous block, so a run grows along it.
        int top = seed.row;
        while (top > 0 && cells[top - 1] == value)
            --top;
        int bottom = seed.row;
        while (bottom < height - 1 && cells[bottom + 1] == value)
            ++bottom;
        for (int y = top; y <= bottom; ++y)
            cells[y] = tile;
        filled += std::size_t(bottom - top + 1);

        if (seed.column > 0)
            PushRuns(layer[seed.column - 1], seed.column - 1, top, bottom, value, work);
        if (seed.column < width - 1)
            PushRuns(layer[seed.column + 1], seed.column + 1, top, bottom, value, work);
    }
    return filled;
}
