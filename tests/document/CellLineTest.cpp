#include "tools/CellLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

using Cells = std::vector<std::pair<int, int>>;

Cells Line(int x0, int y0, int x1, int y1) {
    Cells cells;
    ForEachCellOnLine(x0, y0, x1, y1, [&](int x, int y) { cells.emplace_back(x, y); });
    return cells;
}

} // namespace

TEST(CellLine, KnownLines) {
    EXPECT_EQ(Line(3, 4, 3, 4), (Cells{{3, 4}}));
    EXPECT_EQ(Line(0, 0, 3, 0), (Cells{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
    EXPECT_EQ(Line(0, 0, 0, -2), (Cells{{0, 0}, {0, -1}, {0, -2}}));
    EXPECT_EQ(Line(0, 0, 3, 3), (Cells{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
    EXPECT_EQ(Line(0, 0, 4, 2), (Cells{{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}})); // ties go down
    EXPECT_EQ(Line(-2, 1, 1, -1), (Cells{{-2, 1}, {-1, 0}, {0, 0}, {1, -1}}));
}

// Every line starts and ends where asked, moves one cell at a time and
// never strays more than half a cell from the true line.
TEST(CellLine, EveryStepTouchesTheLastAndStaysOnTheLine) {
    for (int x1 = -9; x1 <= 9; ++x1)
        for (int y1 = -9; y1 <= 9; ++y1) {
            const Cells cells = Line(0, 0, x1, y1);
            ASSERT_EQ(cells.front(), std::make_pair(0, 0));
            ASSERT_EQ(cells.back(), std::make_pair(x1, y1));
            EXPECT_EQ(cells.size(), std::size_t(std::max(std::abs(x1), std::abs(y1)) + 1));
            const double length = std::hypot(x1, y1);
            for (std::size_t i = 0; i < cells.size(); ++i) {
                auto [x, y] = cells[i];
                if (i > 0) {
                    EXPECT_LE(std::abs(x - cells[i - 1].first), 1);
                    EXPECT_LE(std::abs(y - cells[i - 1].second), 1);
                }
                if (length > 0) { // distance of the cell's centre from the line
                    EXPECT_LE(std::abs(double(x) * y1 - double(y) * x1) / length, 0.71)
                        << x1 << "," << y1 << " at " << x << "," << y;
                }
            }
        }
}
