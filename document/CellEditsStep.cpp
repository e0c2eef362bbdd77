/*
 * Keeps cell changes in the order they were made, to be run forwards by Apply and backwards by
 * Revert. Add only queues a change, while Extend also carries it out at once; both widen the
 * rectangle that Apply and Revert report.
 */
#include "document/CellEditsStep.h"

CellEditsStep::CellEditsStep(LevelLayer layer, int x, int y, std::uint8_t value) {
    Add(layer, x, y, value);
}

void CellEditsStep::Add(LevelLayer layer, int x, int y, std::uint8_t value) {
    // Levels that can be edited cell by cell are at most 16384 wide.
    changes.push_back(CellChange{std::uint16_t(x), std::uint16_t(y), layer, 0, value});
    touched = touched.United(CellRect::Cell(x, y));
}

CellRect CellEditsStep::Extend(LevelData& level, LevelLayer layer, int x, int y,
                               std::uint8_t value) {
    std::uint8_t& cell = LayerOf(level, layer)[x][y];
    changes.push_back(CellChange{std::uint16_t(x), std::uint16_t(y), layer, cell, value});
    cell = value;
    touched = touched.United(CellRect::Cell(x, y));
    return CellRect::Cell(x, y);
}

CellRect CellEditsStep::Apply(LevelData& level) {
    for (CellChange& change : changes) {
        std::uint8_t& cell = LayerOf(level, change.layer)[change.x][change.y];
        // Read afresh at every Apply, which replaces the placeholder 0 that Add stored.
        change.before = cell;
        cell = change.after;
    }
    return touched;
}

CellRect CellEditsStep::Revert(LevelData& level) {
    // Backwards, because a cell set twice holds two changes: 5 to 7 and 7 to 9 must end at 5,
    // while forwards they would end at 7.
    for (auto it = changes.rbegin(); it != changes.rend(); ++it)
        LayerOf(level, it->layer)[it->x][it->y] = it->before;
    return touched;
}

std::size_t CellEditsStep::ByteSize() const {
    return sizeof(CellEditsStep) + changes.capacity() * sizeof(CellChange);
}
