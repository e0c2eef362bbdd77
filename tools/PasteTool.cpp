/*
 * Carries a pasted block from Begin, through the pointer's moves, to the left press that applies
 * it to the document or the Cancel that drops it. The block lives in the shared ToolState, so
 * Move, Press and Cancel act on it only after IsActive, which needs both the block and this tool's
 * own flag.
 */
#include "tools/PasteTool.h"

#include "document/LevelDocument.h"
#include "tools/BlockEdits.h"
#include "tools/ToolContext.h"

#include <utility>

void PasteTool::Begin(CellBlock block, int column, int row) {
    context.State().SetSelection(std::nullopt);
    context.State().SetFloating(FloatingBlock{std::move(block), column, row});
    pasting = true;
}

bool PasteTool::IsActive() const {
    return pasting && context.State().Floating().has_value();
}

void PasteTool::Move(const ToolEvent& event) {
    if (IsActive())
        context.State().MoveFloating(event.column, event.row);
}

void PasteTool::Press(const ToolEvent& event) {
    ToolState& state = context.State();
    if (!IsActive() || event.button != Qt::LeftButton)
        return;
    FloatingBlock floating = std::move(*state.Floating());
    pasting = false;
    state.SetFloating(std::nullopt);
    LevelDocument& document = context.Document();
    // The size is read here because Place takes the block by move below.
    const CellRect placed =
        BlockEdits::Clipped(document.Level(), {event.column, event.row, floating.block.Width(),
                                               floating.block.Height()});
    auto step =
        BlockEdits::Place(document.Level(), std::move(floating.block), event.column, event.row);
    // A null step or a refused Apply leaves the selection as it was.
    if (step && document.Apply(std::move(step), true))
        state.SetSelection(placed);
}

void PasteTool::Cancel(const ToolEvent&) {
    if (!IsActive())
        return;
    pasting = false;
    context.State().SetFloating(std::nullopt);
}

QString PasteTool::StatusText() const {
    return QStringLiteral("Click to place the pasted cells; Escape drops them");
}
