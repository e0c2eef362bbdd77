// The map view's geometry: the client area inside the edge and the shown
// bars, the scroll bars and their requests, and the cells under points.
// Everything else of the view builds on it; it calls nothing of theirs.

#include "view/CLevelView.h"

#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

// The scroll code of a scroll bar's action; kEndScroll for one that moves
// nothing.
int ScrollCodeOf(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        return CLevelView::kLineUp;
    case QAbstractSlider::SliderSingleStepAdd:
        return CLevelView::kLineDown;
    case QAbstractSlider::SliderPageStepSub:
        return CLevelView::kPageUp;
    case QAbstractSlider::SliderPageStepAdd:
        return CLevelView::kPageDown;
    case QAbstractSlider::SliderToMinimum:
        return CLevelView::kTop;
    case QAbstractSlider::SliderToMaximum:
        return CLevelView::kBottom;
    case QAbstractSlider::SliderMove:
        return CLevelView::kThumbTrack;
    default:
        return CLevelView::kEndScroll;
    }
}

// Cells x cell size in pixels, kept within int for absurdly large levels.
int PixelExtent(int cells, int cellSize) {
    const std::int64_t extent = std::int64_t(std::max(cells, 0)) * cellSize;
    return int(std::min<std::int64_t>(extent, INT_MAX));
}

} // namespace

QScrollBar* CLevelView::Bar(Qt::Orientation bar) const {
    return bar == Qt::Horizontal ? horizontalBar : verticalBar;
}

ScrollInfo& CLevelView::Info(Qt::Orientation bar) {
    return bar == Qt::Horizontal ? horizontalInfo : verticalInfo;
}

ScrollInfo CLevelView::ScrollState(Qt::Orientation bar) const {
    ScrollInfo info = bar == Qt::Horizontal ? horizontalInfo : verticalInfo;
    info.position = Bar(bar)->value();
    return info;
}

bool CLevelView::IsScrollBarShown(Qt::Orientation bar) const {
    return bar == Qt::Horizontal ? horizontalShown : verticalShown;
}

void CLevelView::WriteScrollInfo(Qt::Orientation bar, const ScrollInfo& info) {
    const ScrollInfo accepted = info.Accepted();
    Info(bar) = accepted;
    QScrollBar* scrollBar = Bar(bar);
    scrollBar->setRange(accepted.minimum, accepted.LastPosition());
    scrollBar->setPageStep(accepted.page);
    scrollBar->setValue(accepted.position);
}

QRect CLevelView::ClientRect() const {
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int clientWidth = width() - 2 * kEdge - (verticalShown ? extent : 0);
    const int clientHeight = height() - 2 * kEdge - (horizontalShown ? extent : 0);
    return {kEdge, kEdge, std::max(clientWidth, 0), std::max(clientHeight, 0)};
}

void CLevelView::ResizeClient(const QSize& size) {
    // The bars may appear or go with the new size; a second round sizes the
    // widget for the bars as they end up.
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    for (int round = 0; round < 3 && ClientRect().size() != size; ++round) {
        resize(size.width() + 2 * kEdge + (verticalShown ? extent : 0),
               size.height() + 2 * kEdge + (horizontalShown ? extent : 0));
        RefreshScrollBars();
    }
}

void CLevelView::LayoutScrollBars() {
    const QRect client = ClientRect();
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    horizontalBar->setGeometry(client.left(), client.bottom() + 1, client.width(), extent);
    verticalBar->setGeometry(client.right() + 1, client.top(), extent, client.height());
    horizontalBar->setVisible(horizontalShown);
    verticalBar->setVisible(verticalShown);
}

void CLevelView::RefreshScrollBars() {
    LayoutScrollBars();
    // Showing or hiding a bar changes the client size, and with it the
    // pages; a few passes settle every case.
    for (int pass = 0; pass < 4; ++pass) {
        const QRect client = ClientRect();
        ScrollInfo horizontal = ScrollState(Qt::Horizontal);
        ScrollInfo vertical = ScrollState(Qt::Vertical);
        horizontal.minimum = vertical.minimum = 0;
        const LevelData& level = document.Level();
        if (level.isOpen) {
            horizontal.maximum = PixelExtent(level.width, cellWidth);
            horizontal.page = client.width();
            vertical.maximum = PixelExtent(level.height, cellHeight);
            vertical.page = client.height();
        } else {
            horizontal.maximum = vertical.maximum = 0;
            horizontal.page = vertical.page = 1;
        }
        WriteScrollInfo(Qt::Horizontal, horizontal);
        WriteScrollInfo(Qt::Vertical, vertical);

        const bool horizontalNeeded = horizontalInfo.IsNeeded();
        const bool verticalNeeded = verticalInfo.IsNeeded();
        if (horizontalNeeded == horizontalShown && verticalNeeded == verticalShown)
            break;
        horizontalShown = horizontalNeeded;
        verticalShown = verticalNeeded;
        LayoutScrollBars();
    }
    scrollX = horizontalBar->value();
    scrollY = verticalBar->value();
    update();
    UpdatePointerCell();
    emit visibleAreaChanged();
}

void CLevelView::ApplyScrollCode(Qt::Orientation bar, int code, int thumbPosition) {
    ScrollInfo info = ScrollState(bar);
    const std::int64_t position = info.position;
    std::int64_t next = position;
    switch (code) {
    case kLineUp:
        next = position - kLineStep;
        break;
    case kLineDown:
        next = position + kLineStep;
        break;
    case kPageUp:
        next = position - info.page;
        break;
    case kPageDown:
        next = position + info.page;
        break;
    case kThumbPosition:
    case kThumbTrack:
        next = thumbPosition;
        break;
    case kTop:
        next = info.minimum;
        break;
    case kBottom:
        next = info.maximum;
        break;
    default:
        break;
    }
    info.position = int(std::clamp<std::int64_t>(next, INT_MIN, INT_MAX));
    WriteScrollInfo(bar, info);
    OnBarMoved(bar);
}

void CLevelView::OnBarAction(Qt::Orientation bar, int action) {
    // The bar has moved its slider but not yet its value: the position is
    // worked out here from the value, as for a scroll code, and the bar then
    // settles on it.
    const int code = ScrollCodeOf(action);
    if (code != kEndScroll)
        ApplyScrollCode(bar, code, Bar(bar)->sliderPosition());
}

void CLevelView::OnBarMoved(Qt::Orientation bar) {
    if (bar == Qt::Horizontal)
        scrollX = horizontalBar->value();
    else
        scrollY = verticalBar->value();
    update();
    UpdatePointerCell();
    emit visibleAreaChanged();
}

void CLevelView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    RefreshScrollBars();
}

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

std::optional<CLevelView::Cell> CLevelView::PointerCell() const {
    if (!pointer || !QRect(QPoint(0, 0), ClientRect().size()).contains(*pointer))
        return std::nullopt;
    return CellFromPoint(pointer->x(), pointer->y());
}

void CLevelView::UpdatePointerCell() {
    const std::optional<Cell> cell = PointerCell();
    if (cell == shownPointerCell)
        return;
    shownPointerCell = cell;
    emit pointerCellChanged(cell ? cell->column : -1, cell ? cell->row : -1);
}
