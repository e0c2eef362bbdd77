#include "tools/PaintTool.h"

#include "document/CellEditsStep.h"
#include "document/FillStep.h"
#include "document/LevelDocument.h"
#include "tools/CellLine.h"
#include "tools/ToolContext.h"

#include <memory>

namespace {

bool OnLevel(const LevelData& level, int column, int row) {
    return column >= 0 && column < level.width && row >= 0 && row < level.height;
}

} // namespace

void PaintTool::Press(const ToolEvent& event) {
    if (event.button == Qt::LeftButton)
        PressLeft(event);
    else if (event.button == Qt::RightButton)
        PressRight(event);
}

void PaintTool::PressLeft(const ToolEvent& event) {
    LevelDocument& document = context.Document();
    if (!context.IsDragging()) {
        if (event.modifiers.testFlag(Qt::ShiftModifier)) {
            // A fill onto the same tile changes nothing, yet it is an edit
            // that marks the level: a step all the same. One that cannot
            // get its memory changes nothing.
            if (event.onMap)
                document.Apply(
                    std::make_unique<FillStep>(event.column, event.row, context.BackgroundTile()),
                    true);
            return;
        }
        context.SetDragging(true);
    }
    lastColumn = event.column;
    lastRow = event.row;
    // The pressed cell is set also when it holds the tile already.
    if (event.onMap)
        document.StrokeCell(LevelLayer::Background, event.column, event.row,
                            context.BackgroundTile());
}

void PaintTool::PressRight(const ToolEvent& event) {
    // Neither a drag nor Shift means anything to the right button.
    if (!event.onMap)
        return;
    context.Document().Apply(std::make_unique<CellEditsStep>(
        LevelLayer::Foreground, event.column, event.row, context.ForegroundElement()));
}

void PaintTool::Move(const ToolEvent& event) {
    if (!context.IsDragging())
        return;
    // Every cell on the line from the last position, so that a fast stroke
    // leaves no gap; the cells off the map are passed over, and so are
    // those that hold the tile already.
    const int fromColumn = lastColumn;
    const int fromRow = lastRow;
    lastColumn = event.column;
    lastRow = event.row;
    LevelDocument& document = context.Document();
    const LevelData& level = document.Level();
    if (!level.background.isAllocated() || !level.foreground.isAllocated())
        return;
    const std::uint8_t tile = context.BackgroundTile();
    ForEachCellOnLine(fromColumn, fromRow, event.column, event.row, [&](int column, int row) {
        if (!OnLevel(level, column, row) || level.background[column][row] == tile)
            return;
        document.StrokeCell(LevelLayer::Background, column, row, tile);
    });
}

void PaintTool::Release(const ToolEvent& event) {
    if (event.button == Qt::LeftButton)
        EndDrag();
}

void PaintTool::Cancel(const ToolEvent&) {
    // What the stroke painted stays: it is one step, as at a release.
    EndDrag();
}

void PaintTool::Deactivate() {
    EndDrag();
}

void PaintTool::EndDrag() {
    if (!context.IsDragging())
        return;
    context.SetDragging(false);
    context.Document().EndStroke();
}
