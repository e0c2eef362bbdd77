#pragma once

#include "level/LevelData.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Map element kinds (high byte of a map code).
enum MapKind : int {
    kKindFloor = 0,
    kKindFloorLine = 1,
    kKindItem = 2,
    kKindDoor = 3,
    kKindWall = 4,
    kKindWallTop = 5,
    kKindPanel = 6,
    kKindSwitch = 7,
};

// Marks a cell that does not classify; never a map code.
constexpr int kInvalidCell = -1;

// Names written behind "MapElem::": the eight kinds and the ten items.
inline constexpr std::array<std::string_view, 8> KindNames{"FLOOR", "FLOORLINE", "ITEM",  "DOOR",
                                                           "WALL",  "WALLTOP",   "PANEL", "SWITCH"};
inline constexpr std::array<std::string_view, 10> ItemNames{
    "BANANA", "CYBER", "CRATE", "MARKER", "DECOY", "FLAG", "KEY_Y", "KEY_R", "KEY_G", "KEY_B"};

// Names written behind "BotStart::". A bot start value is 4 x kind + facing.
inline constexpr std::array<std::string_view, 4> BotKindNames{"ANTBOT", "BOMBBOT", "MORTARBOT",
                                                              "GUNBOT"};
inline constexpr std::array<std::string_view, 4> FacingNames{"FACE_UP", "FACE_RIGHT", "FACE_DOWN",
                                                             "FACE_LEFT"};

struct CellPoint {
    int x = -1;
    int y = -1;
};

// The player and bot starts that one classification pass gathers.
struct StartTable {
    static constexpr int kPlayerSlots = 4;
    static constexpr int kBotSlots = 32;

    std::array<CellPoint, kPlayerSlots> playerStarts;
    std::array<int, kBotSlots> botValues;
    std::array<CellPoint, kBotSlots> botPositions;
    int botCount = 0;

    StartTable() { Reset(); }

    // Players at (-1, -1), bot values -1 at (0, 0), no bots.
    void Reset();

    // player is 0..3.
    bool HasPlayerStart(int player) const { return playerStarts[player].x != -1; }
};

// Kind code of a background tile (tiles 0..6), or -1 for any other tile.
int BackgroundKind(std::uint8_t tile);

// What a background tile and a foreground element make of a cell on their
// own: its map code (or kInvalidCell), and for a player or bot start the
// element, whose slot in a StartTable decides whether the cell is valid.
struct CellClass {
    std::int16_t code = kInvalidCell;
    std::uint8_t start = 0; // the start's element, 0 for any other cell
};

// The classes of all 256 x 256 pairs, at index tile * 256 + element.
extern const std::array<CellClass, 65536> kCellClasses;

// A start cell of class c at (x, y): takes its slot of the table and
// returns c's code, or kInvalidCell when the slot is taken or full.
int TakeStart(const CellClass& c, int x, int y, StartTable& table);

// Map code of a cell at (x, y) of the tile and element given, or kInvalidCell.
// May take a player or bot slot of the table.
inline int ClassifyPair(std::uint8_t tile, std::uint8_t element, int x, int y, StartTable& table) {
    const CellClass& c = kCellClasses[std::size_t(tile) << 8 | std::size_t(element)];
    return c.start == 0 ? c.code : TakeStart(c, x, y, table);
}

// Map code of cell (x, y), which must lie inside the level, or kInvalidCell.
// May take a player or bot slot of the table; never changes the level.
inline int ClassifyCell(const LevelData& level, int x, int y, StartTable& table) {
    return ClassifyPair(level.background[x][y], level.foreground[x][y], x, y, table);
}

// The table a classification pass would leave, without the codes: resets
// it and takes the starts in the pass's order, looking only at the cells
// whose element can be a start, and stops once every slot is taken.
void FindStarts(const LevelData& level, StartTable& table);

// Writes the source text of a map code ("MapElem::DOOR | 12") into text.
// False for a code that is not valid; text is then unusable.
bool MapCodeText(int code, std::string& text);

// One classification pass: resets the table and classifies every cell, x in
// the outer loop and y in the inner one, handing each result to
// visit(x, y, code). This order decides which of two starts of a player is
// taken and which bot gets which slot.
template <typename Visit>
void ClassifyPass(const LevelData& level, StartTable& table, Visit&& visit) {
    table.Reset();
    const int height = level.height;
    for (int x = 0; x < level.width; ++x) {
        // The column's cells, looked up once: visit may be a call the
        // compiler cannot see through.
        const std::uint8_t* tiles = level.background[x];
        const std::uint8_t* elements = level.foreground[x];
        for (int y = 0; y < height; ++y)
            visit(x, y, ClassifyPair(tiles[y], elements[y], x, y, table));
    }
}
