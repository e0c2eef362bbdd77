#pragma once

#include "document/EditStep.h"
#include "level/PageBlock.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// The cells of a w x h rectangle, both layers or one, before and after:
// what paste, move and the shape tools change. A layer's new cells are
// either given cell by cell (column by column, like the layer) or are one
// value for the whole rectangle, which then costs nothing to keep. Cells
// given are traded with the rectangle's at Apply and traded back at
// Revert, so such a layer holds one copy of its cells, never old and new
// both. Under a uniform layer the old cells are kept column by column at
// the first Apply: a column whose cells were all alike keeps one byte, any
// other its cells. So a uniform rectangle keeps only the old cells, and
// over a uniform area hardly those; its Apply is a look at the old cells
// and a fill per column, its Revert a fill or a copy per column.
class BlockStep : public EditStep {
public:
    // What the step puts into one layer of the rectangle.
    struct LayerContent {
        // rect.width x rect.height cells, column by column; empty when
        // uniform is set.
        std::vector<std::uint8_t> cells;
        std::optional<std::uint8_t> uniform;

        static LayerContent Cells(std::vector<std::uint8_t> cells);
        static LayerContent Uniform(std::uint8_t value);
    };

    // rect must lie inside the level; a layer without content is left as
    // it is.
    BlockStep(CellRect rect, std::optional<LayerContent> background,
              std::optional<LayerContent> foreground);

    const CellRect& Rect() const { return rect; }

    CellRect Apply(LevelData& level) override;
    CellRect Revert(LevelData& level) override;
    std::size_t ByteSize() const override;

private:
    static constexpr std::size_t kUniform = SIZE_MAX;

    struct LayerBlock {
        LevelLayer layer;
        LayerContent content;
        // Per column of the rectangle: the old cells' one value, or where
        // in kept its old cells start (kUniform when they were alike).
        std::vector<std::uint8_t> oldValue;
        std::vector<std::size_t> oldStart;
        // On huge pages where the system offers them: a large block's old
        // cells are fresh memory, and faulting it in 4 KiB pages would cost
        // more than copying the cells.
        PageBlock kept;
        std::size_t keptBytes = 0;
    };

    // Keeps the old cells of a uniform layer's rectangle and writes its value
    // there; throws std::bad_alloc, with nothing kept and the layer as it
    // was, when the memory cannot be had.
    void KeepOldCellsAndWrite(LevelData& level, LayerBlock& block) const;
    void PutOldCellsBack(LevelData& level, const LayerBlock& block) const;
    void WriteNewCells(LevelData& level, const LayerBlock& block) const;
    // Trades a layer's given cells with the rectangle's: Apply and Revert
    // alike, so the step holds one copy of the cells, the new ones before
    // Apply and the old ones after it.
    void SwapCells(LevelData& level, LayerBlock& block) const;

    CellRect rect;
    std::vector<LayerBlock> layers;
    bool kept = false;
};
