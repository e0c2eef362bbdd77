#pragma once

#include "document/CellRect.h"
#include "document/EditStep.h"
#include "level/CellBlock.h"

#include <memory>

struct LevelData;

// The steps that erase, place and move blocks of cells. Cells that would
// fall outside the level are left out.
namespace BlockEdits {

// The part of cells inside the level; empty when none.
CellRect Clipped(const LevelData& level, const CellRect& cells);

// Makes the cells what New makes: background 0, no element. Null when
// none of them lies inside the level.
std::unique_ptr<EditStep> Erase(const LevelData& level, const CellRect& cells);

// Puts both layers of block with its top-left cell at (x, y). Null when
// none of its cells falls inside the level. A block that lies wholly
// inside hands its cells to the step without a copy.
std::unique_ptr<EditStep> Place(const LevelData& level, CellBlock block, int x, int y);

// Erases from, then places block at (x, y): a move as one step. Null when
// neither changes a cell.
std::unique_ptr<EditStep> Move(const LevelData& level, const CellRect& from, CellBlock block, int x,
                               int y);

} // namespace BlockEdits
