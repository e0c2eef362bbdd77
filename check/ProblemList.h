#pragma once

#include "check/InvalidCells.h"
#include "check/Validator.h"
#include "level/CellBitmap.h"
#include "level/LevelData.h"

#include <string>
#include <vector>

// One error of the level check, reading as its line of the report, with
// where it is: a cell ("Invalid map data at location x, y") or a script
// line ("Script n, line l: Error: ..."), or neither.
struct Problem {
    std::string text;
    int cellX = -1;
    int cellY = -1;
    int scriptSlot = -1; // 0..14
    int scriptLine = 0;  // from 1

    bool operator==(const Problem&) const = default;
};

// Gathers the errors of a report as problems, and the invalid cells as
// bits (see InvalidCellSink).
class ProblemCollector : public ValidationSink {
public:
    ProblemCollector(int width, int height) : cells(width, height) {}
    void Line(const ValidationLine& line) override;

    std::vector<Problem> problems;
    InvalidCellSink cells;
};

// The problems of a level and the cells among them, from one run of the
// check; writes no report.
struct ProblemList {
    std::vector<Problem> problems;
    CellBitmap cells;

    static ProblemList Of(const LevelData& level);
};
