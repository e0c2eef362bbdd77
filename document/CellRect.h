#pragma once

#include <algorithm>

// A rectangle of cells: columns x .. x + width - 1, rows y .. y + height - 1.
// An edit step reports the cells it touched as one; a step that touched no
// cell (texts only) reports an empty one.
struct CellRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    static CellRect Cell(int column, int row) { return {column, row, 1, 1}; }

    bool empty() const { return width <= 0 || height <= 0; }
    int right() const { return x + width; }   // one past the last column
    int bottom() const { return y + height; } // one past the last row
    bool Contains(int column, int row) const {
        return column >= x && column < right() && row >= y && row < bottom();
    }

    // The smallest rectangle holding both; an empty one adds nothing.
    CellRect United(const CellRect& other) const {
        if (other.empty())
            return *this;
        if (empty())
            return other;
        const int left = std::min(x, other.x);
        const int top = std::min(y, other.y);
        return {left, top, std::max(right(), other.right()) - left,
                std::max(bottom(), other.bottom()) - top};
    }

    bool operator==(const CellRect&) const = default;
};
