#pragma once

#include <cstdint>

class LevelDocument;

// What a tool may use of the view it works in: the document it edits, the
// tiles the palettes have selected, and the view's drag state. The view
// implements it; a test can too, without any window.
class ToolContext {
public:
    virtual ~ToolContext() = default;

    virtual LevelDocument& Document() = 0;
    // The background palette's selected tile and the foreground palette's
    // selected element, read at the moment of each edit.
    virtual std::uint8_t BackgroundTile() const = 0;
    virtual std::uint8_t ForegroundElement() const = 0;
    // A drag in progress: while it is set the view holds the pointer, so
    // that moves and the release reach the tool also off the view.
    virtual bool IsDragging() const = 0;
    virtual void SetDragging(bool dragging) = 0;
};
