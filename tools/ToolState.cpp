/*
 * Holds the tools' shared drawing state and signals its changes; the setters called on pointer
 * moves stay silent when nothing changed. Selection and span feed one shown size, so their setters
 * compare ShownSpan before and after.
 */
#include "tools/ToolState.h"

#include <utility>

void ToolState::SetSelection(std::optional<CellRect> cells) {
    // An empty rectangle counts as no selection, so readers need not test for one.
    if (cells && cells->empty())
        cells.reset();
    if (cells == selection)
        return;
    const auto before = ShownSpan();
    selection = cells;
    emit drawingChanged();
    SpanMayHaveChanged(before);
}

void ToolState::SetFloating(std::optional<FloatingBlock> block) {
    // Blocks are not compared: setting one over another emits even when they are equal.
    if (!block && !floating)
        return;
    floating = std::move(block);
    emit drawingChanged();
}

void ToolState::MoveFloating(int x, int y) {
    if (!floating || (floating->x == x && floating->y == y))
        return;
    floating->x = x;
    floating->y = y;
    emit drawingChanged();
}

void ToolState::SetPreview(const ShapePreview& shape) {
    if (shape == preview)
        return;
    preview = shape;
    emit drawingChanged();
}

void ToolState::SetSpan(std::optional<CellRect> spanned) {
    if (spanned == span)
        return;
    const auto before = ShownSpan();
    span = spanned;
    SpanMayHaveChanged(before);
}

std::optional<CellRect> ToolState::ShownSpan() const {
    // While a span is set, a changed selection redraws the map but emits no spanChanged.
    return span ? span : selection;
}

void ToolState::SpanMayHaveChanged(const std::optional<CellRect>& before) {
    if (ShownSpan() != before)
        emit spanChanged();
}

void ToolState::SetPickers(Picker background, Picker foreground) {
    pickTile = std::move(background);
    pickElement = std::move(foreground);
}

// With no picker set this is false, as for a value the palette lacks.
bool ToolState::PickTile(std::uint8_t tile) {
    return pickTile && pickTile(tile);
}

bool ToolState::PickElement(std::uint8_t element) {
    return pickElement && pickElement(element);
}

void ToolState::Say(const QString& text) {
    emit message(text);
}
