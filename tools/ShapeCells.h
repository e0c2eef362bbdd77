#pragma once

#include "tools/CellLine.h"

#include <algorithm>
#include <cstdlib>

// The cells of the shapes the shape tools draw between the cell a drag
// started at and the cell it is at now.
namespace ShapeCells {

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

// Columns x .. x + width - 1, rows y .. y + height - 1.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    bool Contains(int column, int row) const {
        return column >= x && column < x + width && row >= y && row < y + height;
    }
    bool operator==(const Rect&) const = default;
};

// The rectangle with corners a and b, both included, in either order.
inline Rect Spanned(Point a, Point b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x) + 1,
            std::abs(a.y - b.y) + 1};
}

// The part of r inside a level of width x height cells (empty when none).
inline Rect Clipped(const Rect& r, int width, int height) {
    const int left = std::max(r.x, 0);
    const int top = std::max(r.y, 0);
    const int right = std::min(r.x + r.width, width);
    const int bottom = std::min(r.y + r.height, height);
    if (left >= right || top >= bottom)
        return {};
    return {left, top, right - left, bottom - top};
}

// Visits each cell on the edge of r once: the top row, the bottom row, then
// the two side columns between them.
template <typename Visit> void ForEachOutlineCell(const Rect& r, Visit&& visit) {
    if (r.empty())
        return;
    const int right = r.x + r.width - 1;
    const int bottom = r.y + r.height - 1;
    for (int x = r.x; x <= right; ++x)
        visit(x, r.y);
    if (bottom != r.y)
        for (int x = r.x; x <= right; ++x)
            visit(x, bottom);
    for (int y = r.y + 1; y < bottom; ++y) {
        visit(r.x, y);
        if (right != r.x)
            visit(right, y);
    }
}

// Visits the cells of the straight line from a to b as a paint stroke
// walks between two pointer positions (ForEachCellOnLine).
template <typename Visit> void ForEachLineCell(Point a, Point b, Visit&& visit) {
    ForEachCellOnLine(a.x, a.y, b.x, b.y, visit);
}

// The end of a line from start snapped to the nearest of the eight
// directions: horizontal, vertical or 45 degrees. A diagonal keeps the
// larger of the two distances, so the end never moves toward the start.
Point Snapped(Point start, Point end);

} // namespace ShapeCells
