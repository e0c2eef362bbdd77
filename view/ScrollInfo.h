#pragma once

#include <algorithm>

// The state of one scroll bar: a range from minimum to maximum, a page and a
// position. Positions run from minimum to maximum - max(page - 1, 0), so
// with the maximum set to the full size the last position leaves one pixel
// beyond the end in view.
struct ScrollInfo {
    int minimum = 0;
    int maximum = 0;
    int page = 1;
    int position = 0;

    // The largest position the bar accepts.
    int LastPosition() const { return std::max(minimum, maximum - std::max(page - 1, 0)); }

    // The bar is shown only while its page leaves part of the range out.
    bool IsNeeded() const { return page <= maximum - minimum; }

    // Moves every value into its accepted range, as the bar does on a write.
    ScrollInfo Accepted() const {
        ScrollInfo result = *this;
        result.maximum = std::max(minimum, maximum);
        result.page = std::clamp(page, 0, result.maximum - minimum + 1);
        result.position = std::clamp(position, minimum, result.LastPosition());
        return result;
    }
};
