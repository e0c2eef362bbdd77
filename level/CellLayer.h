#pragma once

#include "level/PageBlock.h"

#include <cstddef>
#include <cstdint>

// One layer of a level: width columns of height bytes, column-major, in a
// single block (see PageBlock: large layers sit on huge pages where the
// system offers them). layer[x] yields column x, so layer[x][y] is cell
// (x, y).
// A default-constructed layer is unallocated; a layer of width 0 is
// allocated but holds no cells.
class CellLayer {
public:
    CellLayer() = default;

    // Allocates width x height cells, all zero. Sizes must not be negative.
    // Throws std::bad_alloc when the memory cannot be had.
    CellLayer(int width, int height);

    CellLayer(CellLayer&&) noexcept = default;
    CellLayer& operator=(CellLayer&&) noexcept = default;
    CellLayer(const CellLayer& other);
    CellLayer& operator=(const CellLayer& other);

    bool isAllocated() const { return cells.isAllocated(); }
    int width() const { return columns; }
    int height() const { return rows; }
    std::size_t cellCount() const { return std::size_t(columns) * std::size_t(rows); }

    std::uint8_t* operator[](int x) { return cells.data() + std::size_t(x) * std::size_t(rows); }
    const std::uint8_t* operator[](int x) const {
        return cells.data() + std::size_t(x) * std::size_t(rows);
    }

    std::uint8_t* data() { return cells.data(); }
    const std::uint8_t* data() const { return cells.data(); }

    // Has the system supply both layers' memory now, in parallel (see
    // PageBlock::FaultInTogether), ahead of writing every cell.
    static void FaultInTogether(CellLayer& first, CellLayer& second) {
        PageBlock::FaultInTogether({&first.cells, &second.cells});
    }

    // Releases the cells; the layer is unallocated afterwards.
    void Release();

    bool operator==(const CellLayer& other) const;

private:
    PageBlock cells;
    int columns = 0;
    int rows = 0;
};
