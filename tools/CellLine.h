#pragma once

#include <cstdlib>

// Visits every cell of the straight line from (x0, y0) to (x1, y1), both
// ends included, in order from the first, one step at a time as Bresenham's
// line rasterizer walks it: each cell touches the one before it by a side or
// a corner. A paint stroke uses it to fill the cells between two pointer
// positions, so a fast drag leaves no gap.
template <typename Visit> void ForEachCellOnLine(int x0, int y0, int x1, int y1, Visit&& visit) {
    const long long dx = std::llabs(static_cast<long long>(x1) - x0);
    const long long dy = -std::llabs(static_cast<long long>(y1) - y0);
    const int stepX = x0 < x1 ? 1 : -1;
    const int stepY = y0 < y1 ? 1 : -1;
    long long error = dx + dy;
    for (int x = x0, y = y0;;) {
        visit(x, y);
        if (x == x1 && y == y1)
            return;
        const long long twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += stepX;
        }
        if (twice <= dx) {
            error += dx;
            y += stepY;
        }
    }
}
