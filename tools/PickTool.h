#pragma once

#include "tools/Tool.h"

class ToolContext;

// Takes a cell's values into the palettes' selections: the left button
// its background tile, the right button its element (0 too).
class PickTool : public Tool {
public:
    using Tool::Tool;

    void Press(const ToolEvent& event) override;
    void Move(const ToolEvent&) override {}
    void Release(const ToolEvent&) override {}
    void Cancel(const ToolEvent&) override {}
    QString StatusText() const override;
    Qt::CursorShape Cursor() const override { return Qt::PointingHandCursor; }

    // Picks the tile, the element or both of the cell at (column, row) of
    // the level; nothing off the map. A value the palette's strip does not
    // hold leaves that selection as it is, and the message pane says so.
    static void PickCell(ToolContext& context, int column, int row, bool tile, bool element);
};
