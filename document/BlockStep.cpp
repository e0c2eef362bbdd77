#include "document/BlockStep.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Whether all count bytes at cells are alike: each equals the one after it.
bool AllAlike(const std::uint8_t* cells, std::size_t count) {
    return count <= 1 || std::memcmp(cells, cells + 1, count - 1) == 0;
}

// Sets columns [first, last) of the rectangle to one value each, as given by
// valueOf(column). Where the rectangle spans whole columns they lie end to
// end, so a run of columns with one value is one memset: a large one
// streams past the cache instead of reading every line in before writing it.
template <typename ValueOf>
void SetColumns(CellLayer& layer, const CellRect& rect, ValueOf valueOf) {
    const auto rows = std::size_t(rect.height);
    const bool wholeColumns = rect.y == 0 && rect.height == layer.height();
    for (int column = 0; column < rect.width;) {
        const std::uint8_t value = valueOf(column);
        int end = column + 1;
        while (wholeColumns && end < rect.width && valueOf(end) == value)
            ++end;
        std::memset(layer[rect.x + column] + rect.y, value, rows * std::size_t(end - column));
        column = end;
    }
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

void BlockStep::KeepOldCellsAndWrite(LevelData& level, LayerBlock& block) const {
    CellLayer& layer = LayerOf(level, block.layer);
    const std::uint8_t value = *block.content.uniform;
    const auto rows = std::size_t(rect.height);
    std::vector<std::uint8_t> oldValue(std::size_t(rect.width));
    std::vector<std::size_t> oldStart(std::size_t(rect.width), kUniform);
    // A column whose cells were alike is written as soon as it is read, while
    // it is in the cache; the others wait for one block to keep them in.
    std::size_t keptBytes = 0;
    for (int column = 0; column < rect.width; ++column) {
        std::uint8_t* cells = layer[rect.x + column] + rect.y;
        oldValue[std::size_t(column)] = cells[0];
        if (AllAlike(cells, rows)) {
            std::memset(cells, value, rows);
        } else {
            oldStart[std::size_t(column)] = keptBytes;
            keptBytes += rows;
        }
    }
    PageBlock keptCells;
    if (keptBytes > 0) {
        try {
            keptCells = PageBlock(keptBytes);
        } catch (...) {
            for (int column = 0; column < rect.width; ++column)
                if (oldStart[std::size_t(column)] == kUniform)
                    std::memset(layer[rect.x + column] + rect.y, oldValue[std::size_t(column)], rows);
            throw;
        }
        for (int column = 0; column < rect.width; ++column) {
            if (const std::size_t start = oldStart[std::size_t(column)]; start != kUniform) {
                std::uint8_t* cells = layer[rect.x + column] + rect.y;
                std::memcpy(keptCells.data() + start, cells, rows);
                std::memset(cells, value, rows);
            }
        }
    }
    block.oldValue = std::move(oldValue);
    block.oldStart = std::move(oldStart);
    block.kept = std::move(keptCells);
    block.keptBytes = keptBytes;
}

void BlockStep::PutOldCellsBack(LevelData& level, const LayerBlock& block) const {
    CellLayer& layer = LayerOf(level, block.layer);
    if (block.keptBytes == 0) {
        SetColumns(layer, rect, [&block](int column) { return block.oldValue[std::size_t(column)]; });
        return;
    }
    const auto rows = std::size_t(rect.height);
    for (int column = 0; column < rect.width; ++column) {
        std::uint8_t* cells = layer[rect.x + column] + rect.y;
        const std::size_t start = block.oldStart[std::size_t(column)];
        if (start == kUniform)
            std::memset(cells, block.oldValue[std::size_t(column)], rows);
        else
            std::memcpy(cells, block.kept.data() + start, rows);
    }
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
    if (block.content.uniform) {
        const std::uint8_t value = *block.content.uniform;
        SetColumns(layer, rect, [value](int) { return value; });
        return;
    }
    const auto rows = std::size_t(rect.height);
    for (int column = 0; column < rect.width; ++column)
        std::memcpy(layer[rect.x + column] + rect.y,
                    block.content.cells.data() + std::size_t(column) * rows, rows);
}

CellRect BlockStep::Apply(LevelData& level) {
    if (rect.empty())
        return rect;
    if (kept) {
        // A redo: the old cells are kept already.
        for (LayerBlock& block : layers) {
            if (block.content.uniform)
                WriteNewCells(level, block);
            else
                SwapCells(level, block);
        }
        return rect;
    }
    // The old cells of every layer kept before any given cells go in, so
    // that running out of memory leaves the level as it was.
    std::size_t done = 0;
    try {
        for (; done < layers.size(); ++done)
            if (layers[done].content.uniform)
                KeepOldCellsAndWrite(level, layers[done]);
    } catch (...) {
        for (std::size_t index = 0; index < done; ++index) {
            LayerBlock& block = layers[index];
            if (!block.content.uniform)
                continue;
            PutOldCellsBack(level, block);
            block = LayerBlock{block.layer, std::move(block.content), {}, {}, {}, 0};
        }
        throw;
    }
    kept = true;
    for (LayerBlock& block : layers)
        if (!block.content.uniform)
            SwapCells(level, block);
    return rect;
}

CellRect BlockStep::Revert(LevelData& level) {
    if (!kept)
        return rect;
    for (LayerBlock& block : layers) {
        if (block.content.uniform)
            PutOldCellsBack(level, block);
        else
            SwapCells(level, block);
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
