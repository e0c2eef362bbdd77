#pragma once

#include "document/CellRect.h"
#include "document/EditStep.h"
#include "level/CellBlock.h"
#include "tools/ShapeCells.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// A shape being dragged, shown over the map until the release makes it.
struct ShapePreview {
    enum class Form { None, Filled, Outline, Line };
    Form form = Form::None;
    CellRect rect;              // Filled and Outline
    ShapeCells::Point from, to; // Line
    LevelLayer layer = LevelLayer::Background;
    std::uint8_t value = 0;

    bool operator==(const ShapePreview&) const = default;
};

// A block carried over the map, drawn over it: pasted and waiting for its
// place, or lifted from the selection by a move.
struct FloatingBlock {
    CellBlock block;
    int x = 0; // the top-left cell, also off the map
    int y = 0;

    CellRect Rect() const { return {x, y, block.Width(), block.Height()}; }
};

// What the tools show and share beyond the level: the selection, a
// floating block, a shape's preview, the size of what is being spanned,
// and the messages for the status bar. Nothing here is part of the level
// or its file; the view draws it and the frame shows the texts.
class ToolState : public QObject {
    Q_OBJECT
public:
    using Picker = std::function<bool(std::uint8_t value)>;

    // The selected cells, inside the level; none when nothing is selected.
    const std::optional<CellRect>& Selection() const { return selection; }
    void SetSelection(std::optional<CellRect> cells);

    const std::optional<FloatingBlock>& Floating() const { return floating; }
    void SetFloating(std::optional<FloatingBlock> block);
    // Moves the floating block's top-left cell; nothing without one.
    void MoveFloating(int x, int y);

    const ShapePreview& Preview() const { return preview; }
    void SetPreview(const ShapePreview& shape);
    void ClearPreview() { SetPreview({}); }

    // The rectangle a drag spans (a shape, a selection being made), whose
    // size the status bar shows; none outside such a drag.
    void SetSpan(std::optional<CellRect> spanned);
    // What the status bar shows as a size: the span of the drag, else the
    // selection's; none when neither is there.
    std::optional<CellRect> ShownSpan() const;

    // Where picked values go: the palettes' selections. A picker returns
    // false when its palette has no such tile.
    void SetPickers(Picker background, Picker foreground);
    bool PickTile(std::uint8_t tile);
    bool PickElement(std::uint8_t element);

    // A message for the status bar's message pane, until the next one.
    void Say(const QString& text);

signals:
    // The selection, the floating block or the preview changed: the map
    // is to be drawn again.
    void drawingChanged();
    // What ShownSpan gives changed.
    void spanChanged();
    void message(const QString& text);

private:
    void SpanMayHaveChanged(const std::optional<CellRect>& before);

    std::optional<CellRect> selection;
    std::optional<FloatingBlock> floating;
    ShapePreview preview;
    std::optional<CellRect> span;
    Picker pickTile;
    Picker pickElement;
};
