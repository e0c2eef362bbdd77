#pragma once

#include "level/CellLayer.h"

#include <cstddef>
#include <cstdint>

// Sets the 4-connected region of cells around (column, row) that hold the
// start cell's value to tile, and returns how many cells changed. Nothing
// changes (result 0) when the start lies outside the layer, the layer is
// unallocated, or the start cell already holds tile. Works through columns
// with an explicit work list, so a region as large as the whole layer needs
// no recursion; the work list's memory is the only allocation.
std::size_t FloodFillBackground(CellLayer& layer, int column, int row, std::uint8_t tile);
