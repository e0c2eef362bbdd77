// The pointer over the map: where it is in cells, and every press, move and
// release handed to the active tool.

#include "view/CLevelView.h"

#include <QMouseEvent>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

QPoint CLevelView::ToClient(const QPointF& widgetPoint) const {
    // The pixel that holds the point, also left of or above the client area.
    return {int(std::floor(widgetPoint.x())) - kEdge, int(std::floor(widgetPoint.y())) - kEdge};
}

CLevelView::Cell CLevelView::UnboundedCellFromPoint(int x, int y) const {
    // Integer division rounds toward zero, so up to one cell left of or
    // above the map still gives column or row 0.
    const std::int64_t column = (std::int64_t(x) + scrollX) / cellWidth;
    const std::int64_t row = (std::int64_t(y) + scrollY) / cellHeight;
    return {int(std::clamp<std::int64_t>(column, INT_MIN, INT_MAX)),
            int(std::clamp<std::int64_t>(row, INT_MIN, INT_MAX))};
}

std::optional<CLevelView::Cell> CLevelView::CellFromPoint(int x, int y) const {
    const Cell cell = UnboundedCellFromPoint(x, y);
    const LevelData& level = document.Level();
    if (cell.column < 0 || cell.column >= level.width || cell.row < 0 || cell.row >= level.height)
        return std::nullopt;
    if (!level.background.isAllocated() || !level.foreground.isAllocated())
        return std::nullopt;
    return cell;
}

std::uint8_t CLevelView::BackgroundTile() const {
    return std::uint8_t(backgroundPalette.selected);
}

std::uint8_t CLevelView::ForegroundElement() const {
    return std::uint8_t(foregroundPalette.selected);
}

void CLevelView::SetDragging(bool dragging) {
    // Qt keeps the mouse grabbed for this widget while a button is held,
    // which is the capture a drag needs.
    if (isDragging == dragging)
        return;
    isDragging = dragging;
    emit draggingChanged(dragging);
}

ToolEvent CLevelView::ToolEventAt(const QPoint& point, const QMouseEvent& event) const {
    const Cell cell = UnboundedCellFromPoint(point.x(), point.y());
    ToolEvent toolEvent;
    toolEvent.column = cell.column;
    toolEvent.row = cell.row;
    toolEvent.onMap = CellFromPoint(point.x(), point.y()).has_value();
    toolEvent.button = event.button();
    toolEvent.buttons = event.buttons();
    toolEvent.modifiers = event.modifiers();
    return toolEvent;
}

void CLevelView::mousePressEvent(QMouseEvent* event) {
    const QPoint point = ToClient(event->position());
    pointer = point;
    UpdatePointerCell();
    activeTool->Press(ToolEventAt(point, *event));
    event->accept();
}

void CLevelView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = ToClient(event->position());
    pointer = point;
    UpdatePointerCell();
    activeTool->Move(ToolEventAt(point, *event));
    event->accept();
}

void CLevelView::mouseReleaseEvent(QMouseEvent* event) {
    activeTool->Release(ToolEventAt(ToClient(event->position()), *event));
    event->accept();
}

void CLevelView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double-click neither paints nor starts a drag;
    // QWidget's default would treat it as another press.
    event->accept();
}

void CLevelView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    SetPalettesTopmost(true);
}

void CLevelView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // A menu that opens borrows the focus only while it is shown; the map
    // keeps it for the designer, so the palettes stay in front.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::MenuBarFocusReason)
        return;
    SetPalettesTopmost(false);
}
