#include "document/BlockStep.h"

#include <cstring>
#include <utility>

BlockStep::LayerContent BlockStep::LayerContent::Cells(std::vector<std::uint8_t> cells) {
    return LayerContent{std::move(cells), std::nullopt};
}

BlockStep::LayerContent BlockStep::LayerContent::Uniform(std::uint8_t value) {
    return LayerContent{{}, value};
}

BlockStep::BlockStep(CellRect cells, std::optional<LayerContent> background,
                     std::optional<LayerContent> foreground)
    : rect(cells) {
    if (background)
        layers.push_back(LayerBlock{LevelLayer::Background, std::move(*background), nullptr});
    if (foreground)
        layers.push_back(LayerBlock{LevelLayer::Foreground, std::move(*foreground), nullptr});
}

std::size_t BlockStep::CellCount() const {
    return rect.empty() ? 0 : std::size_t(rect.width) * std::size_t(rect.height);
}

CellRect BlockStep::Apply(LevelData& level) {
    // Every old block first, so that running out of memory changes nothing.
    for (LayerBlock& block : layers)
        if (!block.before)
            block.before = std::make_unique_for_overwrite<std::uint8_t[]>(CellCount());
    for (LayerBlock& block : layers)
        ApplyLayer(level, block);
    return rect;
}

void BlockStep::ApplyLayer(LevelData& level, LayerBlock& block) const {
    CellLayer& layer = LayerOf(level, block.layer);
    const auto rows = std::size_t(rect.height);
    for (int column = 0; column < rect.width; ++column) {
        std::uint8_t* cells = layer[rect.x + column] + rect.y;
        std::uint8_t* kept = block.before.get() + std::size_t(column) * rows;
        std::memcpy(kept, cells, rows);
        if (block.content.uniform)
            std::memset(cells, *block.content.uniform, rows);
        else
            std::memcpy(cells, block.content.cells.data() + std::size_t(column) * rows, rows);
    }
}

CellRect BlockStep::Revert(LevelData& level) {
    const auto rows = std::size_t(rect.height);
    for (const LayerBlock& block : layers) {
        if (!block.before)
            continue;
        CellLayer& layer = LayerOf(level, block.layer);
        for (int column = 0; column < rect.width; ++column)
            std::memcpy(layer[rect.x + column] + rect.y,
                        block.before.get() + std::size_t(column) * rows, rows);
    }
    return rect;
}

std::size_t BlockStep::ByteSize() const {
    std::size_t bytes = sizeof(BlockStep) + layers.capacity() * sizeof(LayerBlock);
    for (const LayerBlock& block : layers)
        bytes += block.content.cells.capacity() + (block.before ? CellCount() : 0);
    return bytes;
}
