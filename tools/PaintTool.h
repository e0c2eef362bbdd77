#pragma once

#include "tools/Tool.h"

// The map's mouse model. The left button paints the background with the
// selected tile, cell by cell along the pointer's path while it is held,
// as one stroke; with Shift held at the press it flood-fills the region
// under the pointer instead, without a drag. The right button sets the
// selected element into one cell. A left press always starts a drag
// (also off the map), and only the left release ends it; a further left
// press during the drag paints and ignores Shift.
class PaintTool : public Tool {
public:
    using Tool::Tool;

    void Press(const ToolEvent& event) override;
    void Move(const ToolEvent& event) override;
    void Release(const ToolEvent& event) override;
    void Cancel(const ToolEvent& event) override;
    void Deactivate() override;

private:
    void PressLeft(const ToolEvent& event);
    void PressRight(const ToolEvent& event);
    void EndDrag();

    // The cell of the stroke's last pointer position, where the line to
    // the next one starts; off the map as well.
    int lastColumn = 0;
    int lastRow = 0;
};
