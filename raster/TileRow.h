#pragma once

#include <QImage>

class QPainter;

// Square tiles of 16 x 16 pixels side by side in one image, tile i with its
// left edge at i x 16: the pixels of a tile strip, drawn from and scaled.
struct TileRow {
    static constexpr int kTileSize = 16;
    static constexpr int kMaxTiles = 256;

    // tileCount x 16 wide and 16 high, opaque RGB32; null without tiles.
    QImage tiles;
    int tileCount = 0;

    // Draws tile index opaque into the rectangle, enlarged by pixel
    // replication. An index outside the row draws a magenta and black
    // checker instead; an empty row draws nothing.
    void Draw(QPainter& destination, int x, int y, int width, int height, int index) const;

    // The same tiles faded halfway to a light grey, so that what is drawn
    // over them stands out (a display option of the map only).
    TileRow Dimmed() const;
};
