#include "view/CLevelView.h"

#include "level/FloodFill.h"
#include "services/LongWork.h"

#include <QMouseEvent>

#include <cmath>

QPoint CLevelView::ToClient(const QPointF& widgetPoint) const {
    // The pixel that holds the point, also left of or above the client area.
    return {int(std::floor(widgetPoint.x())) - kEdge, int(std::floor(widgetPoint.y())) - kEdge};
}

std::optional<CLevelView::Cell> CLevelView::CellFromPoint(int x, int y) const {
    // Integer division rounds toward zero, so up to one cell left of or
    // above the map still gives column or row 0.
    const int column = int((std::int64_t(x) + scrollX) / cellWidth);
    const int row = int((std::int64_t(y) + scrollY) / cellHeight);
    if (column < 0 || column >= level.width || row < 0 || row >= level.height)
        return std::nullopt;
    if (!level.background.isAllocated() || !level.foreground.isAllocated())
        return std::nullopt;
    return Cell{column, row};
}

void CLevelView::LevelEdited() {
    level.isModified = true;
    update();
    emit stateChanged();
}

void CLevelView::OnLeftButtonDown(const QPoint& point, bool shift) {
    const std::optional<Cell> cell = CellFromPoint(point.x(), point.y());
    if (!isDragging) {
        if (shift) {
            // A fill that cannot get its memory changes nothing.
            if (cell && LongWork::Run([&] {
                    FloodFillBackground(level.background, cell->column, cell->row,
                                        std::uint8_t(backgroundPalette.selected));
                }))
                LevelEdited();
            return;
        }
        // Qt keeps the mouse grabbed for this widget while a button is held.
        isDragging = true;
    }
    if (cell) {
        level.background[cell->column][cell->row] = std::uint8_t(backgroundPalette.selected);
        LevelEdited();
    }
}

void CLevelView::OnMouseMove(const QPoint& point) {
    if (!isDragging)
        return;
    const std::optional<Cell> cell = CellFromPoint(point.x(), point.y());
    if (!cell)
        return;
    std::uint8_t& value = level.background[cell->column][cell->row];
    const auto tile = std::uint8_t(backgroundPalette.selected);
    if (value != tile) {
        value = tile;
        LevelEdited();
    }
}

void CLevelView::OnLeftButtonUp() {
    isDragging = false;
}

void CLevelView::OnRightButtonDown(const QPoint& point) {
    const std::optional<Cell> cell = CellFromPoint(point.x(), point.y());
    if (!cell)
        return;
    level.foreground[cell->column][cell->row] = std::uint8_t(foregroundPalette.selected);
    LevelEdited();
}

void CLevelView::mousePressEvent(QMouseEvent* event) {
    const QPoint point = ToClient(event->position());
    if (event->button() == Qt::LeftButton)
        OnLeftButtonDown(point, event->modifiers().testFlag(Qt::ShiftModifier));
    else if (event->button() == Qt::RightButton)
        OnRightButtonDown(point);
    event->accept();
}

void CLevelView::mouseMoveEvent(QMouseEvent* event) {
    OnMouseMove(ToClient(event->position()));
    event->accept();
}

void CLevelView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        OnLeftButtonUp();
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
