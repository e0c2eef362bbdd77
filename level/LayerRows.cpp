/*
 * Turns a layer's column-major cells into JSON rows and gathers such rows back from parser events.
 * Begin, Row and Cell store the bytes row after row and note the first bad value without stopping.
 * Check then compares the counts with the expected size, and Finish transposes the bytes into
 * columns. A wrong shape is therefore reported ahead of a bad value, wherever each stood in the
 * document.
 */
#include "level/LayerRows.h"

#include <algorithm>
#include <charconv>

namespace LayerRows {

void Append(std::string& out, const std::uint8_t* cells, std::size_t columnStride, int width,
            int height, const std::function<void(std::string&)>& handOn, std::size_t pieceSize) {
    out += '[';
    for (int y = 0; y < height; ++y) {
        if (handOn && out.size() >= pieceSize)
            handOn(out);
        out += y == 0 ? "\n    [" : ",\n    [";
        for (int x = 0; x < width; ++x) {
            if (x > 0)
                out += ", ";
            // The stride may exceed height, so a block can be written out of a taller layer: with
            // stride 5, x 2 and y 1 give index 11.
            const std::uint8_t cell = cells[std::size_t(x) * columnStride + std::size_t(y)];
            char digits[4];
            const auto end = std::to_chars(digits, digits + sizeof digits, int(cell)).ptr;
            out.append(digits, end);
        }
        out += ']';
    }
    out += height > 0 ? "\n  ]" : "]";
}

} // namespace LayerRows

namespace {

std::string CountProblem(bool isArray, std::size_t count, const std::string& where,
                         std::size_t expected, const char* what) {
    if (!isArray)
        return where + ": expected an array of " + std::to_string(expected) + " " + what;
    if (count != expected)
        return where + ": expected " + std::to_string(expected) + " " + what + ", found " +
               std::to_string(count);
    return {};
}

} // namespace

void LayerRowsReader::Begin(std::size_t expectedCells) {
    isArray = true;
    cells.reserve(std::min(expectedCells, most * most));
}

void LayerRowsReader::Row(bool rowIsArray) {
    const std::size_t row = rowCount++;
    // Rows may differ in length, so each one records where its bytes begin.
    if (row < most)
        kept.push_back({rowIsArray, 0, cells.size()});
}

void LayerRowsReader::Cell(std::optional<std::int64_t> value) {
    // Past the limit kept.back() is still the last kept row, and these cells would be counted into
    // it.
    if (rowCount == 0 || rowCount > most)
        return;
    KeptRow& row = kept.back();
    // Counted before the limit is tested, so that Check sees the row's real length.
    const std::size_t x = row.cells++;
    if (x >= most)
        return;
    const bool isByte = value && *value >= 0 && *value <= 255;
    if (!isByte && !firstBadCell)
        firstBadCell.emplace(rowCount - 1, x);
    // A bad value still stores a 0, which keeps later cells of the row at start + x.
    cells.push_back(isByte ? std::uint8_t(*value) : 0);
}

std::string LayerRowsReader::Check(const std::string& where, std::size_t columns,
                                   std::size_t rows) const {
    std::string problem = CountProblem(isArray, rowCount, where, rows, "rows");
    // kept has at most `most` entries, so rows must not exceed that.
    for (std::size_t y = 0; problem.empty() && y < rows; ++y)
        problem = CountProblem(kept[y].isArray, kept[y].cells,
                               where + "[" + std::to_string(y) + "]", columns, "cells");
    if (problem.empty() && firstBadCell)
        problem = where + "[" + std::to_string(firstBadCell->first) + "][" +
                  std::to_string(firstBadCell->second) + "]: expected an integer 0..255";
    return problem;
}

std::string LayerRowsReader::Finish(const std::string& where, std::size_t columns, std::size_t rows,
                                    std::uint8_t* out) {
    std::string problem = Check(where, columns, rows);
    if (problem.empty()) {
        // Rows in bands, so that each column is written in runs.
        constexpr std::size_t kBand = 64;
        for (std::size_t top = 0; top < rows; top += kBand) {
            const std::size_t bottom = std::min(rows, top + kBand);
            for (std::size_t x = 0; x < columns; ++x) {
                std::uint8_t* column = out + x * rows;
                for (std::size_t y = top; y < bottom; ++y)
                    column[y] = cells[kept[y].start + x];
            }
        }
    }
    *this = LayerRowsReader(most);
    return problem;
}
