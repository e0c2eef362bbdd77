#include "raster/TileBitmap.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The element bitmap is compiled into this library; a static library's
// resources are registered by hand.
static void RegisterElementBitmap() {
    Q_INIT_RESOURCE(elements);
}

namespace TileBitmap {
namespace {

const char* const kElementBitmap = ":/res/elements.bmp";

// A file that notes when a read finds fewer bytes than asked for. Opened
// unbuffered, each read asks for exactly what the image reader wants, so
// a short read means the bitmap goes on past the end of the file.
class WatchedFile : public QFile {
public:
    using QFile::QFile;
    bool ranShort = false;

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 got = QFile::readData(data, maxSize);
        if (got < maxSize)
            ranShort = true;
        return got;
    }
};

constexpr QIODevice::OpenMode kReadMode = QIODevice::ReadOnly | QIODevice::Unbuffered;

Result Failed(Failure failure, int error = 0) {
    Result result;
    result.failure = failure;
    result.error = error;
    return result;
}

Result Decode(WatchedFile& file) {
    QImageReader reader(&file, "bmp");
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(false);
    const QImage image = reader.read();
    if (file.ranShort)
        return Failed(Failure::Truncated);
    if (image.isNull())
        return Failed(Failure::NotABitmap);
    return FromImage(image);
}

} // namespace

Result ReadFile(const QString& path) {
    // Non-blocking, so that a FIFO without a writer is refused below instead
    // of waiting for one; regular files ignore the flag.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return Failed(Failure::CannotOpen, errno);
    struct stat info;
    Failure refusal = Failure::None;
    int error = 0;
    if (::fstat(fd, &info) != 0) {
        refusal = Failure::CannotOpen;
        error = errno;
    } else if (S_ISDIR(info.st_mode)) {
        refusal = Failure::Folder;
    } else if (!S_ISREG(info.st_mode)) {
        refusal = Failure::NotRegularFile;
    }
    WatchedFile file;
    if (refusal == Failure::None && !file.open(fd, kReadMode, QFileDevice::AutoCloseHandle)) {
        refusal = Failure::CannotOpen;
        error = EIO;
    }
    if (refusal != Failure::None) {
        ::close(fd);
        return Failed(refusal, error);
    }
    return Decode(file);
}

Result ReadElements() {
    RegisterElementBitmap();
    WatchedFile file(QString::fromLatin1(kElementBitmap));
    if (!file.open(kReadMode))
        return Failed(Failure::CannotOpen, ENOENT);
    return Decode(file);
}

Result FromImage(const QImage& source) {
    if (source.width() < TileRow::kTileSize || source.height() < TileRow::kTileSize)
        return Failed(Failure::NoTiles);
    const int count = std::min(source.width() / TileRow::kTileSize, TileRow::kMaxTiles);

    // Straight (not premultiplied) ARGB keeps the colour of every pixel;
    // forcing alpha to 255 then matches a plain copy of the bitmap's colours.
    QImage copy = source.copy(0, 0, count * TileRow::kTileSize, TileRow::kTileSize)
                      .convertToFormat(QImage::Format_ARGB32);
    if (copy.isNull())
        return Failed(Failure::OutOfMemory);
    for (int y = 0; y < copy.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(copy.scanLine(y));
        for (int x = 0; x < copy.width(); ++x)
            line[x] |= 0xff000000u;
    }
    copy.reinterpretAsFormat(QImage::Format_RGB32);

    Result result;
    result.row.tiles = std::move(copy);
    result.row.tileCount = count;
    return result;
}

} // namespace TileBitmap
