/*
 * Checks the rules of a level held in memory: how it looks before one exists, what starting a new
 * level resets, and that a failed allocation changes nothing. The last two tests pin the cell
 * order and the zero-width case that code walking raw cells relies on. Every test builds its own
 * objects, so their order does not matter.
 */
#include "level/LevelData.h"

#include <gtest/gtest.h>

#include <new>

TEST(LevelData, StartsWithoutLevel) {
    LevelData level;
    EXPECT_FALSE(level.isOpen);
    EXPECT_FALSE(level.isModified);
    EXPECT_EQ(level.width, 0);
    EXPECT_EQ(level.height, 0);
    EXPECT_FALSE(level.background.isAllocated());
    EXPECT_FALSE(level.foreground.isAllocated());
    EXPECT_EQ(level.playersAllowed, (std::array<std::uint8_t, 4>{1, 0, 0, 0}));
    EXPECT_EQ(level.title, "");
    EXPECT_EQ(level.tileMapPath, "");
}

// Dirties the texts, players and layers first, so that a field the reset skips shows its old
// value.
TEST(LevelData, NewLevelKeepsScriptSlot15AndResetsTheRest) {
    LevelData level;
    level.title = "Old";
    level.filePath = "/some/where.gvl";
    level.playersAllowed = {0, 1, 1, 1};
    for (auto& s : level.strings)
        s = "string";
    for (auto& s : level.scripts)
        s = "script";
    level.AllocateLayers(3, 5);
    level.background[2][4] = 9;

    level.ApplyNewLevel(NewLevelParameters{});

    EXPECT_TRUE(level.isOpen);
    EXPECT_TRUE(level.isModified);
    EXPECT_EQ(level.title, "New Level");
    EXPECT_EQ(level.description, "New Description");
    EXPECT_EQ(level.filePath, "");
    EXPECT_EQ(level.tileMapPath, "tilemap.bmp");
    EXPECT_EQ(level.playersAllowed, (std::array<std::uint8_t, 4>{1, 0, 0, 0}));
    for (const auto& s : level.strings)
        EXPECT_EQ(s, "");
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(level.scripts[i], "") << i;
    EXPECT_EQ(level.scripts[15], "script");
    // ASSERT, because the loops below index 32 x 32 cells and would run outside smaller layers.
    ASSERT_EQ(level.width, 32);
    ASSERT_EQ(level.height, 32);
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 32; ++y) {
            EXPECT_EQ(level.background[x][y], 0);
            EXPECT_EQ(level.foreground[x][y], 0);
        }
}

TEST(LevelData, LayersThatCannotBeHadLeaveTheLevelAsItWas) {
    LevelData level;
    level.ApplyNewLevel(NewLevelParameters{4, 3, "tilemap.bmp"});
    level.background[3][2] = 7;
    level.foreground[1][0] = 9;
    level.title = "Kept";
    const LevelData before = level;
    // 2^60 cells a layer: no machine has them.
    EXPECT_THROW(level.AllocateLayers(1 << 30, 1 << 30), std::bad_alloc);
    // The other path would show up below if any field were assigned before the allocation threw.
    EXPECT_THROW(level.ApplyNewLevel(NewLevelParameters{1 << 30, 1 << 30, "other.bmp"}),
                 std::bad_alloc);
    EXPECT_EQ(level.width, 4);
    EXPECT_EQ(level.height, 3);
    EXPECT_EQ(level.background, before.background);
    EXPECT_EQ(level.foreground, before.foreground);
    EXPECT_EQ(level.title, "Kept");
    EXPECT_EQ(level.tileMapPath, "tilemap.bmp");
}

TEST(CellLayer, IsColumnMajorInOneBlock) {
    CellLayer layer(3, 4);
    layer[1][2] = 7;
    // With height 4, cell (1, 2) lies at 1 * 4 + 2 = 6, and column 2 starts right behind column 1.
    EXPECT_EQ(layer.data()[1 * 4 + 2], 7);
    EXPECT_EQ(layer[1] + 4, layer[2]);
}

TEST(CellLayer, WidthZeroIsAllocatedWithoutCells) {
    CellLayer layer(0, 10);
    // An empty layer still counts as allocated, unlike the layers of a level that was never set
    // up.
    EXPECT_TRUE(layer.isAllocated());
    EXPECT_EQ(layer.cellCount(), 0u);
}
