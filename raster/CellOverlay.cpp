/*
 * Lays one value over the map in the form of a shape, without touching the level. The factories
 * fix form, bounds, layer and value; Cell then decides from the form whether a cell is covered,
 * and overwrites only the chosen layer's byte, leaving the other as it came in.
 */
#include "raster/CellOverlay.h"

#include <algorithm>

ShapeOverlay ShapeOverlay::Filled(QRect rect, Layer layer, std::uint8_t value) {
    return ShapeOverlay(Form::Filled, rect, layer, value);
}

ShapeOverlay ShapeOverlay::Outline(QRect rect, Layer layer, std::uint8_t value) {
    return ShapeOverlay(Form::Outline, rect, layer, value);
}

ShapeOverlay ShapeOverlay::Runs(int top, std::vector<std::pair<int, int>> runs, Layer layer,
                                std::uint8_t value) {
    // With no runs these starting values give empty bounds: columns 0 to -1, rows top to top - 1.
    int left = 0;
    int right = -1;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        left = i == 0 ? runs[i].first : std::min(left, runs[i].first);
        right = i == 0 ? runs[i].second : std::max(right, runs[i].second);
    }
    ShapeOverlay overlay(Form::Runs,
                         QRect(QPoint(left, top), QPoint(right, top + int(runs.size()) - 1)), layer,
                         value);
    overlay.rowRuns = std::move(runs);
    return overlay;
}

void ShapeOverlay::Cell(int x, int y, std::uint8_t& tile, std::uint8_t& element) const {
    bool inside = true;
    if (form == Form::Outline) {
        inside =
            x == bounds.left() || x == bounds.right() || y == bounds.top() || y == bounds.bottom();
    } else if (form == Form::Runs) {
        // The index counts rows from the top of the bounds, so y must lie within Bounds.
        const auto& run = rowRuns[std::size_t(y - bounds.top())];
        inside = x >= run.first && x <= run.second;
    }
    if (inside)
        (layer == Layer::Background ? tile : element) = value;
}
