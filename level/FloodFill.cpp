#include "level/FloodFill.h"

#include <bit>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// A stretch of one column still to be searched for runs of the start value.
// The run that led here lies in column - direction over rows [parentTop,
// parentBottom] and is filled already, so the cells of that column next to
// it need no second look.
struct Seed {
    int column;
    int top;
    int bottom;
    int parentTop;
    int parentBottom;
    int direction;
};

#if defined(__SSE2__)
// One bit per byte of the 16 at cells: set where the byte equals value.
unsigned EqualMask(const std::uint8_t* cells, __m128i value) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells));
    return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, value)));
}
#endif

// The first row in [from, end) whose cell equals value (equal) or differs
// from it (!equal); end when there is none.
template <bool equal>
int FindDown(const std::uint8_t* cells, int from, int end, std::uint8_t value) {
    // The first cell alone first: in a maze most runs and gaps are short, and
    // a wide load could reach into the next cache line for nothing.
    if (from >= end)
        return end;
    if ((cells[from] == value) == equal)
        return from;
    int y = from + 1;
#if defined(__SSE2__)
    const __m128i wide = _mm_set1_epi8(char(value));
    constexpr unsigned flip = equal ? 0u : 0xffffu;
    for (; y + 32 <= end; y += 32) {
        const unsigned low = EqualMask(cells + y, wide) ^ flip;
        const unsigned high = EqualMask(cells + y + 16, wide) ^ flip;
        if ((low | high) != 0)
            return y + std::countr_zero(low | high << 16);
    }
    if (y + 16 <= end) {
        const unsigned mask = EqualMask(cells + y, wide) ^ flip;
        if (mask != 0)
            return y + std::countr_zero(mask);
        y += 16;
    }
#endif
    for (; y < end; ++y)
        if ((cells[y] == value) == equal)
            return y;
    return end;
}

// The top row of the stretch of cells equal to value that ends just above
// row end.
int RunTop(const std::uint8_t* cells, int end, std::uint8_t value) {
    if (end == 0 || cells[end - 1] != value)
        return end;
    int y = end - 1;
#if defined(__SSE2__)
    const __m128i wide = _mm_set1_epi8(char(value));
    for (; y >= 16; y -= 16) {
        const unsigned differs = EqualMask(cells + y - 16, wide) ^ 0xffffu;
        if (differs != 0)
            return y - 16 + std::bit_width(differs);
    }
#endif
    while (y > 0 && cells[y - 1] == value)
        --y;
    return y;
}

class Filler {
public:
    Filler(CellLayer& target, std::uint8_t from, std::uint8_t to)
        : layer(target), value(from), tile(to) {}

    // Fills the run through (column, row), which holds value, and queues the
    // columns on both sides of it.
    void Start(int column, int row) {
        std::uint8_t* cells = layer[column];
        const int top = RunTop(cells, row, value);
        const int bottom = FillFrom(cells, top, row);
        Queue(column + 1, top, bottom, top, bottom, 1);
        Queue(column - 1, top, bottom, top, bottom, -1);
    }

    // Works through the queue until no seed is left; returns the cells filled.
    std::size_t Run() {
        while (!work.empty()) {
            const Seed seed = work.back();
            work.pop_back();
            Search(seed);
        }
        return filled;
    }

private:
    // Fills from top down to the end of the run that holds row; returns the
    // run's bottom row.
    int FillFrom(std::uint8_t* cells, int top, int row) {
        const int bottom = FindDown<false>(cells, row + 1, layer.height(), value) - 1;
        std::memset(cells + top, tile, std::size_t(bottom - top + 1));
        filled += std::size_t(bottom - top + 1);
        return bottom;
    }

    void Queue(int column, int top, int bottom, int parentTop, int parentBottom, int direction) {
        if (top <= bottom && column >= 0 && column < layer.width())
            work.push_back({column, top, bottom, parentTop, parentBottom, direction});
    }

    void Search(const Seed& seed) {
        std::uint8_t* cells = layer[seed.column];
        const int back = seed.column - seed.direction;
        int y = seed.top;
        for (;;) {
            y = FindDown<true>(cells, y, seed.bottom + 1, value);
            if (y > seed.bottom)
                return;
            // Only a run met at the seed's first row can reach above it: the
            // rows searched before any later run hold other values.
            const int top = y == seed.top ? RunTop(cells, y, value) : y;
            const int bottom = FillFrom(cells, top, y);
            Queue(seed.column + seed.direction, top, bottom, top, bottom, seed.direction);
            Queue(back, top, seed.parentTop - 1, top, bottom, -seed.direction);
            Queue(back, seed.parentBottom + 1, bottom, top, bottom, -seed.direction);
            // The row below the run holds another value (or is off the layer).
            y = bottom + 2;
        }
    }

    CellLayer& layer;
    const std::uint8_t value;
    const std::uint8_t tile;
    std::vector<Seed> work;
    std::size_t filled = 0;
};

} // namespace

std::size_t FloodFillBackground(CellLayer& layer, int column, int row, std::uint8_t tile) {
    if (!layer.isAllocated() || column < 0 || row < 0 || column >= layer.width() ||
        row >= layer.height())
        return 0;
    const std::uint8_t value = layer[column][row];
    if (value == tile)
        return 0;

    Filler filler(layer, value, tile);
    filler.Start(column, row);
    return filler.Run();
}
