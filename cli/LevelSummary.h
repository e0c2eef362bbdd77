#pragma once

#include "level/LevelData.h"

#include <string>

// The short summary "tesselc info" prints: title, size, players allowed,
// player and bot starts, and the strings and scripts that hold text. Texts are
// shown as UTF-8; the layers must be allocated to width x height.
std::string LevelSummary(const LevelData& level);
