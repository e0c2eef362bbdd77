/*
 * Links the tools to the palettes and the view through stored callbacks, each of which may be
 * unset.
 */
#include "tools/ToolContext.h"

#include <utility>

void ToolContext::SetSelections(Selection background, Selection foreground) {
    backgroundTile = std::move(background);
    foregroundElement = std::move(foreground);
}

std::uint8_t ToolContext::BackgroundTile() const {
    // Calling an empty std::function would throw, hence the test.
    return backgroundTile ? backgroundTile() : 0;
}

std::uint8_t ToolContext::ForegroundElement() const {
    return foregroundElement ? foregroundElement() : 0;
}

void ToolContext::SetDragging(bool on) {
    if (dragging == on)
        return;
    // The flag changes first, so an observer that asks IsDragging gets the new value.
    dragging = on;
    if (dragObserver)
        dragObserver(on);
}

void ToolContext::SetDragObserver(DragObserver observer) {
    dragObserver = std::move(observer);
}

void ToolContext::StatusChanged() const {
    if (statusObserver)
        statusObserver();
}

void ToolContext::SetStatusObserver(Observer observer) {
    statusObserver = std::move(observer);
}
