#pragma once

#include "document/CellRect.h"
#include "tools/Tool.h"

#include <optional>

// Spans a rectangle of cells with a left drag as the selection; a press
// outside the selection drops it. A drag that starts inside the selection
// lifts its cells and carries them by whole cells; the release places
// them and erases the cells they left, as one step. Cancel puts back the
// selection as it was before the press and changes nothing.
class SelectTool : public Tool {
public:
    using Tool::Tool;

    void Press(const ToolEvent& event) override;
    void Move(const ToolEvent& event) override;
    void Release(const ToolEvent& event) override;
    void Cancel(const ToolEvent& event) override;
    void Deactivate() override;
    QString StatusText() const override;
    Qt::CursorShape Cursor() const override { return Qt::CrossCursor; }

private:
    enum class Mode { None, Spanning, Moving };

    void End();

    Mode mode = Mode::None;
    int anchorColumn = 0;
    int anchorRow = 0;
    bool moved = false;
    // The selection before the press, for Cancel; the selected cells when
    // a move started.
    std::optional<CellRect> before;
};
