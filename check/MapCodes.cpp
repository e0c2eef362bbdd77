#include "check/MapCodes.h"

#include <iterator>

namespace {

constexpr int kDoorTile = 2;
constexpr int kFloorTile = 0;
constexpr int kFloorLineTile = 1;

// Foreground element indices.
constexpr int kFirstPlayer = 1, kLastPlayer = 4;
constexpr int kFirstItem = 5, kLastItem = 14;
constexpr int kFirstKey = 11, kLastKey = 14;
constexpr int kFirstBot = 16, kLastBot = 31;
constexpr int kFirstNumber = 32, kLastDoorNumber = 42, kLastNumber = 46;

// Elements 32..46 show the numbers 1..15.
constexpr int kNumberOffset = kFirstNumber - 1;
// On a door the keys 11..14 give its key colour 12..15 (yellow, red, green,
// blue), the numbering of the script language's door parameter.
constexpr int kFirstKeyColour = 12;

// A map code holds the kind in its high byte and the value in its low byte.
constexpr int kValuesPerKind = 256;

constexpr int MapCode(int kind, int value) {
    return kind * kValuesPerKind + value;
}

} // namespace

void StartTable::Reset() {
    playerStarts.fill(CellPoint{-1, -1});
    botValues.fill(-1);
    botPositions.fill(CellPoint{0, 0});
    botCount = 0;
}

int BackgroundKind(std::uint8_t tile) {
    static constexpr int kinds[] = {kKindFloor,   kKindFloorLine, kKindDoor,  kKindWall,
                                    kKindWallTop, kKindPanel,     kKindSwitch};
    return tile < std::size(kinds) ? kinds[tile] : -1;
}

int ClassifyCell(const LevelData& level, int x, int y, StartTable& table) {
    const int t = level.background[x][y];
    const int f = level.foreground[x][y];
    int kind = BackgroundKind(std::uint8_t(t));
    if (kind < 0)
        return kInvalidCell;

    if (t != kDoorTile && f >= kFirstNumber && f <= kLastNumber)
        return MapCode(kind, f - kNumberOffset);
    if (t == kDoorTile) {
        if (f >= kFirstNumber && f <= kLastDoorNumber)
            return MapCode(kind, f - kNumberOffset);
        if (f >= kFirstKey && f <= kLastKey)
            return MapCode(kind, f - kFirstKey + kFirstKeyColour);
    }
    if (t == kFloorTile && f >= kFirstItem && f <= kLastItem)
        return MapCode(kKindItem, f - kFirstItem);
    if (f == 0)
        return MapCode(kind, 0);

    // Only a start is left; its cell keeps the plain code of its floor.
    const bool onFloor = t == kFloorTile || t == kFloorLineTile;
    if (onFloor && f >= kFirstPlayer && f <= kLastPlayer) {
        CellPoint& start = table.playerStarts[f - kFirstPlayer];
        if (start.x != -1)
            return kInvalidCell;
        start = CellPoint{x, y};
        return MapCode(kind, 0);
    }
    if (onFloor && f >= kFirstBot && f <= kLastBot) {
        if (table.botCount == StartTable::kBotSlots)
            return kInvalidCell;
        table.botValues[table.botCount] = f - kFirstBot;
        table.botPositions[table.botCount] = CellPoint{x, y};
        ++table.botCount;
        return MapCode(kind, 0);
    }
    return kInvalidCell;
}

bool MapCodeText(int code, std::string& text) {
    if (code < 0)
        return false;
    const int kind = code / kValuesPerKind;
    const int value = code % kValuesPerKind;
    if (kind >= int(KindNames.size()))
        return false;
    text = "MapElem::";
    text += KindNames[kind];
    text += " | ";
    if (kind == kKindItem) {
        if (value >= int(ItemNames.size()))
            return false;
        text += "MapElem::";
        text += ItemNames[value];
    } else {
        text += std::to_string(value);
    }
    return true;
}
