#pragma once

#include <cstdint>
#include <string>

// Names of what a cell's bytes mean, for people rather than for the game's
// source: palette tooltips, tesselc's summaries, the designer's guide.

// Number of foreground elements with a meaning (indices 0..46).
inline constexpr int kForegroundElementCount = 47;

// "No element", "Player 1 start", "Yellow key", "Bomb bot, facing right",
// "Number 7"...; indices without a meaning (15, 47..255) are "Unused".
std::string ForegroundElementName(std::uint8_t element);

// "Floor", "Floor line", "Door", "Wall", "Wall top", "Panel", "Switch" for
// tiles 0..6; "" for tiles without a kind.
std::string BackgroundKindName(std::uint8_t tile);
