/*
 * Runs the level check into a sink that keeps only cell positions as bits, then moves the bitmap
 * out.
 */
#include "check/InvalidCells.h"

void InvalidCellSink::Line(const ValidationLine& line) {
    if (line.cellX < 0 || line.cellY < 0)
        return;
    if (cells.empty())
        cells = CellBitmap(0, columns, rows);
    cells.Set(line.cellX, line.cellY);
}

CellBitmap InvalidCells(const LevelData& level) {
    InvalidCellSink sink(level.width, level.height);
    ValidateLevel(level, sink);
    return sink.TakeCells();
}
