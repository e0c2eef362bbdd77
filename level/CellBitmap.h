#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One bit per cell over a band of whole columns of a layer, column by
// column like the layer itself and without gaps: bit (x - firstColumn) *
// height + y of the words stands for cell (x, y). What a fill changed fits
// in it with one bit per cell of the columns it touched.
class CellBitmap {
public:
    CellBitmap() = default;

    // Columns first .. first + count - 1 of a layer of the given height, all
    // bits clear.
    CellBitmap(int firstColumn, int columnCount, int height);

    int firstColumn() const { return first; }
    int columnCount() const { return columns; }
    int height() const { return rows; }
    bool empty() const { return columns == 0 || rows == 0; }

    // False for every cell outside the band.
    bool Contains(int x, int y) const;
    void Set(int x, int y);
    // Bits set.
    std::size_t Count() const;

    // Stores the low count bits of bits at the bits of column x from row y
    // on; count is at most 64 and the rows must lie in the column.
    void StoreBits(int x, int y, std::uint64_t bits, int count);

    const std::vector<std::uint64_t>& words() const { return bitWords; }

private:
    std::size_t BitIndex(int x, int y) const {
        return std::size_t(x - first) * std::size_t(rows) + std::size_t(y);
    }

    std::vector<std::uint64_t> bitWords;
    int first = 0;
    int columns = 0;
    int rows = 0;
};
