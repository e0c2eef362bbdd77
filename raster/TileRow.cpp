/*
 * Draws single tiles of a strip through QPainter, with a checker standing in for an index outside
 * the strip, and makes a paler copy of the whole strip pixel by pixel.
 */
#include "raster/TileRow.h"

#include <QPainter>

namespace {

void DrawMissingTile(QPainter& painter, int x, int y, int width, int height) {
    // Odd sizes give the spare pixel to the lower right: at width 5 the black parts are 2 and 3
    // wide, and a 1 x 1 tile is all black.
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
    // Smoothing would blend neighbouring pixels when enlarging, so it is off for this one call and
    // then back as the caller had it.
    const bool smooth = destination.testRenderHint(QPainter::SmoothPixmapTransform);
    if (smooth)
        destination.setRenderHint(QPainter::SmoothPixmapTransform, false);
    destination.drawImage(QRect(x, y, width, height), tiles,
                          QRect(index * kTileSize, 0, kTileSize, kTileSize));
    if (smooth)
        destination.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

TileRow TileRow::Dimmed() const {
    TileRow dimmed;
    dimmed.tileCount = tileCount;
    if (tiles.isNull())
        return dimmed;
    // The result may still share memory with this row; the non-const scanLine detaches it before
    // the first write.
    dimmed.tiles = tiles.convertToFormat(QImage::Format_RGB32);
    constexpr quint32 kGrey = 0xc0;
    for (int y = 0; y < dimmed.tiles.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(dimmed.tiles.scanLine(y));
        for (int x = 0; x < dimmed.tiles.width(); ++x) {
            const quint32 pixel = line[x];
            // The mean with 0xc0: a channel of 0 becomes 96, one of 255 becomes 223.
            const quint32 red = (((pixel >> 16) & 0xff) + kGrey) / 2;
            const quint32 green = (((pixel >> 8) & 0xff) + kGrey) / 2;
            const quint32 blue = ((pixel & 0xff) + kGrey) / 2;
            line[x] = 0xff000000u | (red << 16) | (green << 8) | blue;
        }
    }
    return dimmed;
}
