// The tools' part of the map view: the keys that choose them or go to the
// selection's commands, the layer views, and what the tools draw over the
// level. It builds on the selection's commands, the tool at work and the
// geometry.

#include "view/CLevelView.h"

#include "raster/CellOverlay.h"
#include "raster/MapRaster.h"
#include "tools/ShapeCells.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

QRect ToQRect(const CellRect& cells) {
    return {cells.x, cells.y, cells.width, cells.height};
}

ShapeOverlay::Layer OverlayLayer(LevelLayer layer) {
    return layer == LevelLayer::Background ? ShapeOverlay::Layer::Background
                                           : ShapeOverlay::Layer::Foreground;
}

// The preview of a shape as the raster draws it; null for none.
std::unique_ptr<CellOverlay> PreviewOverlay(const ShapePreview& preview) {
    const ShapeOverlay::Layer layer = OverlayLayer(preview.layer);
    switch (preview.form) {
    case ShapePreview::Form::Filled:
        return std::make_unique<ShapeOverlay>(
            ShapeOverlay::Filled(ToQRect(preview.rect), layer, preview.value));
    case ShapePreview::Form::Outline:
        return std::make_unique<ShapeOverlay>(
            ShapeOverlay::Outline(ToQRect(preview.rect), layer, preview.value));
    case ShapePreview::Form::Line: {
        // Each row of a walked line is one run of columns.
        const int top = std::min(preview.from.y, preview.to.y);
        // Both end rows count: a line from y 7 to y 4 has top 4 and 3 + 1 = 4 rows, whichever end
        // comes first.
        const int rows = std::abs(preview.from.y - preview.to.y) + 1;
        // A run is its first and last column, so {0, -1} is an empty one. The separate started
        // flags keep that 0 out of the minimum; without them a row holding only column 5 would
        // become 0 to 5.
        std::vector<std::pair<int, int>> runs(std::size_t(rows), {0, -1});
        std::vector<bool> started(std::size_t(rows), false);
        ShapeCells::ForEachLineCell(preview.from, preview.to, [&](int x, int y) {
            // The index is not checked: it relies on the walk staying within the rows of the two
            // ends.
            const auto i = std::size_t(y - top);
            // The run widens in either direction, so cells 7, 6, 5 of one row give {7, 7}, {6, 7},
            // {5, 7}.
            runs[i] = started[i]
                          ? std::pair{std::min(runs[i].first, x), std::max(runs[i].second, x)}
                          : std::pair{x, x};
            started[i] = true;
        });
        return std::make_unique<ShapeOverlay>(
            ShapeOverlay::Runs(top, std::move(runs), layer, preview.value));
    }
    case ShapePreview::Form::None:
        break;
    }
    return nullptr;
}

} // namespace

// Returns true when the key is used up; on false keyPressEvent goes on to the scroll keys. The
// tool table is searched first, so a key listed there wins over the fixed keys below.
bool CLevelView::ToolKey(QKeyEvent& event) {
    const int key = event.key();
    for (const ToolInfo& info : ToolTable())
        if (key == info.key) {
            // A repeat is swallowed but selects nothing, since SelectTool cancels a drag and
            // restarts the tool even when it is already active.
            if (!event.isAutoRepeat())
                SelectTool(info.id);
            return true;
        }
    // A held key toggles a view once.
    if (event.isAutoRepeat() && (key == Qt::Key_E || key == Qt::Key_D))
        return true;
    switch (key) {
    case Qt::Key_E:
        SetElementsShown(!elementsShown);
        return true;
    case Qt::Key_D:
        SetBackgroundDimmed(!backgroundDimmed);
        return true;
    case Qt::Key_Escape:
        OnEscape();
        return true;
    case Qt::Key_Delete:
        OnEditDelete();
        return true;
    default:
        return false;
    }
}

void CLevelView::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Shift)
        ModifiersChanged(event->modifiers() & ~Qt::ShiftModifier);
    QWidget::keyReleaseEvent(event);
}

// Replays a move at the pointer's last place, so that a drag follows a modifier at once and not
// only at the next mouse move.
void CLevelView::ModifiersChanged(Qt::KeyboardModifiers modifiers) {
    if (!toolContext.IsDragging() || !pointer)
        return;
    const Cell cell = UnboundedCellFromPoint(pointer->x(), pointer->y());
    ToolEvent event;
    event.column = cell.column;
    event.row = cell.row;
    event.onMap = CellFromPoint(pointer->x(), pointer->y()).has_value();
    // There is no mouse event to ask here, so the buttons come from the application's state.
    event.buttons = QGuiApplication::mouseButtons();
    event.modifiers = modifiers;
    InputTool().Move(event);
}

void CLevelView::SetElementsShown(bool shown) {
    // Stopping here when nothing changes spares a repaint and a stateChanged signal.
    if (shown == elementsShown)
        return;
    elementsShown = shown;
    update();
    emit stateChanged();
}

void CLevelView::SetBackgroundDimmed(bool dimmed) {
    if (dimmed == backgroundDimmed)
        return;
    backgroundDimmed = dimmed;
    update();
    emit stateChanged();
}

// The scene gets only a raw pointer to the drawing, so the caller's overlay must outlive every use
// of the scene.
void CLevelView::AddToolDrawing(MapRaster::Scene& scene,
                                std::unique_ptr<CellOverlay>& overlay) const {
    const ToolState& state = Tools();
    // A floating block takes the place of both the preview and the selection's frame.
    if (state.Floating()) {
        const FloatingBlock& floating = *state.Floating();
        overlay = std::make_unique<BlockOverlay>(floating.block, QPoint(floating.x, floating.y));
        scene.frame = ToQRect(state.Floating()->Rect());
    } else {
        overlay = PreviewOverlay(state.Preview());
        if (state.Selection())
            scene.frame = ToQRect(*state.Selection());
    }
    // Without a block or a preview this is null.
    scene.overlay = overlay.get();
}
