#include "check/InvalidCells.h"

#include "check/Validator.h"

namespace {

class CellCollector : public ValidationSink {
public:
    explicit CellCollector(CellBitmap& target) : cells(target) {}

    void Line(const ValidationLine& line) override {
        if (line.cellX >= 0 && line.cellY >= 0)
            cells.Set(line.cellX, line.cellY);
    }

private:
    CellBitmap& cells;
};

} // namespace

CellBitmap InvalidCells(const LevelData& level) {
    CellBitmap cells(0, level.width, level.height);
    CellCollector collector(cells);
    ValidateLevel(level, collector);
    return cells;
}
