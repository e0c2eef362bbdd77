#include "document/BlockStep.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Whether all count bytes at cells are alike: each equals the one after it.
bool AllAlike(const std::uint8_t* cells, std::size_t count) {
    return count <= 1 || std::memcmp(cells, cells + 1, count - 1) == 0;
}

} // namespace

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
        layers.push_back(LayerBlock{LevelLayer::Background, std::move(*background), {}, {}, {}, 0});
    if (foreground)
        layers.push_back(LayerBlock{LevelLayer::Foreground, std::move(*foreground), {}, {}, {}, 0});
}

void BlockStep::KeepOldCells(const LevelData& level, LayerBlock& block) const {
    const CellLayer& layer =
        block.layer == LevelLayer::Background ? level.background : level.foreground;
    const auto rows = std::size_t(rect.height);
    std::vector<std::uint8_t> oldValue(std::size_t(rect.width));
    std::vector<std::size_t> oldStart(std::size_t(rect.width), kUniform);
    // First which columns were alike, then one block for the others.
    std::size_t keptBytes = 0;
    for (int column = 0; column < rect.width; ++column) {
        const std::uint8_t* cells = layer[rect.x + column] + rect.y;
        oldValue[std::size_t(column)] = cells[0];
        if (!AllAlike(cells, rows)) {
            oldStart[std::size_t(column)] = keptBytes;
            keptBytes += rows;
        }
    }
    PageBlock keptCells;
    if (keptBytes > 0) {
        keptCells = PageBlock(keptBytes);
        for (int column = 0; column < rect.width; ++column)
            if (const std::size_t start = oldStart[std::size_t(column)]; start != kUniform)
                std::memcpy(keptCells.data() + start, layer[rect.x + column] + rect.y, rows);
    }
    block.oldValue = std::move(oldValue);
    block.oldStart = std::move(oldStart);
    block.kept = std::move(keptCells);
    block.keptBytes = keptBytes;
}

void BlockStep::SwapCells(LevelData& level, LayerBlock& block) const {
    CellLayer& layer = LayerOf(level, block.layer);
    const auto rows = std::size_t(rect.height);
    // One column at a time through a buffer that stays in the cache, so
    // each column is three plain copies.
    std::uint8_t buffer[4096];
    for (int column = 0; column < rect.width; ++column) {
        std::uint8_t* cells = layer[rect.x + column] + rect.y;
        std::uint8_t* given = block.content.cells.data() + std::size_t(column) * rows;
        for (std::size_t from = 0; from < rows; from += sizeof buffer) {
            const std::size_t count = std::min(sizeof buffer, rows - from);
            std::memcpy(buffer, cells + from, count);
            std::memcpy(cells + from, given + from, count);
            std::memcpy(given + from, buffer, count);
        }
    }
}

void BlockStep::WriteNewCells(LevelData& level, const LayerBlock& block) const {
    CellLayer& layer = LayerOf(level, block.layer);
    const auto rows = std::size_t(rect.height);
    for (int column = 0; column < rect.width; ++column) {
        std::uint8_t* cells = layer[rect.x + column] + rect.y;
        if (block.content.uniform)
            std::memset(cells, *block.content.uniform, rows);
        else
            std::memcpy(cells, block.content.cells.data() + std::size_t(column) * rows, rows);
    }
}

CellRect BlockStep::Apply(LevelData& level) {
    if (rect.empty())
        return rect;
    // The old cells of every layer first, so that running out of memory
    // changes nothing; at a redo they are kept already.
    if (!kept) {
        for (LayerBlock& block : layers)
            if (block.content.uniform)
                KeepOldCells(level, block);
        kept = true;
    }
    for (LayerBlock& block : layers) {
        if (block.content.uniform)
            WriteNewCells(level, block);
        else
            SwapCells(level, block);
    }
    return rect;
}

CellRect BlockStep::Revert(LevelData& level) {
    if (!kept)
        return rect;
    const auto rows = std::size_t(rect.height);
    for (LayerBlock& block : layers) {
        if (!block.content.uniform) {
            SwapCells(level, block);
            continue;
        }
        CellLayer& layer = LayerOf(level, block.layer);
        for (int column = 0; column < rect.width; ++column) {
            std::uint8_t* cells = layer[rect.x + column] + rect.y;
            const std::size_t start = block.oldStart[std::size_t(column)];
            if (start == kUniform)
                std::memset(cells, block.oldValue[std::size_t(column)], rows);
            else
                std::memcpy(cells, block.kept.data() + start, rows);
        }
    }
    return rect;
}

std::size_t BlockStep::ByteSize() const {
    std::size_t bytes = sizeof(BlockStep) + layers.capacity() * sizeof(LayerBlock);
    for (const LayerBlock& block : layers)
        bytes += block.content.cells.capacity() + block.oldValue.capacity() +
                 block.oldStart.capacity() * sizeof(std::size_t) + block.keptBytes;
    return bytes;
}
