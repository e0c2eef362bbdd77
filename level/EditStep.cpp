#include "level/EditStep.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace {

CellLayer& LayerOf(LevelData& level, LevelLayer layer) {
    return layer == LevelLayer::Background ? level.background : level.foreground;
}

} // namespace

LevelTexts LevelTexts::Of(const LevelData& level) {
    return LevelTexts{level.title, level.description, level.playersAllowed, level.strings,
                      level.scripts};
}

void LevelTexts::ApplyTo(LevelData& level) const {
    level.title = title;
    level.description = description;
    level.playersAllowed = playersAllowed;
    level.strings = strings;
    level.scripts = scripts;
}

std::size_t LevelTexts::ByteSize() const {
    std::size_t bytes = sizeof(LevelTexts) + title.capacity() + description.capacity();
    for (const auto& text : strings)
        bytes += text.capacity();
    for (const auto& text : scripts)
        bytes += text.capacity();
    return bytes;
}

EditStep::EditStep(Change what) : change(std::move(what)) {}

EditStep EditStep::CellEdits() {
    return EditStep(CellList{});
}

EditStep EditStep::Fill(int width, int height, const std::vector<std::uint64_t>& changed,
                        std::uint8_t before, std::uint8_t after) {
    FillRegion region;
    region.height = height;
    region.before = before;
    region.after = after;
    const std::size_t cells = std::size_t(width) * std::size_t(height);
    std::size_t first = cells, last = 0; // first and one past the last set bit
    for (std::size_t word = 0; word < changed.size() && word * 64 < cells; ++word)
        if (changed[word] != 0) {
            first = std::min(first, word * 64 + std::size_t(std::countr_zero(changed[word])));
            last = word * 64 + 64 - std::size_t(std::countl_zero(changed[word]));
        }
    if (first >= cells || height == 0)
        return EditStep(std::move(region));
    region.firstColumn = int(first / std::size_t(height));
    region.columnCount = int((std::min(last, cells) - 1) / std::size_t(height)) - region.firstColumn + 1;
    const std::size_t offset = std::size_t(region.firstColumn) * std::size_t(height);
    const std::size_t count = std::size_t(region.columnCount) * std::size_t(height);
    // Copy the kept columns' bits word by word, shifted down to bit 0.
    region.bits.assign((count + 63) / 64, 0);
    const std::size_t shift = offset % 64;
    for (std::size_t word = 0; word < region.bits.size(); ++word) {
        const std::size_t source = offset / 64 + word;
        std::uint64_t bits = changed[source] >> shift;
        if (shift != 0 && source + 1 < changed.size())
            bits |= changed[source + 1] << (64 - shift);
        region.bits[word] = bits;
    }
    if (count % 64 != 0)
        region.bits.back() &= (std::uint64_t(1) << (count % 64)) - 1;
    return EditStep(std::move(region));
}

EditStep EditStep::Texts(LevelTexts before, LevelTexts after) {
    return EditStep(std::make_unique<TextChange>(TextChange{std::move(before), std::move(after)}));
}

void EditStep::RecordCell(LevelLayer layer, int x, int y, std::uint8_t before, std::uint8_t after) {
    if (auto* list = std::get_if<CellList>(&change))
        list->changes.push_back(
            CellChange{std::uint16_t(x), std::uint16_t(y), layer, before, after});
}

void EditStep::ApplyFill(LevelData& level, std::uint8_t value) const {
    const FillRegion& region = std::get<FillRegion>(change);
    std::uint8_t* cells =
        level.background.data() + std::size_t(region.firstColumn) * std::size_t(region.height);
    for (std::size_t word = 0; word < region.bits.size(); ++word)
        for (std::uint64_t bits = region.bits[word]; bits != 0; bits &= bits - 1)
            cells[word * 64 + std::size_t(std::countr_zero(bits))] = value;
}

void EditStep::Undo(LevelData& level) const {
    if (const auto* list = std::get_if<CellList>(&change)) {
        for (auto it = list->changes.rbegin(); it != list->changes.rend(); ++it)
            LayerOf(level, it->layer)[it->x][it->y] = it->before;
    } else if (std::holds_alternative<FillRegion>(change)) {
        ApplyFill(level, std::get<FillRegion>(change).before);
    } else {
        std::get<std::unique_ptr<TextChange>>(change)->before.ApplyTo(level);
    }
}

void EditStep::Redo(LevelData& level) const {
    if (const auto* list = std::get_if<CellList>(&change)) {
        for (const CellChange& cell : list->changes)
            LayerOf(level, cell.layer)[cell.x][cell.y] = cell.after;
    } else if (std::holds_alternative<FillRegion>(change)) {
        ApplyFill(level, std::get<FillRegion>(change).after);
    } else {
        std::get<std::unique_ptr<TextChange>>(change)->after.ApplyTo(level);
    }
}

std::size_t EditStep::ByteSize() const {
    std::size_t bytes = sizeof(EditStep);
    if (const auto* list = std::get_if<CellList>(&change))
        bytes += list->changes.capacity() * sizeof(CellChange);
    else if (const auto* region = std::get_if<FillRegion>(&change))
        bytes += region->bits.capacity() * sizeof(std::uint64_t);
    else if (const auto& texts = std::get<std::unique_ptr<TextChange>>(change))
        bytes += texts->before.ByteSize() + texts->after.ByteSize();
    return bytes;
}
