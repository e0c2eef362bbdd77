/*
 * Decodes one file with the named format alone, ignoring any orientation in its metadata.
 */
#include "services/ImageFile.h"

#include <QImageReader>

QImage ReadImageFile(const QString& path, const char* format) {
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(false);
    return reader.read();
}
