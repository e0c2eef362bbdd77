#include "raster/TileRow.h"

#include <QPainter>

namespace {

void DrawMissingTile(QPainter& painter, int x, int y, int width, int height) {
    const int halfWidth = width / 2;
    const int halfHeight = height / 2;
    painter.fillRect(x, y, width, height, QColor(255, 0, 255));
    painter.fillRect(x, y, halfWidth, halfHeight, Qt::black);
    painter.fillRect(x + halfWidth, y + halfHeight, width - halfWidth, height - halfHeight,
                     Qt::black);
}

} // namespace

void TileRow::Draw(QPainter& destination, int x, int y, int width, int height, int index) const {
    if (tileCount == 0 || width <= 0 || height <= 0)
        return;
    if (index < 0 || index >= tileCount) {
        DrawMissingTile(destination, x, y, width, height);
        return;
    }
    const bool smooth = destination.testRenderHint(QPainter::SmoothPixmapTransform);
    if (smooth)
        destination.setRenderHint(QPainter::SmoothPixmapTransform, false);
    destination.drawImage(QRect(x, y, width, height), tiles,
                          QRect(index * kTileSize, 0, kTileSize, kTileSize));
    if (smooth)
        destination.setRenderHint(QPainter::SmoothPixmapTransform, true);
}
