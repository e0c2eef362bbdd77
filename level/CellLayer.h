#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// One layer of a level: width columns of height bytes, column-major, in a
// single block. layer[x] yields column x, so layer[x][y] is cell (x, y).
// A default-constructed layer is unallocated; a layer of width 0 is
// allocated but holds no cells.
class CellLayer {
public:
    CellLayer() = default;

    // Allocates width x height cells, all zero. Sizes must not be negative.
    CellLayer(int width, int height);

    // Allocates without clearing, for readers that overwrite every cell.
    static CellLayer ForOverwrite(int width, int height);

    CellLayer(CellLayer&&) noexcept = default;
    CellLayer& operator=(CellLayer&&) noexcept = default;
    CellLayer(const CellLayer& other);
    CellLayer& operator=(const CellLayer& other);

    bool isAllocated() const { return cells != nullptr; }
    int width() const { return columns; }
    int height() const { return rows; }
    std::size_t cellCount() const { return std::size_t(columns) * std::size_t(rows); }

    std::uint8_t* operator[](int x) { return cells.get() + std::size_t(x) * std::size_t(rows); }
    const std::uint8_t* operator[](int x) const {
        return cells.get() + std::size_t(x) * std::size_t(rows);
    }

    std::uint8_t* data() { return cells.get(); }
    const std::uint8_t* data() const { return cells.get(); }

    // Releases the cells; the layer is unallocated afterwards.
    void Release();

    bool operator==(const CellLayer& other) const;

private:
    std::unique_ptr<std::uint8_t[]> cells;
    int columns = 0;
    int rows = 0;
};
