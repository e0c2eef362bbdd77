/*
 * Turns requests to erase, place or move a rectangle of cells into step objects; the level is only
 * read here, for its size. Erase and Place clip through Clipped and return null when nothing is
 * left, and Move joins their results, so it needs no bounds checks of its own. Each BlockStep
 * covers one clipped rectangle and carries new content for both layers.
 */
#include "tools/BlockEdits.h"

#include "document/BlockStep.h"
#include "document/StepSequence.h"
#include "level/LevelData.h"

#include <algorithm>
#include <vector>

namespace BlockEdits {
namespace {

// The cells of one layer of block inside part (in the block's own cells),
// column by column.
std::vector<std::uint8_t> Part(const std::vector<std::uint8_t>& cells, int blockHeight,
                               const CellRect& part) {
    std::vector<std::uint8_t> out(std::size_t(part.width) * std::size_t(part.height));
    // Cell (column, row) sits at column * blockHeight + row. With blockHeight 4 and part {2, 1, 3,
    // 2}, the first copy takes two cells from index 9, the next two from 13. The part must lie
    // inside the block, as nothing is checked here.
    for (int column = 0; column < part.width; ++column)
        std::copy_n(cells.begin() + std::ptrdiff_t(std::size_t(part.x + column) * blockHeight +
                                                   std::size_t(part.y)),
                    part.height, out.begin() + std::ptrdiff_t(column) * part.height);
    return out;
}

// A layer's new cells as the step keeps them: one value when they are all
// alike (an empty element layer, a block of one tile), else the cells.
BlockStep::LayerContent ContentOf(std::vector<std::uint8_t> cells) {
    // all_of is true for an empty vector, so without the first test cells[0] would read past its
    // end.
    if (!cells.empty() && std::all_of(cells.begin(), cells.end(),
                                      [&](std::uint8_t cell) { return cell == cells[0]; }))
        return BlockStep::LayerContent::Uniform(cells[0]);
    return BlockStep::LayerContent::Cells(std::move(cells));
}

} // namespace

CellRect Clipped(const LevelData& level, const CellRect& cells) {
    // Right and bottom are exclusive: x -2 with width 5 gives left 0, right 3, width 3.
    const int left = std::max(cells.x, 0);
    const int top = std::max(cells.y, 0);
    const int right = std::min(cells.right(), level.width);
    const int bottom = std::min(cells.bottom(), level.height);
    if (cells.empty() || left >= right || top >= bottom)
        return {};
    return {left, top, right - left, bottom - top};
}

std::unique_ptr<EditStep> Erase(const LevelData& level, const CellRect& cells) {
    const CellRect inside = Clipped(level, cells);
    if (inside.empty())
        return nullptr;
    return std::make_unique<BlockStep>(inside, BlockStep::LayerContent::Uniform(0),
                                       BlockStep::LayerContent::Uniform(0));
}

std::unique_ptr<EditStep> Place(const LevelData& level, CellBlock block, int x, int y) {
    const CellRect whole{x, y, block.Width(), block.Height()};
    const CellRect inside = Clipped(level, whole);
    if (inside.empty())
        return nullptr;
    if (inside == whole)
        return std::make_unique<BlockStep>(inside, ContentOf(std::move(block.Tiles())),
                                           ContentOf(std::move(block.Elements())));
    // From level to block coordinates: a block placed at x -2 has inside.x 0, so part.x is 2 and
    // its first two columns are skipped.
    const CellRect part{inside.x - x, inside.y - y, inside.width, inside.height};
    return std::make_unique<BlockStep>(inside, ContentOf(Part(block.Tiles(), block.Height(), part)),
                                       ContentOf(Part(block.Elements(), block.Height(), part)));
}

std::unique_ptr<EditStep> Move(const LevelData& level, const CellRect& from, CellBlock block, int x,
                               int y) {
    // The erase goes in ahead of the placement, so that where the two areas overlap the block's
    // cells are what remains.
    std::vector<std::unique_ptr<EditStep>> parts;
    if (auto erase = Erase(level, from))
        parts.push_back(std::move(erase));
    if (auto place = Place(level, std::move(block), x, y))
        parts.push_back(std::move(place));
    if (parts.empty())
        return nullptr;
    return std::make_unique<StepSequence>(std::move(parts));
}

} // namespace BlockEdits
