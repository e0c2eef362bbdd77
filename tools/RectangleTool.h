#pragma once

#include "tools/ShapeTool.h"

// Fills the rectangle between the drag's two cells; with Shift held at the
// release, only its outline. Cells outside the level are left out.
class RectangleTool : public ShapeTool {
public:
    using ShapeTool::ShapeTool;

    QString StatusText() const override;

protected:
    ShapePreview PreviewOf(const Drag& drag, Qt::KeyboardModifiers modifiers) const override;
    std::unique_ptr<EditStep> StepOf(const Drag& drag,
                                     Qt::KeyboardModifiers modifiers) const override;
    CellRect SpanOf(const Drag& drag, Qt::KeyboardModifiers modifiers) const override;
};
