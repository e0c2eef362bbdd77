/*
 * Draws a strip's tiles in a grid and keeps the index of the selected one. TilePosition maps an
 * index to its corner and TileAt maps a point back to an index; painting, tooltips and clicks rely
 * on this pair, so both must use the same pitch and margin. When the strip's tile count changes,
 * FitToStrip has to run to bring window size and selection into line.
 */
#include "view/CTilePalette.h"

#include "view/TileStrip.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

// One-pixel frame inside rect, drawn with fills so that no pen geometry can
// move it by a pixel.
void FrameRect(QPainter& painter, const QRect& rect, const QColor& color) {
    painter.fillRect(rect.left(), rect.top(), rect.width(), 1, color);
    painter.fillRect(rect.left(), rect.bottom(), rect.width(), 1, color);
    painter.fillRect(rect.left(), rect.top(), 1, rect.height(), color);
    painter.fillRect(rect.right(), rect.top(), 1, rect.height(), color);
}

} // namespace

CTilePalette::CTilePalette(TileStrip* tileStrip, const QString& title)
    : CToolWindow(title), strip(tileStrip) {
    // Qt no longer clears the background, so paintEvent must fill the whole client area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The palettes are rarely the active window: their tooltips show anyway.
    setAttribute(Qt::WA_AlwaysShowToolTips);
}

CTilePalette::~CTilePalette() = default;

void CTilePalette::FitToStrip() {
    selected = 0;
    // Rounds up to whole rows: 17 tiles give 16 / 16 + 1 = 2 rows, 56 pixels high. An empty strip
    // still gets one row, since -1 / 16 is 0.
    const int rows = (strip->tileCount - 1) / kColumns + 1;
    setFixedSize(kClientWidth, kPitch * rows + kMargin);
    update();
}

bool CTilePalette::Select(int index) {
    if (index < 0 || index >= strip->tileCount)
        return false;
    selected = index;
    update();
    return true;
}

int CTilePalette::TileAt(int x, int y) const {
    if (x < 0 || y < 0)
        return -1;
    // Each pitch square begins with its margin, so a remainder below 8 is a gap. Point (35, 60)
    // leaves 11 and 12, and lands in column 1, row 2: index 33.
    if (x % kPitch < kMargin || y % kPitch < kMargin)
        return -1;
    if (x / kPitch >= kColumns || y / kPitch >= kColumns)
        return -1;
    const int index = (y / kPitch) * kColumns + x / kPitch;
    return index < strip->tileCount ? index : -1;
}

QPoint CTilePalette::TilePosition(int index) {
    return {kMargin + (index % kColumns) * kPitch, kMargin + (index / kColumns) * kPitch};
}

bool CTilePalette::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return CToolWindow::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const int index = TileAt(help->pos().x(), help->pos().y());
    if (index < 0 || !tileName) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // The tile's square, so that the tip goes as the pointer leaves it.
    const QRect tile(TilePosition(index), QSize(TileStrip::kTileSize, TileStrip::kTileSize));
    QToolTip::showText(help->globalPos(), tileName(index), this, tile);
    return true;
}

void CTilePalette::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    const int count = std::min(strip->tileCount, TileStrip::kMaxTiles);
    for (int i = 0; i < count; ++i) {
        const QPoint at = TilePosition(i);
        strip->DrawTile(painter, at.x(), at.y(), TileStrip::kTileSize, TileStrip::kTileSize, i);
    }
    const QPoint tile = TilePosition(selected);
    // Starts 4 pixels left of and above the tile, halfway into the gap, and comes last so that no
    // tile covers it.
    FrameRect(painter, QRect(tile.x() - 4, tile.y() - 4, kPitch, kPitch), Qt::black);
}

void CTilePalette::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QPoint point = event->position().toPoint();
        const int index = TileAt(point.x(), point.y());
        // A click on a gap or an empty slot keeps the selection.
        if (index >= 0) {
            selected = index;
            update();
        }
    }
    CToolWindow::mousePressEvent(event);
}
