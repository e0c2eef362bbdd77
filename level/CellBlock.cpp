/*
 * Makes blank blocks and copies a rectangle out of a level, both layers at once.
 */
#include "level/CellBlock.h"

#include "level/LevelData.h"

#include <algorithm>

CellBlock::CellBlock(int width, int height)
    : columns(width), rows(height), background(std::size_t(width) * std::size_t(height)),
      foreground(std::size_t(width) * std::size_t(height)) {}

CellBlock CellBlock::CopyOf(const LevelData& level, int x, int y, int width, int height) {
    CellBlock block(width, height);
    for (int column = 0; column < width; ++column) {
        // A column lies in one run in level and block alike, so each layer needs a single copy per
        // column.
        const std::size_t to = std::size_t(column) * std::size_t(height);
        std::copy_n(level.background[x + column] + y, height, block.background.begin() + to);
        std::copy_n(level.foreground[x + column] + y, height, block.foreground.begin() + to);
    }
    return block;
}
