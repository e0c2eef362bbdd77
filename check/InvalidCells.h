#pragma once

#include "check/Validator.h"
#include "level/CellBitmap.h"
#include "level/LevelData.h"

// Gathers the cells a report names as invalid map data ("Invalid map data
// at location x, y") into bits over the whole map, made at the first such
// line, so that a valid level costs nothing.
class InvalidCellSink : public ValidationSink {
public:
    InvalidCellSink(int width, int height) : columns(width), rows(height) {}

    void Line(const ValidationLine& line) override;
    // The cells gathered; empty when the report named none.
    CellBitmap TakeCells() { return std::move(cells); }

private:
    CellBitmap cells;
    int columns;
    int rows;
};

// The cells the level check reports as invalid map data.
CellBitmap InvalidCells(const LevelData& level);
