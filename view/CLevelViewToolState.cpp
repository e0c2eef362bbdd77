// The tool at work: the active tool, the paste that takes the pointer while
// a block floats, and what the tools show beyond the level. The view's
// other parts build on it; it calls none of them.

#include "view/CLevelView.h"

ToolState& CLevelView::Tools() {
    return toolContext.State();
}

const ToolState& CLevelView::Tools() const {
    return toolContext.State();
}

void CLevelView::SelectTool(ToolId id) {
    if (activeTool) {
        if (toolContext.IsDragging())
            activeTool->Cancel(ToolEvent{});
        activeTool->Deactivate();
    }
    activeTool = ToolInfoOf(id).make(toolContext);
    activeToolId = id;
    activeTool->Activate();
    setCursor(activeTool->Cursor());
    emit toolChanged();
}

QString CLevelView::ToolStatusText() const {
    return activeTool->StatusText();
}

Tool& CLevelView::InputTool() {
    return pasteTool.IsActive() ? static_cast<Tool&>(pasteTool) : *activeTool;
}

QString CLevelView::ToolHint() const {
    if (pasteTool.IsActive())
        return pasteTool.StatusText();
    return activeToolId == ToolId::Paint ? QString() : activeTool->StatusText();
}
