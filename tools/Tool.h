#pragma once

#include <QString>
#include <Qt>

class ToolContext;

// The pointer as a tool gets it: the cell under it, the button that was
// pressed or released, the buttons and keys held.
struct ToolEvent {
    // The cell's column and row by the view's arithmetic, also off the map
    // (while the view holds the pointer they can be anywhere).
    int column = 0;
    int row = 0;
    // Whether the cell lies on the level's map.
    bool onMap = false;
    // The button this press or release is about; Qt::NoButton for a move.
    Qt::MouseButton button = Qt::NoButton;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
};

// One way of editing the map with the pointer, one class per tool. The
// view hands every press, move and release of its client area to the
// active tool, and Cancel when a drag must end without its release (Escape,
// another tool chosen); the tool edits through the context's document.
// The table of tools (ToolTable) names them and makes them.
class Tool {
public:
    explicit Tool(ToolContext& toolContext) : context(toolContext) {}
    virtual ~Tool() = default;
    Tool(const Tool&) = delete;
    Tool& operator=(const Tool&) = delete;

    // The tool becomes the active one, or stops being it.
    virtual void Activate() {}
    virtual void Deactivate() {}

    virtual void Press(const ToolEvent& event) = 0;
    virtual void Move(const ToolEvent& event) = 0;
    virtual void Release(const ToolEvent& event) = 0;
    // Ends a drag in progress without waiting for its release.
    virtual void Cancel(const ToolEvent& event) = 0;

    // The pointer's shape over the map while the tool is active.
    virtual Qt::CursorShape Cursor() const { return Qt::ArrowCursor; }
    // What the status bar may say about the tool at the moment; "" for
    // nothing. The tool calls its context's StatusChanged when it changes.
    virtual QString StatusText() const { return {}; }

protected:
    ToolContext& context;
};
