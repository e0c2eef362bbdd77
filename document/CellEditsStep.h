#pragma once

#include "document/EditStep.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Cells set one by one, in order: a paint stroke, a right-click element.
// Each cell keeps its old and new value, so a cell set twice in one step
// comes back right. A cell may already hold its new value; it is kept all
// the same, since the edit still marks the level.
class CellEditsStep : public EditStep {
public:
    CellEditsStep() = default;
    // One cell of layer set to value.
    CellEditsStep(LevelLayer layer, int x, int y, std::uint8_t value);

    // Adds a cell to set at the next Apply.
    void Add(LevelLayer layer, int x, int y, std::uint8_t value);
    // Sets the cell on level now and keeps it, as a stroke grows: the step
    // stays applied. Returns the cell.
    CellRect Extend(LevelData& level, LevelLayer layer, int x, int y, std::uint8_t value);

    bool empty() const { return changes.empty(); }

    CellRect Apply(LevelData& level) override;
    CellRect Revert(LevelData& level) override;
    std::size_t ByteSize() const override;

private:
    struct CellChange {
        std::uint16_t x, y;
        LevelLayer layer;
        std::uint8_t before, after;
    };

    std::vector<CellChange> changes;
    CellRect touched;
};
