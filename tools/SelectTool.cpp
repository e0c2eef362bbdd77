/*
 * Runs one left drag as either a new selection or a move of the selected cells. Press chooses the
 * mode, Move updates the shared ToolState, Release commits a move to the document, and End returns
 * to Mode::None and clears the floating block and the span. While a mode is set further presses
 * are ignored, so before and the anchor stay those of the first press.
 */
#include "tools/SelectTool.h"

#include "document/LevelDocument.h"
#include "tools/BlockEdits.h"
#include "tools/ShapeCells.h"
#include "tools/ToolContext.h"

#include <new>

void SelectTool::Press(const ToolEvent& event) {
    if (mode != Mode::None || event.button != Qt::LeftButton)
        return;
    ToolState& state = context.State();
    before = state.Selection();
    anchorColumn = event.column;
    anchorRow = event.row;
    moved = false;
    if (before && before->Contains(event.column, event.row)) {
        try {
            const CellRect& from = *before;
            state.SetFloating(FloatingBlock{CellBlock::CopyOf(context.Document().Level(), from.x,
                                                              from.y, from.width, from.height),
                                            from.x, from.y});
        } catch (const std::bad_alloc&) {
            // Without memory for the copy no drag starts: mode stays None, so the moves and the
            // release are passed over and the selection remains.
            return;
        }
        mode = Mode::Moving;
    } else {
        state.SetSelection(std::nullopt);
        if (!event.onMap)
            return;
        mode = Mode::Spanning;
    }
    context.SetDragging(true);
}

void SelectTool::Move(const ToolEvent& event) {
    if (mode == Mode::None)
        return;
    ToolState& state = context.State();
    // Once set, moved stays set for the drag: going to the next cell and back selects the single
    // anchor cell, while a plain click selects nothing.
    moved = moved || event.column != anchorColumn || event.row != anchorRow;
    if (!moved)
        return;
    if (mode == Mode::Moving) {
        // The pointer keeps its place within the block: a selection at column 5, pressed at column
        // 6 and dragged to column 9, floats at 5 + 9 - 6 = 8.
        state.MoveFloating(before->x + event.column - anchorColumn,
                           before->y + event.row - anchorRow);
        state.SetSpan(state.Floating()->Rect());
        return;
    }
    const ShapeCells::Rect r =
        ShapeCells::Spanned({anchorColumn, anchorRow}, {event.column, event.row});
    const CellRect spanned =
        BlockEdits::Clipped(context.Document().Level(), {r.x, r.y, r.width, r.height});
    state.SetSelection(spanned.empty() ? std::nullopt : std::optional(spanned));
}

void SelectTool::Release(const ToolEvent& event) {
    if (mode == Mode::None || event.button != Qt::LeftButton)
        return;
    Move(event);
    ToolState& state = context.State();
    // A block brought back to where it was lifted makes no step.
    if (mode == Mode::Moving && state.Floating() &&
        (state.Floating()->x != before->x || state.Floating()->y != before->y)) {
        LevelDocument& document = context.Document();
        // A copy, since End clears the state's block before the step is applied.
        FloatingBlock carried = *state.Floating();
        const CellRect placed = BlockEdits::Clipped(document.Level(), carried.Rect());
        auto step = BlockEdits::Move(document.Level(), *before, std::move(carried.block), carried.x,
                                     carried.y);
        End();
        if (step && document.Apply(std::move(step), true))
            state.SetSelection(placed.empty() ? std::nullopt : std::optional(placed));
        return;
    }
    End();
}

void SelectTool::Cancel(const ToolEvent&) {
    if (mode == Mode::None)
        return;
    context.State().SetSelection(before);
    End();
}

void SelectTool::Deactivate() {
    Cancel({});
}

QString SelectTool::StatusText() const {
    return QStringLiteral("Drag to select cells, drag the selection to move them; Ctrl+C copy, "
                          "Ctrl+X cut, Ctrl+V paste, Delete erase");
}

void SelectTool::End() {
    mode = Mode::None;
    ToolState& state = context.State();
    state.SetFloating(std::nullopt);
    state.SetSpan(std::nullopt);
    context.SetDragging(false);
}
