/*
 * Records an edit as one of three kinds of change and plays it backwards or forwards on a level.
 * The factories choose the kind, and Undo, Redo and ByteSize branch on it. Cell lists and fills
 * write single cells, while text steps replace all the texts at once.
 */
#include "level/EditStep.h"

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

// Counts capacity, not length, since that is what the strings reserve. The string objects
// themselves are already within sizeof(LevelTexts).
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

EditStep EditStep::Fill(CellBitmap changed, std::uint8_t before, std::uint8_t after) {
    return EditStep(FillRegion{std::move(changed), before, after});
}

EditStep EditStep::Texts(LevelTexts before, LevelTexts after) {
    return EditStep(std::make_unique<TextChange>(TextChange{std::move(before), std::move(after)}));
}

// Does nothing on a fill or text step. Coordinates are stored in 16 bits, so x and y must lie in
// 0..65535.
void EditStep::RecordCell(LevelLayer layer, int x, int y, std::uint8_t before, std::uint8_t after) {
    if (auto* list = std::get_if<CellList>(&change))
        list->changes.push_back(
            CellChange{std::uint16_t(x), std::uint16_t(y), layer, before, after});
}

void EditStep::ApplyFill(LevelData& level, std::uint8_t value) const {
    const CellBitmap& region = std::get<FillRegion>(change).changed;
    if (region.empty())
        return;
    // Bit 0 stands for the top cell of the region's first column, and the bits run on through the
    // following columns without a gap. With columns 100 high, bit 130 (word 2, bit 2) is row 30 of
    // the second column.
    std::uint8_t* cells = level.background[region.firstColumn()];
    const std::vector<std::uint64_t>& words = region.words();
    // Each round handles the lowest set bit and then clears it, so unset bits cost nothing: 10100
    // in binary writes cell 2, becomes 10000, then writes cell 4.
    for (std::size_t word = 0; word < words.size(); ++word)
        for (std::uint64_t bits = words[word]; bits != 0; bits &= bits - 1)
            cells[word * 64 + std::size_t(std::countr_zero(bits))] = value;
}

void EditStep::Undo(LevelData& level) const {
    if (const auto* list = std::get_if<CellList>(&change)) {
        // Newest first, because a stroke may record a cell twice: after 1 to 2 and then 2 to 3,
        // going backwards writes 2 and finally 1. Going forwards would leave 2.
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
        // Oldest first, so that a cell recorded twice ends with its last value.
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
    // The list and bitmap are counted by capacity, as the vectors may hold more memory than they
    // use. A text step whose pointer is null adds nothing.
    if (const auto* list = std::get_if<CellList>(&change))
        bytes += list->changes.capacity() * sizeof(CellChange);
    else if (const auto* region = std::get_if<FillRegion>(&change))
        bytes += region->changed.words().capacity() * sizeof(std::uint64_t);
    else if (const auto& texts = std::get<std::unique_ptr<TextChange>>(change))
        bytes += texts->before.ByteSize() + texts->after.ByteSize();
    return bytes;
}
