// The size check wants both sides 32: a wrong width with the right height
// fails as surely as the other way round.

#include "check/Validator.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(ValidatorSize, OnlyThirtyTwoByThirtyTwoPasses) {
    const struct {
        int width;
        int height;
        bool passes;
    } cases[] = {
        {32, 32, true},  {31, 32, false}, {33, 32, false}, {1, 32, false},
        {32, 31, false}, {32, 33, false}, {64, 64, false}, {16, 16, false},
    };
    for (const auto& c : cases) {
        LevelData level;
        level.ApplyNewLevel(NewLevelParameters{});
        level.AllocateLayers(c.width, c.height);
        level.foreground[0][0] = 1; // player 1, so that only the size can fail
        const ValidationReport report = ValidateLevelData(level);
        const bool sizeRefused =
            std::count(report.lines.begin(), report.lines.end(), "Unsupported map size: use 32x32");
        EXPECT_EQ(report.passed, c.passes) << c.width << " x " << c.height;
        EXPECT_EQ(sizeRefused, !c.passes) << c.width << " x " << c.height;
    }
}
