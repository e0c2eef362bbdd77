#pragma once

#include <QImage>
#include <QString>

// Reads the image at path as the given format only (for example "bmp" or
// "png"), never guessing another one. Qt's guessing asks every image plugin
// and so loads them all, which costs more at start-up than the decoding.
// A null image when the file cannot be read in that format.
QImage ReadImageFile(const QString& path, const char* format);
