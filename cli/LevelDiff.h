#pragma once

#include "level/LevelData.h"

#include <functional>
#include <string>

// The differences between two levels as lines a reviewer reads, in this
// order: the header fields ("title: \"Old\" -> \"New\""), each changed text
// by its name and slot in the JSON document ("scripts[2]: ..."), then the
// changed cells of the background and then of the foreground, row by row:
// "background (3, 5): 3 -> 5", and "background (4..9, 5): 0 -> 3" for a run
// of cells in a row with the same change. Cells are compared where both maps
// have them; a change of size shows as the width and height lines.
//
// Hands each line, without its line end, to line; true when the levels
// differ. The layers must be allocated to width x height.
bool DiffLevels(const LevelData& before, const LevelData& after,
                const std::function<void(const std::string&)>& line);
