#pragma once

#include "document/EditStep.h"
#include "tools/ShapeCells.h"
#include "tools/Tool.h"
#include "tools/ToolState.h"

#include <memory>
#include <optional>

// A tool that drags a shape from the cell of the press to the cell under
// the pointer: the left button in the background tile, the right one in
// the foreground element, each read at the press. The shape is previewed
// while the drag lasts and made as one step at the release of the button
// that started it; Cancel drops it with nothing changed. Other buttons
// pressed during the drag are passed over.
class ShapeTool : public Tool {
public:
    using Tool::Tool;

    void Press(const ToolEvent& event) override;
    void Move(const ToolEvent& event) override;
    void Release(const ToolEvent& event) override;
    void Cancel(const ToolEvent& event) override;
    void Deactivate() override;
    Qt::CursorShape Cursor() const override { return Qt::CrossCursor; }

protected:
    struct Drag {
        ShapeCells::Point from;
        ShapeCells::Point to;
        Qt::MouseButton button;
        LevelLayer layer;
        std::uint8_t value;
    };

    // The shape of a drag with the keys held, as shown and as made.
    virtual ShapePreview PreviewOf(const Drag& drag, Qt::KeyboardModifiers modifiers) const = 0;
    // The step that makes it on the level; null when it changes no cell.
    virtual std::unique_ptr<EditStep> StepOf(const Drag& drag,
                                             Qt::KeyboardModifiers modifiers) const = 0;
    // The rectangle the status bar gives the size of.
    virtual CellRect SpanOf(const Drag& drag, Qt::KeyboardModifiers modifiers) const = 0;

private:
    void Show(Qt::KeyboardModifiers modifiers);
    void End();

    std::optional<Drag> current;
};
