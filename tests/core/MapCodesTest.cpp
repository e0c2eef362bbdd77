/*
 * Checks how a cell's background and foreground bytes become one code, kind * 256 + value, or -1
 * for a pair that is not allowed, and how player and bot starts are gathered in a StartTable along
 * the way. The table carries over from cell to cell, so the order of the cells decides which start
 * gets a slot and which is refused. Small tests pin single pairs, slot rules and the text form of
 * codes. The last two compare ClassifyCell with the rules written out in ClassifyByRules for every
 * pair of bytes, and FindStarts with the table that ClassifyPass leaves.
 */
#include "check/MapCodes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Tests set just the cells they care about and rely on the untouched ones classifying as valid.
LevelData LevelOf(int width, int height) {
    LevelData level;
    level.AllocateLayers(width, height);
    return level;
}

// The caller keeps the table, so starts pile up over several calls. A second start of the same
// player with the same table would give -1.
int ClassifyOne(int background, int foreground, StartTable& table) {
    LevelData level = LevelOf(1, 1);
    level.background[0][0] = std::uint8_t(background);
    level.foreground[0][0] = std::uint8_t(foreground);
    return ClassifyCell(level, 0, 0, table);
}

// A new table for each call keeps one row of a test from using up a slot that a later row needs.
int ClassifyOne(int background, int foreground) {
    StartTable table;
    return ClassifyOne(background, foreground, table);
}

// The value must stay within 0 to 255, or it would spill into the kind. Item 9 is 2 * 256 + 9 =
// 521.
constexpr int Code(int kind, int value) {
    return kind * 256 + value;
}

} // namespace

TEST(MapCodes, BackgroundKinds) {
    // Kind 2 is missing because no background gives it: it belongs to items, which come from
    // background 0 with a foreground of 5 to 14.
    const int expected[] = {0, 1, 3, 4, 5, 6, 7};
    for (int tile = 0; tile < 256; ++tile)
        EXPECT_EQ(BackgroundKind(std::uint8_t(tile)), tile < 7 ? expected[tile] : -1) << tile;
}

