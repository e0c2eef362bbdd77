/*
 * Turns a running drag into its preview and span, and a finished one into one edit step. All start
 * from SpanOf, so they agree on the rectangle; the preview keeps it unclipped, while StepOf cuts
 * it to the level.
 */
#include "tools/RectangleTool.h"

#include "document/BlockStep.h"
#include "document/CellEditsStep.h"
#include "document/LevelDocument.h"
#include "tools/BlockEdits.h"
#include "tools/ToolContext.h"

namespace {

bool Outlined(Qt::KeyboardModifiers modifiers) {
    return modifiers.testFlag(Qt::ShiftModifier);
}

} // namespace

QString RectangleTool::StatusText() const {
    return QStringLiteral("Drag to fill a rectangle with the background tile, with the right "
                          "button with the element; hold Shift for its outline only");
}

CellRect RectangleTool::SpanOf(const Drag& drag, Qt::KeyboardModifiers) const {
    const ShapeCells::Rect r = ShapeCells::Spanned(drag.from, drag.to);
    return {r.x, r.y, r.width, r.height};
}

ShapePreview RectangleTool::PreviewOf(const Drag& drag, Qt::KeyboardModifiers modifiers) const {
    ShapePreview preview;
    preview.form = Outlined(modifiers) ? ShapePreview::Form::Outline : ShapePreview::Form::Filled;
    preview.rect = SpanOf(drag, modifiers);
    preview.layer = drag.layer;
    preview.value = drag.value;
    return preview;
}

std::unique_ptr<EditStep> RectangleTool::StepOf(const Drag& drag,
                                                Qt::KeyboardModifiers modifiers) const {
    const LevelData& level = context.Document().Level();
    const CellRect spanned = SpanOf(drag, modifiers);
    const CellRect inside = BlockEdits::Clipped(level, spanned);
    if (inside.empty())
        return nullptr;
    // A fill holds one value for the whole clipped rectangle, in the drag's layer; the other layer
    // gets nullopt.
    if (!Outlined(modifiers)) {
        const auto content = BlockStep::LayerContent::Uniform(drag.value);
        return std::make_unique<BlockStep>(
            inside, drag.layer == LevelLayer::Background ? std::optional(content) : std::nullopt,
            drag.layer == LevelLayer::Foreground ? std::optional(content) : std::nullopt);
    }
    auto step = std::make_unique<CellEditsStep>();
    // The outline follows the unclipped rectangle, so a side off the map is not redrawn along the
    // level's border. A drag from (-2, 1) to (3, 4) on a larger level adds columns 0 to 3 of rows
    // 1 and 4, and column 3 of rows 2 and 3: ten cells.
    ShapeCells::ForEachOutlineCell({spanned.x, spanned.y, spanned.width, spanned.height},
                                   [&](int x, int y) {
                                       if (inside.Contains(x, y))
                                           step->Add(drag.layer, x, y, drag.value);
                                   });
    // A rectangle drawn around the whole level clips to a non-empty one, yet has no outline cell
    // inside.
    if (step->empty())
        return nullptr;
    return step;
}
