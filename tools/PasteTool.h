#pragma once

#include "level/CellBlock.h"
#include "tools/Tool.h"

// A pasted block waiting for its place, in whatever tool is active: it
// floats with its top-left cell under the pointer, and a left click puts
// its top-left cell at the clicked cell as one step, leaving out the cells
// that fall outside the level; the placed cells become the selection.
// Cancel drops it. Not a tool of the table: the view hands it the pointer
// while a block floats.
class PasteTool : public Tool {
public:
    using Tool::Tool;

    // The block starts floating with its top-left cell at (column, row).
    void Begin(CellBlock block, int column, int row);
    // A block is floating.
    bool IsActive() const;

    void Press(const ToolEvent& event) override;
    void Move(const ToolEvent& event) override;
    void Release(const ToolEvent&) override {}
    void Cancel(const ToolEvent& event) override;
    void Deactivate() override { Cancel({}); }
    QString StatusText() const override;
    Qt::CursorShape Cursor() const override { return Qt::SizeAllCursor; }

private:
    // The floating block is this tool's (a move's lifted block is not).
    bool pasting = false;
};
