#pragma once

#include "raster/ScaledTileCache.h"
#include "raster/TileBitmap.h"
#include "raster/TileRow.h"

#include <QImage>
#include <QString>

class QPainter;
class QWidget;

// A row of up to 256 tiles of 16 x 16 pixels, kept in the display's pixel
// format so that a draw is one scaled copy without conversion. Shows its
// own load messages.
class TileStrip {
public:
    static constexpr int kTileSize = TileRow::kTileSize;
    static constexpr int kMaxTiles = TileRow::kMaxTiles;
    // The built-in foreground element bitmap.
    static constexpr int kElementsResource = 131;

    TileStrip() = default;
    virtual ~TileStrip() = default;

    // Loads the tiles of a Windows bitmap file. Anything that is not a whole
    // BMP (checked by its content, whatever the file name: a FIFO or device
    // is refused unread, a file that ends inside the bitmap is refused) shows
    // message 61205; a bitmap smaller than one tile shows 61206. On false
    // the strip is unchanged. messageParent only places the message box.
    bool LoadFromFile(const QString& path, QWidget* messageParent = nullptr);

    // Loads the tiles of a bitmap built into the program (131 is the only
    // one). A missing resource gives false without a message.
    bool LoadFromResource(int resourceId, QWidget* messageParent = nullptr);

    // Builds the strip from the top 16 rows of source, whole tiles from the
    // left, at most 256. Alpha is ignored: every pixel becomes opaque.
    // Shows 61206 and leaves the strip unchanged when source is smaller
    // than 16 x 16.
    bool CopyTiles(const QImage& source, QWidget* messageParent = nullptr);

    // Draws tile index opaque into the rectangle, enlarged by pixel
    // replication. An index outside the strip draws a magenta and black
    // checker instead; an empty strip draws nothing.
    void DrawTile(QPainter& destination, int x, int y, int width, int height, int index) const;

    // Every tile and the marker as DrawTile draws them at width x height,
    // made once per size and kept until the tiles change. Empty for an
    // empty strip.
    ScaledTiles Scaled(int width, int height) const;
    // The same for the tiles faded toward grey (TileRow::Dimmed), for the
    // map's dimmed view of the background.
    ScaledTiles ScaledDimmed(int width, int height) const;

    // All tiles side by side, tileCount x 16 wide and 16 high.
    QImage tiles;
    int tileCount = 0;

private:
    // Takes the tiles of a successful read; shows the message a failed one
    // calls for (61205 only where notABitmapShown) and returns false.
    bool Take(TileBitmap::Result read, bool notABitmapShown, QWidget* messageParent);
    TileRow Row() const { return {tiles, tileCount}; }

    mutable ScaledTileCache scaledCache;
    // The faded tiles, made again when the tiles change.
    mutable TileRow dimmedRow;
    mutable qint64 dimmedKey = 0;
    mutable ScaledTileCache dimmedCache;
};
