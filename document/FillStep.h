#pragma once

#include "document/EditStep.h"
#include "level/CellBitmap.h"

#include <cstddef>
#include <cstdint>

// A flood fill of the background from one cell with one tile. Its first
// Apply runs the fill and keeps what it changed as one bit per cell of the
// columns the region touches; undo and redo set those cells to the old or
// the new tile. A fill onto the cell's own tile changes nothing, yet it is
// a step, since the edit marks the level.
class FillStep : public EditStep {
public:
    FillStep(int column, int row, std::uint8_t tile);
    // A fill whose region is known already: the cells of changed went from
    // before to after. Apply then sets them without filling again.
    FillStep(CellBitmap changed, std::uint8_t before, std::uint8_t after);

    CellRect Apply(LevelData& level) override;
    CellRect Revert(LevelData& level) override;
    std::size_t ByteSize() const override;

private:
    CellRect SetRegion(LevelData& level, std::uint8_t value) const;

    int startColumn = 0;
    int startRow = 0;
    bool filled = false;
    CellBitmap region;
    std::uint8_t before = 0;
    std::uint8_t after = 0;
};
