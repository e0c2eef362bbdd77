#include "view/CLevelView.h"

#include "level/CellLine.h"
#include "level/FloodFill.h"
#include "services/LongWork.h"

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
    if (cell.column < 0 || cell.column >= level.width || cell.row < 0 || cell.row >= level.height)
        return std::nullopt;
    if (!level.background.isAllocated() || !level.foreground.isAllocated())
        return std::nullopt;
    return cell;
}

void CLevelView::LevelEdited() {
    level.isModified = true;
    validationMarks = CellBitmap();
    update();
    emit stateChanged();
    emit levelChanged(LevelChange::Edited);
}

void CLevelView::PaintStrokeCell(const Cell& cell, std::uint8_t tile) {
    std::uint8_t& value = level.background[cell.column][cell.row];
    if (!stroke)
        stroke = EditStep::CellEdits();
    stroke->RecordCell(LevelLayer::Background, cell.column, cell.row, value, tile);
    value = tile;
}

void CLevelView::OnLeftButtonDown(const QPoint& point, bool shift) {
    const std::optional<Cell> cell = CellFromPoint(point.x(), point.y());
    if (!isDragging) {
        if (shift) {
            if (cell) {
                const auto tile = std::uint8_t(backgroundPalette.selected);
                const std::uint8_t before = level.background[cell->column][cell->row];
                CellBitmap changed;
                // A fill that cannot get its memory changes nothing.
                if (!LongWork::Run([&] {
                        FloodFillBackground(level.background, cell->column, cell->row, tile,
                                            &changed);
                    }))
                    return;
                // A fill onto the same tile changes nothing, yet it is an
                // edit that marks the level: it is a step all the same.
                RecordStep(EditStep::Fill(std::move(changed), before, tile));
                LevelEdited();
            }
            return;
        }
        // Qt keeps the mouse grabbed for this widget while a button is held.
        isDragging = true;
    }
    strokeEnd = UnboundedCellFromPoint(point.x(), point.y());
    if (cell) {
        PaintStrokeCell(*cell, std::uint8_t(backgroundPalette.selected));
        LevelEdited();
    }
}

void CLevelView::OnMouseMove(const QPoint& point) {
    if (!isDragging)
        return;
    // Every cell on the line from the last position, so that a fast stroke
    // leaves no gap; the cells off the map are passed over.
    const Cell from = strokeEnd;
    const Cell to = UnboundedCellFromPoint(point.x(), point.y());
    strokeEnd = to;
    if (!level.background.isAllocated() || !level.foreground.isAllocated())
        return;
    const auto tile = std::uint8_t(backgroundPalette.selected);
    bool painted = false;
    ForEachCellOnLine(from.column, from.row, to.column, to.row, [&](int column, int row) {
        if (column < 0 || column >= level.width || row < 0 || row >= level.height)
            return;
        if (level.background[column][row] == tile)
            return;
        PaintStrokeCell(Cell{column, row}, tile);
        painted = true;
    });
    if (painted)
        LevelEdited();
}

void CLevelView::OnLeftButtonUp() {
    isDragging = false;
    FinishStroke();
}

void CLevelView::OnRightButtonDown(const QPoint& point) {
    const std::optional<Cell> cell = CellFromPoint(point.x(), point.y());
    if (!cell)
        return;
    std::uint8_t& value = level.foreground[cell->column][cell->row];
    const auto element = std::uint8_t(foregroundPalette.selected);
    EditStep step = EditStep::CellEdits();
    step.RecordCell(LevelLayer::Foreground, cell->column, cell->row, value, element);
    value = element;
    RecordStep(std::move(step));
    LevelEdited();
}

void CLevelView::mousePressEvent(QMouseEvent* event) {
    const QPoint point = ToClient(event->position());
    pointer = point;
    UpdatePointerCell();
    if (event->button() == Qt::LeftButton)
        OnLeftButtonDown(point, event->modifiers().testFlag(Qt::ShiftModifier));
    else if (event->button() == Qt::RightButton)
        OnRightButtonDown(point);
    event->accept();
}

void CLevelView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = ToClient(event->position());
    pointer = point;
    UpdatePointerCell();
    OnMouseMove(point);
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
