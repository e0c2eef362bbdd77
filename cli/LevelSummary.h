#pragma once

#include "level/LevelData.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

// The summary "tesselc info" prints: title, size, players allowed, player
// and bot starts, and the strings and scripts that hold text. The layers
// must be allocated to width x height.

// As text, texts shown as UTF-8; forTerminal escapes their control
// characters.
std::string LevelSummary(const LevelData& level, bool forTerminal = false);

// As a JSON object: "title", "width", "height", "playersAllowed" (the four
// bytes), "playerStarts" (four {"x", "y"} or null), "botStarts" ({"x", "y",
// "kind", "facing"} in slot order), "stringSlotsInUse" and "scriptSlotsInUse"
// (slot numbers from 0, as in the JSON document) and "validates".
nlohmann::ordered_json LevelSummaryJson(const LevelData& level, bool validates);
