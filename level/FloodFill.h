#pragma once

#include "level/CellBitmap.h"
#include "level/CellLayer.h"

#include <cstddef>
#include <cstdint>

// Sets the 4-connected region of cells around (column, row) that hold the
// start cell's value to tile, and returns how many cells changed. Nothing
// changes (result 0) when the start lies outside the layer, the layer is
// unallocated, or the start cell already holds tile.
//
// When changed is given it receives the cells that changed, over the band
// of columns the region touches (empty when nothing changed). Every one of
// them held the start cell's old value, so that value, the tile and this
// bitmap are all it takes to undo the fill.
//
// The region is found on bitmaps of one bit per cell, two of them, padded
// to whole 64-bit words per column; no recursion, whatever the region's
// shape. Throws std::bad_alloc when they cannot be allocated; the layer is
// then unchanged.
std::size_t FloodFillBackground(CellLayer& layer, int column, int row, std::uint8_t tile,
                                CellBitmap* changed = nullptr);