TEST(MapCodes, ClassificationTable) {
    struct Case {
        int background, foreground, code;
    };
    // The background decides what a foreground means. Foreground 12 is item 12 - 5 = 7 on
    // background 0, door value 12 - 11 + 12 = 13 on background 2, and invalid on background 4.
    const Case cases[] = {
        {0, 0, Code(kKindFloor, 0)},
        {6, 0, Code(kKindSwitch, 0)},
        {2, 0, Code(kKindDoor, 0)},
        {0, 5, Code(kKindItem, 0)},
        {0, 14, Code(kKindItem, 9)},
        {1, 5, -1},
        {3, 5, -1},
        {2, 5, -1},
        {2, 10, -1},
        {2, 12, Code(kKindDoor, 13)},
        {2, 11, Code(kKindDoor, 12)},
        {2, 14, Code(kKindDoor, 15)},
        {0, 12, Code(kKindItem, 7)},
        {4, 12, -1},
        {2, 32, Code(kKindDoor, 1)},
        {2, 42, Code(kKindDoor, 11)},
        {2, 43, -1},
        {3, 43, Code(kKindWall, 12)},
        {0, 46, Code(kKindFloor, 15)},
        {6, 46, Code(kKindSwitch, 15)},
        {1, 3, Code(kKindFloorLine, 0)},
        {3, 3, -1},
        {2, 1, -1},
        {0, 27, Code(kKindFloor, 0)},
        {5, 16, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyOne(c.background, c.foreground), c.code)
            << "background " << c.background << ", foreground " << c.foreground;
}

TEST(MapCodes, ForegroundFifteenAndAbove46AreInvalidEverywhere) {
    // Foreground 15 lies in the gap between the last item, 14, and the first bot start, 16.
    for (int background = 0; background < 256; ++background) {
        EXPECT_EQ(ClassifyOne(background, 15), -1) << background;
        for (int foreground = 47; foreground < 256; ++foreground)
            EXPECT_EQ(ClassifyOne(background, foreground), -1) << background << " " << foreground;
    }
}

TEST(MapCodes, BackgroundSevenAndAboveRecordsNoStart) {
    // These include both ends of the player range (1 and 4) and of the bot range (16 and 31). The
    // two calls share a table, so a start recorded by either one would show.
    for (int foreground : {0, 1, 4, 16, 31, 32}) {
        StartTable table;
        EXPECT_EQ(ClassifyOne(7, foreground, table), -1);
        EXPECT_EQ(ClassifyOne(255, foreground, table), -1);
        EXPECT_FALSE(table.HasPlayerStart(0));
        EXPECT_FALSE(table.HasPlayerStart(3));
        EXPECT_EQ(table.botCount, 0);
    }
}

TEST(MapCodes, PlayerStartTakesItsSlot) {
    LevelData level = LevelOf(4, 6);
    level.background[2][5] = 1;
    level.foreground[2][5] = 3;
    StartTable table;
    EXPECT_EQ(ClassifyCell(level, 2, 5, table), Code(kKindFloorLine, 0));
    // Foreground 3 is the third player and fills slot 3 - 1 = 2. The differing coordinates 2 and 5
    // would expose swapped axes.
    EXPECT_EQ(table.playerStarts[2].x, 2);
    EXPECT_EQ(table.playerStarts[2].y, 5);
    EXPECT_FALSE(table.HasPlayerStart(0));
    EXPECT_FALSE(table.HasPlayerStart(1));
    EXPECT_FALSE(table.HasPlayerStart(3));
    // Classifying must leave the level itself unchanged.
    EXPECT_EQ(level.foreground[2][5], 3);
}

TEST(MapCodes, FirstStartOfAPlayerInPassOrderWins) {
    LevelData level = LevelOf(5, 10);
    level.foreground[3][9] = 1;
    level.foreground[3][5] = 1;
    level.foreground[4][0] = 1;
    std::vector<std::string> invalid;
    StartTable table;
    // The pass goes down each column before moving to the next, so it meets 3,5, then 3,9, then
    // 4,0. Going row by row would have given the slot to 4,0.
    ClassifyPass(level, table, [&](int x, int y, int code) {
        if (code < 0)
            invalid.push_back(std::to_string(x) + "," + std::to_string(y));
    });
    EXPECT_EQ(table.playerStarts[0].x, 3);
    EXPECT_EQ(table.playerStarts[0].y, 5);
    EXPECT_EQ(invalid, (std::vector<std::string>{"3,9", "4,0"}));
}

TEST(MapCodes, BotsFillSlotsInColumnOrderUpTo32) {
    LevelData level = LevelOf(3, 12);
    // 33 bots: columns 0 and 1 full (24), then 9 in column 2.
    int placed = 0;
    // The bot in slot n gets value n % 16 at column n / 12, row n % 12. The 33rd, with n = 32,
    // lands at 2,8 and is the one refused.
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 12 && placed < 33; ++y, ++placed)
            level.foreground[x][y] = std::uint8_t(16 + placed % 16);
    StartTable table;
    int invalidCount = 0;
    CellPoint lastInvalid;
    ClassifyPass(level, table, [&](int x, int y, int code) {
        if (code < 0) {
            ++invalidCount;
            lastInvalid = CellPoint{x, y};
        }
    });
    EXPECT_EQ(table.botCount, 32);
    EXPECT_EQ(invalidCount, 1);
    EXPECT_EQ(lastInvalid.x, 2);
    EXPECT_EQ(lastInvalid.y, 8);
    for (int slot = 0; slot < 32; ++slot) {
        EXPECT_EQ(table.botValues[slot], slot % 16) << slot;
        EXPECT_EQ(table.botPositions[slot].x, slot / 12) << slot;
        EXPECT_EQ(table.botPositions[slot].y, slot % 12) << slot;
    }
}

