// The rectangle-block step: both layers' cells of a rectangle, given cell by
// cell or as one value, put back exactly.

#include "document/BlockStep.h"

#include <gtest/gtest.h>

#include <random>

namespace {

LevelData RandomLevel(int width, int height, unsigned seed) {
    LevelData level;
    level.AllocateLayers(width, height);
    std::mt19937 random(seed);
    for (std::size_t i = 0; i < level.background.cellCount(); ++i) {
        level.background.data()[i] = std::uint8_t(random());
        level.foreground.data()[i] = std::uint8_t(random());
    }
    return level;
}

} // namespace

TEST(BlockStep, PutsEachLayerBackExactly) {
    struct Case {
        CellRect rect;
        bool background, foreground, uniform;
    };
    const Case cases[] = {
        {{0, 0, 9, 7}, true, true, false},  // the whole level
        {{2, 3, 4, 1}, true, false, true},  // one row, background only
        {{8, 0, 1, 7}, false, true, false}, // the last column, foreground only
        {{1, 1, 3, 5}, true, true, true},
    };
    for (const Case& c : cases) {
        LevelData level = RandomLevel(9, 7, 11);
        const LevelData before = level;
        const std::size_t cells = std::size_t(c.rect.width) * std::size_t(c.rect.height);
        const auto content = [&](std::uint8_t value) {
            if (c.uniform)
                return BlockStep::LayerContent::Uniform(value);
            std::vector<std::uint8_t> given(cells);
            for (std::size_t i = 0; i < cells; ++i)
                given[i] = std::uint8_t(value + i);
            return BlockStep::LayerContent::Cells(std::move(given));
        };
        BlockStep step(c.rect, c.background ? std::optional(content(40)) : std::nullopt,
                       c.foreground ? std::optional(content(90)) : std::nullopt);
        EXPECT_EQ(step.Apply(level), c.rect);
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 7; ++y) {
                const bool inside = c.rect.Contains(x, y);
                const auto i =
                    std::uint8_t(c.uniform ? 0 : (x - c.rect.x) * c.rect.height + (y - c.rect.y));
                EXPECT_EQ(level.background[x][y],
                          inside && c.background ? 40 + i : before.background[x][y]);
                EXPECT_EQ(level.foreground[x][y],
                          inside && c.foreground ? 90 + i : before.foreground[x][y]);
            }
        const LevelData after = level;
        EXPECT_EQ(step.Revert(level), c.rect);
        EXPECT_TRUE(level.background == before.background);
        EXPECT_TRUE(level.foreground == before.foreground);
        step.Apply(level);
        EXPECT_TRUE(level.background == after.background);
        EXPECT_TRUE(level.foreground == after.foreground);
    }
}

// A uniform rectangle keeps only the old cells, and of a column whose old
// cells were alike only one; one given cell by cell keeps its new cells
// too. Bookkeeping: a few bytes a column.
TEST(BlockStep, AUniformRectangleKeepsOnlyTheOldCells) {
    const CellRect rect{10, 20, 200, 100};
    const std::size_t cells = 200 * 100;
    const std::size_t bookkeeping = 16 * 200 + 1024;
    LevelData level = RandomLevel(256, 256, 3);
    BlockStep uniform(rect, BlockStep::LayerContent::Uniform(7), std::nullopt);
    uniform.Apply(level);
    EXPECT_GE(uniform.ByteSize(), cells);
    EXPECT_LT(uniform.ByteSize(), cells + bookkeeping);
    BlockStep given(rect, BlockStep::LayerContent::Cells(std::vector<std::uint8_t>(cells, 1)),
                    BlockStep::LayerContent::Uniform(2));
    given.Apply(level);
    EXPECT_GE(given.ByteSize(), 2 * cells); // new background, old foreground
    EXPECT_LT(given.ByteSize(), 2 * cells + 2 * bookkeeping);

    // Over cells that were alike (the uniform rectangle just made, and a
    // column of the old foreground made alike), hardly anything is kept,
    // and all of it comes back.
    for (int y = rect.y; y < rect.bottom(); ++y)
        level.foreground[rect.x + 5][y] = 33;
    const LevelData before = level;
    BlockStep again(rect, BlockStep::LayerContent::Uniform(8), BlockStep::LayerContent::Uniform(9));
    again.Apply(level);
    EXPECT_LT(again.ByteSize(), (cells - 100) + 2 * bookkeeping);
    again.Revert(level);
    EXPECT_TRUE(level.background == before.background);
    EXPECT_TRUE(level.foreground == before.foreground);
}

// Over whole columns the uniform step writes and restores runs of columns at
// once: runs of alike columns with different values, and alike columns
// between ones kept cell by cell, come back exactly.
TEST(BlockStep, WholeColumnsComeBackRunByRun) {
    struct Case {
        const char* columns; // per column of the level: a digit is its one value, r random
        CellRect rect;
    };
    const Case cases[] = {
        {"r55566r55", {0, 0, 9, 7}},
        {"r55566r55", {1, 0, 6, 7}},
        {"555665555", {0, 0, 9, 7}}, // every column alike: nothing kept cell by cell
        {"555665555", {2, 0, 7, 7}},
        {"555665555", {0, 1, 9, 5}}, // not whole columns
    };
    for (const Case& c : cases) {
        LevelData level = RandomLevel(9, 7, 5);
        for (int x = 0; x < 9; ++x)
            if (c.columns[x] != 'r')
                for (int y = 0; y < 7; ++y)
                    level.background[x][y] = std::uint8_t(c.columns[x] - '0');
        const LevelData before = level;
        BlockStep step(c.rect, BlockStep::LayerContent::Uniform(5), std::nullopt);
        step.Apply(level);
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 7; ++y)
                EXPECT_EQ(level.background[x][y], c.rect.Contains(x, y) ? 5 : before.background[x][y])
                    << c.columns << " at " << x << ", " << y;
        step.Revert(level);
        EXPECT_TRUE(level.background == before.background) << c.columns;
        EXPECT_TRUE(level.foreground == before.foreground) << c.columns;
    }
}
