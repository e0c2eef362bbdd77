#pragma once

#include "level/CellBitmap.h"
#include "level/LevelData.h"

// The cells the level check reports as invalid map data ("Invalid map data
// at location x, y"), as bits over the whole map.
CellBitmap InvalidCells(const LevelData& level);
