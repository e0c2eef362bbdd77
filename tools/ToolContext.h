#pragma once

#include "tools/ToolState.h"

#include <cstdint>
#include <functional>

class LevelDocument;

// What a tool may use of the view it works in: the document it edits, the
// tiles the palettes have selected, and the view's drag state. The view
// holds one and tells it where the selections come from and who hears of a
// drag; a test can do the same without any window.
class ToolContext {
public:
    using Selection = std::function<std::uint8_t()>;
    using DragObserver = std::function<void(bool dragging)>;
    using Observer = std::function<void()>;

    explicit ToolContext(LevelDocument& edited) : document(&edited) {}

    LevelDocument& Document() const { return *document; }
    // What the tools show and share beyond the level: the selection, a
    // floating block, a preview, messages.
    ToolState& State() const { return state; }

    // The background palette's selected tile and the foreground palette's
    // selected element, read at the moment of each edit; 0 until set.
    void SetSelections(Selection background, Selection foreground);
    std::uint8_t BackgroundTile() const;
    std::uint8_t ForegroundElement() const;

    // A drag in progress: while it is set the view holds the pointer, so
    // that moves and the release reach the tool also off the view. The
    // observer hears every change.
    bool IsDragging() const { return dragging; }
    void SetDragging(bool on);
    void SetDragObserver(DragObserver observer);

    // A tool calls StatusChanged when what its StatusText says changed (a
    // shape's size while it is dragged out); the observer, the view, shows
    // it.
    void StatusChanged() const;
    void SetStatusObserver(Observer observer);

private:
    LevelDocument* document;
    Selection backgroundTile;
    Selection foregroundElement;
    DragObserver dragObserver;
    Observer statusObserver;
    bool dragging = false;
    mutable ToolState state;
};
