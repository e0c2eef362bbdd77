// Arbitrary bytes as the tile map "tilemap.bmp", loaded into a tile strip.
//
// Oracle: the load either fails, shows exactly one of the strip's two load
// messages and leaves the strip as it was, or succeeds silently with 1 to
// 256 tiles and a bitmap of exactly that many 16 x 16 tiles. Every pixel of
// the new strip is read once, so that a strip pointing outside its pixels
// shows under AddressSanitizer.

#include "services/CMessageBox.h"
#include "view/TileStrip.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

QApplication* application = nullptr;
QTemporaryDir* folder = nullptr;
QString tileMapPath;
std::vector<int> shown;

[[noreturn]] void Fault(const char* what) {
    std::fprintf(stderr, "tilestrip_fuzzer: %s\n", what);
    std::abort();
}

void WriteTileMap(const std::uint8_t* data, std::size_t size) {
    QFile file(tileMapPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        Fault("cannot write the tile map");
}

// A strip loaded from a known bitmap: two tiles of distinct colours.
TileStrip KnownStrip() {
    QImage image(32, 16, QImage::Format_RGB32);
    image.fill(qRgb(10, 20, 30));
    image.setPixel(17, 3, qRgb(200, 100, 50));
    TileStrip strip;
    if (!strip.CopyTiles(image) || strip.tileCount != 2)
        Fault("the known strip does not load");
    return strip;
}

unsigned Checksum(const QImage& image) {
    unsigned sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            sum = sum * 31u + line[x];
    }
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's warnings about odd bitmaps are expected here and only slow the run.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    application = new QApplication(*argc, *argv);
    folder = new QTemporaryDir();
    if (!folder->isValid())
        Fault("no temporary folder");
    tileMapPath = QDir(folder->path()).filePath(QStringLiteral("tilemap.bmp"));
    CMessageBox::SetResponder([](const MessageRequest& request) {
        shown.push_back(request.stringId);
        return MessageAnswer::Ok;
    });
    // Qt sets up its image handlers on first use; doing that here keeps
    // those lasting allocations out of the leak check of the first input.
    TileStrip warmUp = KnownStrip();
    static const std::uint8_t notABitmap[] = {'B', 'M', 0, 0};
    WriteTileMap(notABitmap, sizeof notABitmap);
    warmUp.LoadFromFile(tileMapPath);
    shown.clear();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WriteTileMap(data, size);
    TileStrip strip = KnownStrip();
    const unsigned before = Checksum(strip.tiles);
    shown.clear();

    if (!strip.LoadFromFile(tileMapPath)) {
        if (shown.size() != 1 || (shown[0] != 61205 && shown[0] != 61206))
            Fault("a failed load did not show exactly one load message");
        if (strip.tileCount != 2 || strip.tiles.size() != QSize(32, 16) ||
            Checksum(strip.tiles) != before)
            Fault("a failed load changed the strip");
        return 0;
    }
    if (!shown.empty())
        Fault("a successful load showed a message");
    if (strip.tileCount < 1 || strip.tileCount > TileStrip::kMaxTiles)
        Fault("tile count out of range");
    if (strip.tiles.width() != strip.tileCount * TileStrip::kTileSize ||
        strip.tiles.height() != TileStrip::kTileSize)
        Fault("bitmap size does not match the tile count");
    (void)Checksum(strip.tiles);
    return 0;
}
