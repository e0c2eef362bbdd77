#pragma once

#include "document/EditStep.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// The cells of a w x h rectangle, both layers or one, before and after:
// what paste, move and the shape tools change. A layer's new cells are
// either given cell by cell (column by column, like the layer) or are one
// value for the whole rectangle; a uniform layer keeps only its old cells,
// so a rectangle filled with one tile costs one byte a cell, and its Apply
// and Revert are a copy and a fill per column.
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
    struct LayerBlock {
        LevelLayer layer;
        LayerContent content;
        // The old cells, kept at Apply; not initialised before.
        std::unique_ptr<std::uint8_t[]> before;
    };

    std::size_t CellCount() const;
    void ApplyLayer(LevelData& level, LayerBlock& block) const;

    CellRect rect;
    std::vector<LayerBlock> layers;
};
