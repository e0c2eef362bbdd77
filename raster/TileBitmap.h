#pragma once

#include "raster/TileRow.h"

#include <QString>

// Reading the tiles of a tile strip: the top 16 pixel rows of a bitmap,
// whole tiles from the left, at most 256. Nothing here talks to the user;
// the result says what went wrong.
namespace TileBitmap {

enum class Failure {
    None,
    // The file cannot be opened; Result::error holds the errno.
    CannotOpen,
    Folder,
    // A FIFO, device or socket: refused before anything is read from it.
    NotRegularFile,
    // Not a Windows bitmap the image reader decodes.
    NotABitmap,
    // The file ends before the bitmap does: the reader would have decoded
    // only a part of it.
    Truncated,
    // Narrower or lower than one tile.
    NoTiles,
    // No memory for the strip's copy of the tiles.
    OutOfMemory,
};

struct Result {
    Failure failure = Failure::None;
    int error = 0;
    // The tiles, when failure is None.
    TileRow row;

    explicit operator bool() const { return failure == Failure::None; }
};

// Reads the Windows bitmap (BMP) file at path, whatever its name says.
// Never blocks: a FIFO or device is refused without being read.
Result ReadFile(const QString& path);

// The program's built-in foreground elements (47 tiles).
Result ReadElements();

// The tiles of an image already decoded: its top 16 rows, alpha ignored.
Result FromImage(const QImage& source);

} // namespace TileBitmap
