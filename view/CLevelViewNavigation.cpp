// Moving around the map: the zoom, the wheel that scrolls and zooms, and
// the keys that scroll.

#include "view/CLevelView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// One notch of a wheel, in the units of QWheelEvent::angleDelta.
constexpr int kNotch = 120;

int ClampToInt(std::int64_t value) {
    return int(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

// Whole pixels to scroll for a wheel turn of angle eighths of a degree, a
// turn up or left moving toward the start. rest carries what high-resolution
// wheels leave over of a pixel, in pixels x kNotch, to the next turn.
int WheelPixels(int angle, int& rest) {
    const std::int64_t lines = QApplication::wheelScrollLines();
    const std::int64_t scaled = -std::int64_t(angle) * lines * CLevelView::kLineStep + rest;
    const std::int64_t whole = scaled / kNotch;
    rest = int(scaled - whole * kNotch);
    return ClampToInt(whole);
}

// The keys that scroll the map, as the scroll bars' own requests.
struct KeyScroll {
    int key;
    Qt::Orientation bar;
    int code;
};
constexpr KeyScroll kKeyScrolls[] = {
    {Qt::Key_Left, Qt::Horizontal, CLevelView::kLineUp},
    {Qt::Key_Right, Qt::Horizontal, CLevelView::kLineDown},
    {Qt::Key_Up, Qt::Vertical, CLevelView::kLineUp},
    {Qt::Key_Down, Qt::Vertical, CLevelView::kLineDown},
    {Qt::Key_PageUp, Qt::Vertical, CLevelView::kPageUp},
    {Qt::Key_PageDown, Qt::Vertical, CLevelView::kPageDown},
    {Qt::Key_Home, Qt::Vertical, CLevelView::kTop},
    {Qt::Key_End, Qt::Vertical, CLevelView::kBottom},
};

} // namespace

void CLevelView::ScrollBy(Qt::Orientation bar, int pixels) {
    if (pixels == 0)
        return;
    const std::int64_t position = ScrollState(bar).position;
    ApplyScrollCode(bar, kThumbPosition, ClampToInt(position + pixels));
}

void CLevelView::CentreOn(qint64 mapX, qint64 mapY) {
    const QRect client = ClientRect();
    ApplyScrollCode(Qt::Horizontal, kThumbPosition, ClampToInt(mapX - client.width() / 2));
    ApplyScrollCode(Qt::Vertical, kThumbPosition, ClampToInt(mapY - client.height() / 2));
}

void CLevelView::ZoomAround(const QPoint& client, int steps) {
    if (!document.IsOpen())
        return;
    const int oldZoom = zoom;
    const int newZoom = std::clamp(zoom + steps, 1, 4);
    if (newZoom == oldZoom)
        return;
    // The map pixel under the point, at the new zoom: the same place in the
    // same cell.
    const std::int64_t mapX = std::int64_t(client.x()) + scrollX;
    const std::int64_t mapY = std::int64_t(client.y()) + scrollY;
    SetZoom(newZoom);
    ApplyScrollCode(Qt::Horizontal, kThumbPosition,
                    ClampToInt(mapX * newZoom / oldZoom - client.x()));
    ApplyScrollCode(Qt::Vertical, kThumbPosition,
                    ClampToInt(mapY * newZoom / oldZoom - client.y()));
}

void CLevelView::wheelEvent(QWheelEvent* event) {
    const QPoint angle = event->angleDelta();
    if (event->modifiers().testFlag(Qt::ControlModifier)) {
        zoomRest += angle.y() != 0 ? angle.y() : angle.x();
        const int steps = zoomRest / kNotch;
        zoomRest -= steps * kNotch;
        if (steps != 0)
            ZoomAround(ToClient(event->position()), steps);
        event->accept();
        return;
    }
    int horizontal = angle.x();
    int vertical = angle.y();
    if (event->modifiers().testFlag(Qt::ShiftModifier)) {
        horizontal += vertical;
        vertical = 0;
    }
    ScrollBy(Qt::Horizontal, WheelPixels(horizontal, wheelRest.rx()));
    ScrollBy(Qt::Vertical, WheelPixels(vertical, wheelRest.ry()));
    event->accept();
}

void CLevelView::keyPressEvent(QKeyEvent* event) {
    // Platforms differ in whether a modifier's own press carries it.
    if (event->key() == Qt::Key_Shift)
        ModifiersChanged(event->modifiers() | Qt::ShiftModifier);
    if (event->key() == Qt::Key_A && event->modifiers() == Qt::ControlModifier) {
        OnSelectAll();
        event->accept();
        return;
    }
    // Plain keys only (the keypad's too): the others belong to shortcuts.
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (ToolKey(*event)) {
        event->accept();
        return;
    }
    for (const KeyScroll& scroll : kKeyScrolls)
        if (event->key() == scroll.key) {
            ApplyScrollCode(scroll.bar, scroll.code);
            event->accept();
            return;
        }
    QWidget::keyPressEvent(event);
}

void CLevelView::SetZoom(int newZoom) {
    zoom = std::clamp(newZoom, 1, 4);
    cellWidth = cellHeight = TileStrip::kTileSize * zoom;
    RefreshScrollBars();
    update();
    emit stateChanged();
}

void CLevelView::ShowCell(int column, int row) {
    const QRect client = ClientRect();
    ApplyScrollCode(Qt::Horizontal, kThumbPosition,
                    column * cellWidth + cellWidth / 2 - client.width() / 2);
    ApplyScrollCode(Qt::Vertical, kThumbPosition,
                    row * cellHeight + cellHeight / 2 - client.height() / 2);
    flashCell = Cell{column, row};
    if (!flashTimer) {
        flashTimer = new QTimer(this);
        flashTimer->setSingleShot(true);
        connect(flashTimer, &QTimer::timeout, this, [this] {
            flashCell.reset();
            update();
        });
    }
    flashTimer->start(kFlashMs);
    update();
}