TEST(MapCodes, BotStartValueAndReset) {
    StartTable table;
    EXPECT_EQ(ClassifyOne(0, 27, table), 0);
    ASSERT_EQ(table.botCount, 1);
    // The value is 27 - 16 = 11. It packs the bot kind as 11 / 4 = 2 and the facing as 11 % 4 = 3.
    EXPECT_EQ(table.botValues[0], 11);
    EXPECT_EQ(BotKindNames[table.botValues[0] / 4], "MORTARBOT");
    EXPECT_EQ(FacingNames[table.botValues[0] % 4], "FACE_LEFT");

    // Fills a player slot as well, so that Reset has both sorts of start to clear.
    ClassifyOne(0, 1, table);
    table.Reset();
    EXPECT_EQ(table.botCount, 0);
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(table.playerStarts[p].x, -1);
        EXPECT_EQ(table.playerStarts[p].y, -1);
    }
    for (int slot = 0; slot < 32; ++slot) {
        // A free bot slot has position 0,0, which is also a real cell. Only the value -1 and the
        // count tell that the slot is unused.
        EXPECT_EQ(table.botValues[slot], -1);
        EXPECT_EQ(table.botPositions[slot].x, 0);
        EXPECT_EQ(table.botPositions[slot].y, 0);
    }
}

TEST(MapCodes, MapCodeTexts) {
    struct Case {
        int code;
        const char* text;
    };
    const Case good[] = {
        {0, "MapElem::FLOOR | 0"},
        {Code(kKindDoor, 12), "MapElem::DOOR | 12"},
        {Code(kKindItem, 0), "MapElem::ITEM | MapElem::BANANA"},
        {Code(kKindItem, 7), "MapElem::ITEM | MapElem::KEY_R"},
        {Code(kKindItem, 9), "MapElem::ITEM | MapElem::KEY_B"},
        {Code(kKindSwitch, 15), "MapElem::SWITCH | 15"},
        {Code(kKindFloorLine, 255), "MapElem::FLOORLINE | 255"},
    };
    for (const Case& c : good) {
        // The old contents show that the text is replaced, not appended to.
        std::string text = "stale";
        EXPECT_TRUE(MapCodeText(c.code, text)) << c.code;
        EXPECT_EQ(text, c.text);
    }
    std::string text;
    // Rejected are negative codes, kinds past the last one, 65536, whose kind would be 256, and
    // item values from 10 up, which have no name.
    for (int code :
         {-1, -256, Code(8, 0), Code(255, 1), 65536, Code(kKindItem, 10), Code(kKindItem, 255)})
        EXPECT_FALSE(MapCodeText(code, text)) << code;
}

namespace {

// The classification rules as they read, one comparison after another: the
// table the classifier looks cells up in must give exactly this.
int ClassifyByRules(int t, int f, int x, int y, StartTable& table) {
    const int kinds[] = {0, 1, 3, 4, 5, 6, 7};
    // This has to come before the lookup below, since the array has entries for 0 to 6 only.
    if (t > 6)
        return kInvalidCell;
    const int kind = kinds[t];
    if (t != 2 && f >= 32 && f <= 46)
        return Code(kind, f - 31);
    // Doors reach values 1 to 15 through two ranges: 32 to 42 give 1 to 11, and 11 to 14 give 12
    // to 15. Foregrounds 43 to 46 match neither and end up invalid.
    if (t == 2) {
        if (f >= 32 && f <= 42)
            return Code(kind, f - 31);
        if (f >= 11 && f <= 14)
            return Code(kind, f - 11 + 12);
    }
    if (t == 0 && f >= 5 && f <= 14)
        return Code(2, f - 5);
    if (f == 0)
        return Code(kind, 0);
    const bool onFloor = t == 0 || t == 1;
    if (onFloor && f >= 1 && f <= 4) {
        CellPoint& start = table.playerStarts[f - 1];
        // An x of -1 marks a free slot. A taken one is left as it is, so the first start stays.
        if (start.x != -1)
            return kInvalidCell;
        start = CellPoint{x, y};
        return Code(kind, 0);
    }
    if (onFloor && f >= 16 && f <= 31) {
        // Checked before writing, because a full table has no element at index botCount.
        if (table.botCount == StartTable::kBotSlots)
            return kInvalidCell;
        table.botValues[table.botCount] = f - 16;
        table.botPositions[table.botCount] = CellPoint{x, y};
        ++table.botCount;
        // A start leaves no trace in the code: the cell reads like the same background with
        // foreground 0.
        return Code(kind, 0);
    }
    return kInvalidCell;
}

bool SameTable(const StartTable& a, const StartTable& b) {
    for (int p = 0; p < StartTable::kPlayerSlots; ++p)
        if (a.playerStarts[p].x != b.playerStarts[p].x || a.playerStarts[p].y != b.playerStarts[p].y)
            return false;
    if (a.botCount != b.botCount)
        return false;
    // Goes through all slots, not just those below botCount, so leftovers in unused slots also
    // count as a difference.
    for (int i = 0; i < StartTable::kBotSlots; ++i)
        if (a.botValues[i] != b.botValues[i] || a.botPositions[i].x != b.botPositions[i].x ||
            a.botPositions[i].y != b.botPositions[i].y)
            return false;
    return true;
}

} // namespace

