// The pointer over the map: every press, move and release handed to the
// active tool, and the palettes following the map's focus.

#include "view/CLevelView.h"

#include "tools/PickTool.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>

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
    const ToolEvent toolEvent = ToolEventAt(point, *event);
    // The middle button picks both layers of the cell in every tool.
    if (event->button() == Qt::MiddleButton)
        PickTool::PickCell(toolContext, toolEvent.column, toolEvent.row, true, true);
    else
        InputTool().Press(toolEvent);
    event->accept();
}

void CLevelView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = ToClient(event->position());
    pointer = point;
    UpdatePointerCell();
    InputTool().Move(ToolEventAt(point, *event));
    event->accept();
}

void CLevelView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::MiddleButton)
        InputTool().Release(ToolEventAt(ToClient(event->position()), *event));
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

void CLevelView::SetPalettesTopmost(bool topmost) {
    foregroundPalette.SetTopmost(topmost);
    backgroundPalette.SetTopmost(topmost);
    emit palettesTopmostChanged(topmost);
}

void CLevelView::RefreshPointer() {
    const QPoint local = mapFromGlobal(QCursor::pos());
    if (rect().contains(local) && !QApplication::activePopupWidget())
        pointer = ToClient(QPointF(local));
    else
        pointer.reset();
    UpdatePointerCell();
}

void CLevelView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    pointer.reset();
    UpdatePointerCell();
}
