#include "check/MapCodes.h"

#include <bit>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

// The class of one pair, as the rules read: numbers, keys on a door, items
// on floor, plain cells, then starts on floor or floor line.
constexpr CellClass ClassOfPair(int t, int f) {
    constexpr int kinds[] = {kKindFloor,   kKindFloorLine, kKindDoor,  kKindWall,
                             kKindWallTop, kKindPanel,     kKindSwitch};
    if (t >= int(std::size(kinds)))
        return {};
    const int kind = kinds[t];
    auto code = [](int k, int value) { return CellClass{std::int16_t(MapCode(k, value)), 0}; };
    if (t != kDoorTile && f >= kFirstNumber && f <= kLastNumber)
        return code(kind, f - kNumberOffset);
    if (t == kDoorTile) {
        if (f >= kFirstNumber && f <= kLastDoorNumber)
            return code(kind, f - kNumberOffset);
        if (f >= kFirstKey && f <= kLastKey)
            return code(kind, f - kFirstKey + kFirstKeyColour);
    }
    if (t == kFloorTile && f >= kFirstItem && f <= kLastItem)
        return code(kKindItem, f - kFirstItem);
    if (f == 0)
        return code(kind, 0);
    // Only a start is left; its cell keeps the plain code of its floor.
    const bool onFloor = t == kFloorTile || t == kFloorLineTile;
    if (onFloor && ((f >= kFirstPlayer && f <= kLastPlayer) || (f >= kFirstBot && f <= kLastBot)))
        return CellClass{std::int16_t(MapCode(kind, 0)), std::uint8_t(f)};
    return {};
}

bool TableIsFull(const StartTable& table) {
    for (int p = 0; p < StartTable::kPlayerSlots; ++p)
        if (!table.HasPlayerStart(p))
            return false;
    return table.botCount == StartTable::kBotSlots;
}

// Bits of the 16 elements from fg on that may be starts (1..4, 16..31).
unsigned StartCandidates16(const std::uint8_t* fg) {
    unsigned bits = 0;
#if defined(__SSE2__)
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fg));
    auto within = [&](int low, int span) {
        // (f - low) as unsigned bytes is at most span exactly in range.
        const __m128i shifted = _mm_sub_epi8(block, _mm_set1_epi8(char(low)));
        const __m128i limit = _mm_set1_epi8(char(span));
        return _mm_cmpeq_epi8(_mm_min_epu8(shifted, limit), shifted);
    };
    bits = unsigned(_mm_movemask_epi8(_mm_or_si128(within(kFirstPlayer, kLastPlayer - kFirstPlayer),
                                                   within(kFirstBot, kLastBot - kFirstBot))));
#else
    for (int i = 0; i < 16; ++i)
        bits |= unsigned((fg[i] >= kFirstPlayer && fg[i] <= kLastPlayer) ||
                         (fg[i] >= kFirstBot && fg[i] <= kLastBot))
                << i;
#endif
    return bits;
}

} // namespace

const std::array<CellClass, 65536> kCellClasses = [] {
    std::array<CellClass, 65536> classes{};
    for (int t = 0; t < 256; ++t)
        for (int f = 0; f < 256; ++f)
            classes[std::size_t(t * 256 + f)] = ClassOfPair(t, f);
    return classes;
}();

int TakeStart(const CellClass& c, int x, int y, StartTable& table) {
    if (c.start >= kFirstPlayer && c.start <= kLastPlayer) {
        CellPoint& start = table.playerStarts[c.start - kFirstPlayer];
        if (start.x != -1)
            return kInvalidCell;
        start = CellPoint{x, y};
        return c.code;
    }
    if (table.botCount == StartTable::kBotSlots)
        return kInvalidCell;
    table.botValues[table.botCount] = c.start - kFirstBot;
    table.botPositions[table.botCount] = CellPoint{x, y};
    ++table.botCount;
    return c.code;
}

void FindStarts(const LevelData& level, StartTable& table) {
    table.Reset();
    for (int x = 0; x < level.width; ++x) {
        const std::uint8_t* bg = level.background[x];
        const std::uint8_t* fg = level.foreground[x];
        auto look = [&](int y) {
            const CellClass& c = kCellClasses[std::size_t(bg[y]) << 8 | std::size_t(fg[y])];
            if (c.start != 0)
                TakeStart(c, x, y, table);
        };
        int y = 0;
        for (; y + 16 <= level.height; y += 16)
            for (unsigned bits = StartCandidates16(fg + y); bits != 0; bits &= bits - 1)
                look(y + std::countr_zero(bits));
        for (; y < level.height; ++y)
            look(y);
        // A full table takes nothing more: later starts are all invalid.
        if (TableIsFull(table))
            return;
    }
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
