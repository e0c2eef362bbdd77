#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct LevelData;

// Both layers of a width x height block of cells, apart from any level:
// what copy puts on the clipboard and paste and move carry over the map.
// Cells lie column by column, as in a level's layers: cell (x, y) of a
// layer is cells[x * height + y].
class CellBlock {
public:
    // An empty block, 0 x 0.
    CellBlock() = default;
    // width x height cells of background 0 and no element: what erasing
    // leaves. Throws std::bad_alloc when the memory cannot be had.
    CellBlock(int width, int height);

    // The cells of level in columns x .. x + width - 1, rows y .. y +
    // height - 1; the rectangle must lie inside the level. Throws
    // std::bad_alloc.
    static CellBlock CopyOf(const LevelData& level, int x, int y, int width, int height);

    int Width() const { return columns; }
    int Height() const { return rows; }
    std::size_t CellCount() const { return std::size_t(columns) * std::size_t(rows); }
    bool IsEmpty() const { return CellCount() == 0; }

    std::uint8_t Tile(int x, int y) const { return background[Index(x, y)]; }
    std::uint8_t Element(int x, int y) const { return foreground[Index(x, y)]; }
    void SetTile(int x, int y, std::uint8_t tile) { background[Index(x, y)] = tile; }
    void SetElement(int x, int y, std::uint8_t element) { foreground[Index(x, y)] = element; }

    // A layer's cells, column by column.
    const std::vector<std::uint8_t>& Tiles() const { return background; }
    const std::vector<std::uint8_t>& Elements() const { return foreground; }
    std::vector<std::uint8_t>& Tiles() { return background; }
    std::vector<std::uint8_t>& Elements() { return foreground; }

    bool operator==(const CellBlock&) const = default;

private:
    std::size_t Index(int x, int y) const { return std::size_t(x) * std::size_t(rows) + y; }

    int columns = 0;
    int rows = 0;
    std::vector<std::uint8_t> background;
    std::vector<std::uint8_t> foreground;
};
