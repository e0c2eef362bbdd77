/*
 * The first Apply searches the region and keeps it with the old tile; later calls only write one
 * tile over the kept cells. Revert relies on that, so it must follow an Apply.
 */
#include "document/FillStep.h"

#include "level/FloodFill.h"

#include <bit>
#include <utility>

FillStep::FillStep(int column, int row, std::uint8_t tile)
    : startColumn(column), startRow(row), after(tile) {}

FillStep::FillStep(CellBitmap changed, std::uint8_t oldTile, std::uint8_t newTile)
    : filled(true), region(std::move(changed)), before(oldTile), after(newTile) {}

CellRect FillStep::Apply(LevelData& level) {
    if (filled)
        return SetRegion(level, after);
    // Read before the fill overwrites the start cell, since Revert gives this one tile to the
    // whole region.
    before = level.background[startColumn][startRow];
    // Throws before changing anything when its bitmaps cannot be had.
    FloodFillBackground(level.background, startColumn, startRow, after, &region);
    filled = true;
    if (region.empty())
        return CellRect::Cell(startColumn, startRow);
    return {region.firstColumn(), 0, region.columnCount(), region.height()};
}

CellRect FillStep::Revert(LevelData& level) {
    return SetRegion(level, before);
}

CellRect FillStep::SetRegion(LevelData& level, std::uint8_t value) const {
    if (region.empty())
        return CellRect::Cell(startColumn, startRow);
    std::uint8_t* cells = level.background[region.firstColumn()];
    const std::vector<std::uint64_t>& words = region.words();
    // Bits run on from column to column: with height 32, bit 70 is bit 6 of word 1, the region's
    // third column, row 6. Clearing the lowest set bit each turn visits set cells only.
    for (std::size_t word = 0; word < words.size(); ++word)
        for (std::uint64_t bits = words[word]; bits != 0; bits &= bits - 1)
            cells[word * 64 + std::size_t(std::countr_zero(bits))] = value;
    return {region.firstColumn(), 0, region.columnCount(), region.height()};
}

std::size_t FillStep::ByteSize() const {
    return sizeof(FillStep) + region.words().capacity() * sizeof(std::uint64_t);
}
