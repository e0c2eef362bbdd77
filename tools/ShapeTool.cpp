/*
 * Runs the drag that the shape tools share. The optional current holds it from Press to End and
 * blocks a second press meanwhile; the derived class computes preview, span and step from it.
 */
#include "tools/ShapeTool.h"

#include "document/LevelDocument.h"
#include "tools/ToolContext.h"

void ShapeTool::Press(const ToolEvent& event) {
    const bool left = event.button == Qt::LeftButton;
    if (current || !event.onMap || (!left && event.button != Qt::RightButton))
        return;
    const ShapeCells::Point cell{event.column, event.row};
    current = Drag{cell, cell, event.button, left ? LevelLayer::Background : LevelLayer::Foreground,
                   left ? context.BackgroundTile() : context.ForegroundElement()};
    context.SetDragging(true);
    Show(event.modifiers);
}

void ShapeTool::Move(const ToolEvent& event) {
    if (!current)
        return;
    current->to = {event.column, event.row};
    Show(event.modifiers);
}

void ShapeTool::Release(const ToolEvent& event) {
    if (!current || event.button != current->button)
        return;
    current->to = {event.column, event.row};
    // StepOf needs the drag, which End resets; the preview is gone before the document changes.
    std::unique_ptr<EditStep> step = StepOf(*current, event.modifiers);
    End();
    if (step)
        context.Document().Apply(std::move(step), true);
}

void ShapeTool::Cancel(const ToolEvent&) {
    End();
}

void ShapeTool::Deactivate() {
    End();
}

void ShapeTool::Show(Qt::KeyboardModifiers modifiers) {
    context.State().SetPreview(PreviewOf(*current, modifiers));
    context.State().SetSpan(SpanOf(*current, modifiers));
}

void ShapeTool::End() {
    // Cancel and Deactivate also come here with no drag running; the preview, span and drag flag
    // are then left alone.
    if (!current)
        return;
    current.reset();
    context.State().ClearPreview();
    context.State().SetSpan(std::nullopt);
    context.SetDragging(false);
}
