#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A layer's cells as JSON rows, the form the level document and a copied
// cell block share: an array of height rows, each an array of width
// integers 0..255, one row per line.
namespace LayerRows {

// Appends the rows of width x height cells held column by column, column x
// starting at cells + x * columnStride, at the indent of a top-level key:
// "[\n    [1, 2],\n    [3, 4]\n  ]", or "[]" without rows. With handOn,
// out is handed on (and is then to be emptied by it) whenever it holds
// pieceSize bytes or more between rows, so that a large layer is written
// in pieces instead of whole.
void Append(std::string& out, const std::uint8_t* cells, std::size_t columnStride, int width,
            int height, const std::function<void(std::string&)>& handOn = {},
            std::size_t pieceSize = 64 * 1024);

} // namespace LayerRows

// Collects a layer's rows from a JSON parser's events and checks them
// against the expected size once the document is read. Rows and cells
// beyond maxKept are counted, not kept, so memory stays linear in the
// document whatever it holds.
class LayerRowsReader {
public:
    explicit LayerRowsReader(std::size_t maxKept) : most(maxKept) {}

    // The layer's value is an array; room for expectedCells is made at once
    // (the caller bounds it by what the document can hold).
    void Begin(std::size_t expectedCells);
    bool IsArray() const { return isArray; }
    // A row starts: an array (its cells follow) or any other value.
    void Row(bool rowIsArray);
    // A cell of the current row: its integer value, or none for any other
    // value (a text, a container).
    void Cell(std::optional<std::int64_t> value);

    // Checks rows x columns and writes them column by column into out
    // (column x at out + x * rows). Returns "" or what is wrong, prefixed
    // with where ("background[2]: expected 5 cells, found 4"). out must
    // hold rows x columns cells; nothing is written on failure. The rows
    // kept are released either way.
    std::string Finish(const std::string& where, std::size_t columns, std::size_t rows,
                       std::uint8_t* out);
    // The same check alone, without writing anything.
    std::string Check(const std::string& where, std::size_t columns, std::size_t rows) const;

private:
    struct KeptRow {
        bool isArray = false;
        std::size_t cells = 0;
        std::size_t start = 0; // of its kept cells in cells
    };

    std::size_t most;
    bool isArray = false;
    std::size_t rowCount = 0;
    std::vector<KeptRow> kept; // the first rows, up to most
    std::vector<std::uint8_t> cells;
    std::optional<std::pair<std::size_t, std::size_t>> firstBadCell; // row, cell
};