// Every one of the 65,536 pairs, with the start slots free, with every slot
// taken, and with the table half full: the same code and the same table.
TEST(MapCodes, EveryPairClassifiesAsTheRulesSay) {
    StartTable empty;
    StartTable taken;
    for (int p = 0; p < StartTable::kPlayerSlots; ++p)
        taken.playerStarts[p] = CellPoint{p, 7};
    for (int b = 0; b < StartTable::kBotSlots; ++b) {
        taken.botValues[b] = b % 16;
        taken.botPositions[b] = CellPoint{b, 3};
    }
    taken.botCount = StartTable::kBotSlots;
    StartTable half = empty;
    // Here foreground 2 is refused while 1, 3 and 4 still find a free slot, and the next bot goes
    // into slot 17.
    half.playerStarts[1] = CellPoint{4, 4};
    half.botCount = 17;
    const StartTable* contexts[] = {&empty, &taken, &half};
    LevelData level = LevelOf(3, 5);
    for (const StartTable* context : contexts)
        for (int t = 0; t < 256; ++t)
            for (int f = 0; f < 256; ++f) {
                level.background[2][4] = std::uint8_t(t);
                level.foreground[2][4] = std::uint8_t(f);
                // Both get a new copy for each pair, so a start recorded for one pair can't
                // influence the next.
                StartTable byTable = *context;
                StartTable byRules = *context;
                ASSERT_EQ(ClassifyCell(level, 2, 4, byTable), ClassifyByRules(t, f, 2, 4, byRules))
                    << "tile " << t << ", element " << f;
                ASSERT_TRUE(SameTable(byTable, byRules)) << "tile " << t << ", element " << f;
            }
}

// The starts alone, as info finds them, are the table a whole pass leaves:
// on levels of every element, of few starts, and past the slots' end.
TEST(MapCodes, FindStartsLeavesTheTableOfAWholePass) {
    // The fixed seed gives the same levels on each run, so a failing round can be repeated.
    std::mt19937 random(31);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const int width = 1 + int(random() % 90);
        const int height = 1 + int(random() % 90);
        LevelData level = LevelOf(width, height);
        // At 1, each cell holds a player start, so nearly all are duplicates. Large values leave
        // few deliberate starts, though the random foregrounds add some of their own.
        const unsigned startEvery = 1 + random() % 400; // a start in about one cell of this many
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y) {
                // Backgrounds 7 and 8 are invalid, so some starts lie on cells where they must not
                // be recorded.
                level.background[x][y] = std::uint8_t(random() % 9);
                const unsigned pick = random() % startEvery;
                level.foreground[x][y] = pick == 0   ? std::uint8_t(1 + random() % 4)
                                         : pick == 1 ? std::uint8_t(16 + random() % 16)
                                                     : std::uint8_t(random() % 256);
            }
        StartTable pass;
        ClassifyPass(level, pass, [](int, int, int) {});
        StartTable found;
        found.botCount = 5; // reset by FindStarts
        FindStarts(level, found);
        ASSERT_TRUE(SameTable(found, pass));
    }
}
