#pragma once

#include "tools/ShapeTool.h"

// Draws the straight line between the drag's two cells, walked as a paint
// stroke walks between two pointer positions; with Shift held the end is
// snapped to horizontal, vertical or 45 degrees. Cells outside the level
// are left out.
class LineTool : public ShapeTool {
public:
    using ShapeTool::ShapeTool;

    QString StatusText() const override;

protected:
    ShapePreview PreviewOf(const Drag& drag, Qt::KeyboardModifiers modifiers) const override;
    std::unique_ptr<EditStep> StepOf(const Drag& drag,
                                     Qt::KeyboardModifiers modifiers) const override;
    CellRect SpanOf(const Drag& drag, Qt::KeyboardModifiers modifiers) const override;

private:
    static ShapeCells::Point EndOf(const Drag& drag, Qt::KeyboardModifiers modifiers);
};
