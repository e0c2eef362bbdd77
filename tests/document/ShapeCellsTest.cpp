/*
 * Checks the cell geometry of dragged shapes as plain arithmetic on small integers, with no
 * document behind it. Two corners become a rectangle, which is cut to a map's size or walked along
 * its edge, and a line is walked or its end snapped to a direction. The walks hand their cells to
 * a callback, and the tests collect them in a vector, so comparing vectors checks the visiting
 * order too.
 */
#include "tools/ShapeCells.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

using ShapeCells::Point;
using ShapeCells::Rect;

namespace {

using Cells = std::vector<std::pair<int, int>>;

Cells Outline(const Rect& r) {
    Cells cells;
    ShapeCells::ForEachOutlineCell(r, [&](int x, int y) { cells.emplace_back(x, y); });
    return cells;
}

} // namespace

TEST(ShapeCells, SpannedTakesBothCornersInEitherOrder) {
    EXPECT_EQ(ShapeCells::Spanned({2, 3}, {2, 3}), (Rect{2, 3, 1, 1}));
    // Both corners belong to the rectangle: columns 2 to 5 give width 4, rows 1 to 3 give height
    // 3.
    EXPECT_EQ(ShapeCells::Spanned({5, 1}, {2, 3}), (Rect{2, 1, 4, 3}));
    EXPECT_EQ(ShapeCells::Spanned({-1, 4}, {1, -2}), (Rect{-1, -2, 3, 7}));
    // Columns -1 to 1 keep 0 and 1; rows -2 to 4 keep 0 to 2 on a map 3 high.
    EXPECT_EQ(ShapeCells::Clipped({-1, -2, 3, 7}, 10, 3), (Rect{0, 0, 2, 3}));
    EXPECT_TRUE(ShapeCells::Clipped({10, 0, 3, 3}, 10, 3).empty());
    EXPECT_TRUE(ShapeCells::Clipped({-5, 0, 5, 3}, 10, 3).empty());
}

// Every edge cell once, no inner cell, for thin and wide rectangles alike.
TEST(ShapeCells, OutlineVisitsEachEdgeCellOnce) {
    EXPECT_EQ(Outline({4, 4, 1, 1}), (Cells{{4, 4}}));
    EXPECT_EQ(Outline({0, 0, 3, 1}), (Cells{{0, 0}, {1, 0}, {2, 0}}));
    // A single column gives its two ends before the middle, and the comparison holds the walk to
    // that order.
    EXPECT_EQ(Outline({0, 0, 1, 3}), (Cells{{0, 0}, {0, 2}, {0, 1}}));
    EXPECT_TRUE(Outline({0, 0, 0, 3}).empty());
    for (int w = 1; w <= 6; ++w)
        for (int h = 1; h <= 6; ++h) {
            const Rect r{-2, 3, w, h};
            const Cells cells = Outline(r);
            // The set drops repeats, so equal sizes mean that no cell was visited twice.
            const std::set<std::pair<int, int>> unique(cells.begin(), cells.end());
            ASSERT_EQ(unique.size(), cells.size()) << w << " x " << h;
            std::size_t edge = 0;
            for (int x = r.x; x < r.x + w; ++x)
                for (int y = r.y; y < r.y + h; ++y) {
                    const bool onEdge =
                        x == r.x || y == r.y || x == r.x + w - 1 || y == r.y + h - 1;
                    edge += onEdge;
                    EXPECT_EQ(unique.count({x, y}), onEdge ? 1u : 0u) << x << "," << y;
                }
            EXPECT_EQ(cells.size(), edge);
        }
}

TEST(ShapeCells, LineIsTheStrokesWalk) {
    Cells shape;
    ShapeCells::ForEachLineCell({0, 0}, {4, 2}, [&](int x, int y) { shape.emplace_back(x, y); });
    Cells stroke;
    ForEachCellOnLine(0, 0, 4, 2, [&](int x, int y) { stroke.emplace_back(x, y); });
    EXPECT_EQ(shape, stroke);
}

TEST(ShapeCells, SnapGoesToTheNearestOfEightDirections) {
    // The direction changes halfway between two neighbours, at 22.5 degrees. A diagonal takes the
    // longer leg: {17, 1} is 7 right and 9 up, so it ends 9 away on both axes, at {19, 1}.
    const Point start{10, 10};
    const struct {
        Point end;
        Point snapped;
    } cases[] = {
        {{10, 10}, {10, 10}}, {{20, 10}, {20, 10}}, {{20, 13}, {20, 10}}, // 16.7 degrees
        {{20, 14}, {20, 10}},                                             // 21.8 degrees
        {{20, 15}, {20, 20}},                                             // 26.6 degrees
        {{20, 20}, {20, 20}}, {{14, 20}, {10, 20}}, {{15, 20}, {20, 20}},
        {{0, 11}, {0, 10}},   {{10, -5}, {10, -5}}, {{3, 4}, {3, 3}}, // up left
        {{17, 1}, {19, 1}},                                           // up right, 52 degrees
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShapeCells::Snapped(start, c.end), c.snapped)
            << c.end.x << "," << c.end.y << " gave " << ShapeCells::Snapped(start, c.end).x << ","
            << ShapeCells::Snapped(start, c.end).y;
}
