#include "tools/ShapeCells.h"

#include <cstdint>

namespace ShapeCells {

Point Snapped(Point start, Point end) {
    const std::int64_t dx = std::int64_t(end.x) - start.x;
    const std::int64_t dy = std::int64_t(end.y) - start.y;
    const std::int64_t ax = dx < 0 ? -dx : dx;
    const std::int64_t ay = dy < 0 ? -dy : dy;
    // Within 22.5 degrees of an axis, exactly: the smaller distance is at
    // most (sqrt 2 - 1) times the larger, that is (small + large)^2 <=
    // 2 large^2.
    const std::int64_t small = std::min(ax, ay);
    const std::int64_t large = std::max(ax, ay);
    if ((small + large) * (small + large) <= 2 * large * large) {
        if (ax >= ay)
            return {end.x, start.y};
        return {start.x, end.y};
    }
    const std::int64_t sx = dx < 0 ? -large : large;
    const std::int64_t sy = dy < 0 ? -large : large;
    return {int(start.x + sx), int(start.y + sy)};
}

} // namespace ShapeCells
