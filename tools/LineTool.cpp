/*
 * Turns a drag into a line of cells, as a preview and as an edit step. PreviewOf, SpanOf and
 * StepOf all take the line's end from EndOf, so the line shown, its rectangle and the cells
 * changed follow the same Shift snapping. The result depends on the drag and modifiers passed in,
 * not on earlier calls.
 */
#include "tools/LineTool.h"

#include "document/CellEditsStep.h"
#include "document/LevelDocument.h"
#include "tools/ToolContext.h"

QString LineTool::StatusText() const {
    return QStringLiteral("Drag to draw a line with the background tile, with the right button "
                          "with the element; hold Shift to keep it straight or at 45 degrees");
}

ShapeCells::Point LineTool::EndOf(const Drag& drag, Qt::KeyboardModifiers modifiers) {
    return modifiers.testFlag(Qt::ShiftModifier) ? ShapeCells::Snapped(drag.from, drag.to)
                                                 : drag.to;
}

CellRect LineTool::SpanOf(const Drag& drag, Qt::KeyboardModifiers modifiers) const {
    const ShapeCells::Rect r = ShapeCells::Spanned(drag.from, EndOf(drag, modifiers));
    return {r.x, r.y, r.width, r.height};
}

ShapePreview LineTool::PreviewOf(const Drag& drag, Qt::KeyboardModifiers modifiers) const {
    ShapePreview preview;
    preview.form = ShapePreview::Form::Line;
    preview.from = drag.from;
    preview.to = EndOf(drag, modifiers);
    preview.rect = SpanOf(drag, modifiers);
    preview.layer = drag.layer;
    preview.value = drag.value;
    return preview;
}

std::unique_ptr<EditStep> LineTool::StepOf(const Drag& drag,
                                           Qt::KeyboardModifiers modifiers) const {
    const LevelData& level = context.Document().Level();
    auto step = std::make_unique<CellEditsStep>();
    // Cells are tested one by one instead of clipping the ends, since moving an end to the border
    // could change the slope and so the cells hit inside.
    ShapeCells::ForEachLineCell(drag.from, EndOf(drag, modifiers), [&](int x, int y) {
        if (x >= 0 && x < level.width && y >= 0 && y < level.height)
            step->Add(drag.layer, x, y, drag.value);
    });
    if (step->empty())
        return nullptr;
    return step;
}
