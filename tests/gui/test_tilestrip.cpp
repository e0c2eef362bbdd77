/*
 * Checks how TileStrip loads, copies, draws and scales its 16 x 16 tiles. The fixtures or images
 * built in code go into a strip through LoadFromFile, LoadFromResource or CopyTiles; Draw then
 * paints one tile onto a grey canvas, and the pixels are compared with known colours. Each test
 * makes its own strip, so the tests share only the temporary folder, which initTestCase fills
 * before the data rows that name its files are used.
 */
#include "support/ShellTestSupport.h"
#include "support/TileTestSupport.h"
#include "view/TileStrip.h"

#include <QFile>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <sys/stat.h>

using namespace tiletest;

namespace {

// The folder is fixed at compile time from the source tree, so the tests find the fixtures
// whatever the working directory is.
QString Fixture(const char* name) {
    return QStringLiteral(TESSEL_SOURCE_DIR "/tests/gui/fixtures/") + QLatin1String(name);
}

// Draws tile index of strip into a grey canvas at (x, y, width, height).
QImage Draw(const TileStrip& strip, int index, QSize canvas, QRect target,
            bool smoothHint = false) {
    // RGB32 pixels read back with alpha 0xff, so they compare directly with qRgb values. The grey
    // is no tile's colour in these tests, so a pixel still grey was not painted.
    QImage image(canvas, QImage::Format_RGB32);
    image.fill(QColor(128, 128, 128));
    QPainter painter(&image);
    // With the hint on, a scaling painter would be free to blend neighbouring pixels; the tests
    // switch it on to show that DrawTile gives the same hard edges anyway.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smoothHint);
    strip.DrawTile(painter, target.x(), target.y(), target.width(), target.height(), index);
    return image;
}

// Tiles lie side by side, so pixel (8, 8) of tile 1 is read at (24, 8). The alpha byte is forced
// to 0xff to match qRgb, which leaves whatever alpha the strip holds out of the comparison.
QRgb TilePixel(const TileStrip& strip, int index, int x, int y) {
    return strip.tiles.pixel(index * 16 + x, y) | 0xff000000u;
}

// Channels within tolerance: 16-bit bitmaps keep 5 or 6 bits per channel.
bool Near(QRgb actual, QRgb expected, int tolerance) {
    // Alpha is not compared. A channel cut to 5 bits loses its low 3 bits, at most 7: 255 can come
    // back as 248.
    return std::abs(qRed(actual) - qRed(expected)) <= tolerance &&
           std::abs(qGreen(actual) - qGreen(expected)) <= tolerance &&
           std::abs(qBlue(actual) - qBlue(expected)) <= tolerance;
}

// A tile whose pixel (x, y) has red 10 x x and green 10 x y.
QImage GradientTile() {
    // Red names the source column and green the source row, so a drawn pixel tells where it came
    // from: (50, 120, 77) is column 5, row 12. The largest value is 150, so nothing overflows.
    QImage image(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, qRgb(10 * x, 10 * y, 77));
    return image;
}

} // namespace

class TestTileStrip : public QObject {
    Q_OBJECT

    // Tile maps made from the fixtures: cut short, and a FIFO.
    QTemporaryDir made;
    QString Made(const char* name) const { return made.filePath(QLatin1String(name)); }

private slots:
    void initTestCase();
    void loadsEveryBitmapKind_data();
    void loadsEveryBitmapKind();
    void loadsOneBitBitmap();
    void usesOnlyWholeTilesOfTheTopRows();
    void refusesBadFilesAndKeepsTheOldTiles_data();
    void refusesBadFilesAndKeepsTheOldTiles();
    void loadsTheBuiltInElements();
    void copyIgnoresAlpha();
    void drawEnlargesByPixelReplication();
    void drawUnevenSizeWithoutBlending();
    void drawMissingTileStaysInsideItsCell();
    void emptyStripDrawsNothing();
    void scaledTilesMatchTheDrawnOnes();
};

// Qt Test runs this before the other slots and skips them if it fails, so the rows built with Made
// can count on these files.
void TestTileStrip::initTestCase() {
    QVERIFY(made.isValid());
    // A bitmap the reader would decode only in part: the file ends in its
    // header, in its pixels, or one byte before its last pixel.
    const struct {
        // cutBy counts the bytes dropped from the end. With tiles24.bmp at 3414 bytes, the first
        // row keeps 30, fewer than the 54 that the two usual BMP headers take.
        const char* from;
        const char* name;
        qint64 cutBy;
    } cuts[] = {
        {"tiles24.bmp", "cut-header.bmp", 3414 - 30},
        {"tiles24.bmp", "cut-pixels.bmp", 1700},
        {"tiles24.bmp", "cut-last-byte.bmp", 1},
        {"tiles8rle.bmp", "cut-rle.bmp", 300},
    };
    for (const auto& cut : cuts) {
        QFile source(Fixture(cut.from));
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();
        // The file closes at the end of each pass, which flushes the shortened bytes to disk
        // before a test reads them.
        QFile file(Made(cut.name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(bytes.left(bytes.size() - cut.cutBy)) > 0);
    }
    QCOMPARE(::mkfifo(QFile::encodeName(Made("fifo.bmp")).constData(), 0600), 0);
}

// Only the 16 bpp row needs a tolerance; the other kinds must give the exact colours.
void TestTileStrip::loadsEveryBitmapKind_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("tolerance");
    QTest::newRow("24 bpp") << Fixture("tiles24.bmp") << 0;
    QTest::newRow("32 bpp with alpha") << Fixture("tiles32.bmp") << 0;
    QTest::newRow("16 bpp 565") << Fixture("tiles16.bmp") << 7;
    QTest::newRow("8 bpp") << Fixture("tiles8.bmp") << 0;
    QTest::newRow("8 bpp RLE") << Fixture("tiles8rle.bmp") << 0;
    QTest::newRow("4 bpp") << Fixture("tiles4.bmp") << 0;
    QTest::newRow("4 bpp RLE") << Fixture("tiles4rle.bmp") << 0;
    QTest::newRow("24 bpp top-down") << Fixture("tiles24topdown.bmp") << 0;
}

void TestTileStrip::loadsEveryBitmapKind() {
    QFETCH(QString, file);
    QFETCH(int, tolerance);
    shelltest::MessageScript messages;
    TileStrip strip;
    QVERIFY(strip.LoadFromFile(file));
    QVERIFY(messages.shown.empty());
    // 56 pixels wide: three whole tiles, the olive rest is dropped.
    QCOMPARE(strip.tileCount, 3);
    QCOMPARE(strip.tiles.size(), QSize(48, 16));
    const QRgb white = qRgb(255, 255, 255);
    // The white marks show the orientation. Tile 0 is white at (0, 0) but red at (0, 15), so an
    // image loaded upside down fails; tile 1 has its mark at x = 1, so a shift by one column fails
    // too.
    const struct {
        int index, x, y;
        QRgb colour;
    } pixels[] = {
        {0, 0, 0, white},
        {0, 1, 0, qRgb(255, 0, 0)},
        {0, 0, 15, qRgb(255, 0, 0)},
        {0, 15, 15, qRgb(255, 0, 0)},
        {1, 1, 0, white},
        {1, 0, 0, qRgb(0, 255, 0)},
        {1, 1, 15, qRgb(0, 255, 0)},
        {2, 0, 0, qRgb(0, 0, 255)},
        {2, 15, 15, qRgb(0, 0, 255)},
    };
    for (const auto& p : pixels) {
        const QRgb actual = TilePixel(strip, p.index, p.x, p.y);
        QVERIFY2(Near(actual, p.colour, tolerance),
                 qPrintable(QStringLiteral("tile %1 (%2, %3) is %4")
                                .arg(p.index)
                                .arg(p.x)
                                .arg(p.y)
                                .arg(actual, 8, 16)));
    }
}

void TestTileStrip::loadsOneBitBitmap() {
    TileStrip strip;
    QVERIFY(strip.LoadFromFile(Fixture("tiles1.bmp")));
    QCOMPARE(strip.tileCount, 2);
    QCOMPARE(TilePixel(strip, 0, 0, 0), qRgb(0, 0, 0));
    QCOMPARE(TilePixel(strip, 0, 1, 0), qRgb(255, 255, 255));
    QCOMPARE(TilePixel(strip, 0, 15, 15), qRgb(255, 255, 255));
    QCOMPARE(TilePixel(strip, 1, 8, 8), qRgb(0, 0, 0));
}

void TestTileStrip::usesOnlyWholeTilesOfTheTopRows() {
    TileStrip strip;
    QVERIFY(strip.LoadFromFile(Fixture("tiles40x20.bmp")));
    // 40 / 16 gives 2 whole tiles and 8 spare columns; of the 20 rows only the top 16 are kept.
    QCOMPARE(strip.tileCount, 2);
    QCOMPARE(strip.tiles.size(), QSize(32, 16));

    // 5000 pixels: 256 tiles from the first 4096; tile 255 is the blue one.
    QVERIFY(strip.LoadFromFile(Fixture("wide5000.bmp")));
    // The width alone would allow 312 whole tiles (5000 / 16), so this checks the limit of 256,
    // with 255 as the last index.
    QCOMPARE(strip.tileCount, 256);
    QCOMPARE(strip.tiles.width(), 4096);
    QCOMPARE(TilePixel(strip, 255, 0, 0), qRgb(0, 0, 255));
    QCOMPARE(TilePixel(strip, 254, 15, 15), qRgb(255, 0, 0));

    // Copying replaces the strip instead of adding to it: the count falls from 256 to 1.
    QVERIFY(strip.CopyTiles(MakeStripImage(1, BackgroundColour)));
    QCOMPARE(strip.tileCount, 1);
}

// A bitmap one pixel short of a tile in either direction has its own message, 61206; the other
// refusals share 61205.
void TestTileStrip::refusesBadFilesAndKeepsTheOldTiles_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("message");
    QTest::newRow("15 x 16") << Fixture("narrow15x16.bmp") << 61206;
    QTest::newRow("16 x 15") << Fixture("short16x15.bmp") << 61206;
    // The content decides, not the file name; the row after it shows that the two letters BM alone
    // are not enough either.
    QTest::newRow("PNG named .bmp") << Fixture("png-named.bmp") << 61205;
    QTest::newRow("text starting with BM") << Fixture("text.bmp") << 61205;
    QTest::newRow("missing file") << Fixture("no-such-file.bmp") << 61205;
    QTest::newRow("folder") << Fixture("") << 61205;
    QTest::newRow("cut in the header") << Made("cut-header.bmp") << 61205;
    QTest::newRow("cut in the pixels") << Made("cut-pixels.bmp") << 61205;
    QTest::newRow("last byte missing") << Made("cut-last-byte.bmp") << 61205;
    QTest::newRow("cut in the runs") << Made("cut-rle.bmp") << 61205;
    // Refused unread: opening a FIFO without a writer would wait for one.
    QTest::newRow("FIFO") << Made("fifo.bmp") << 61205;
    // Reading this device never reaches an end, so a loader that read until end of file would not
    // return.
    QTest::newRow("device") << QStringLiteral("/dev/zero") << 61205;
}

void TestTileStrip::refusesBadFilesAndKeepsTheOldTiles() {
    QFETCH(QString, file);
    QFETCH(int, message);
    TileStrip strip;
    QVERIFY(strip.LoadFromFile(Fixture("tiles24.bmp")));
    // QImage shares its pixels until one side writes, so this copy keeps the old tiles even if the
    // refused load were to write into the strip.
    const QImage before = strip.tiles;

    // Created after the good load, so shown must hold exactly one message, the one for the refused
    // file.
    shelltest::MessageScript messages;
    QVERIFY(!strip.LoadFromFile(file));
    QCOMPARE(messages.shown, std::vector<int>{message});
    QCOMPARE(strip.tileCount, 3);
    QCOMPARE(strip.tiles, before);
    const QImage drawn = Draw(strip, 2, QSize(16, 16), QRect(0, 0, 16, 16));
    QCOMPARE(drawn.pixel(5, 5), qRgb(0, 0, 255));
}

void TestTileStrip::loadsTheBuiltInElements() {
    shelltest::MessageScript messages;
    TileStrip strip;
    QVERIFY(strip.LoadFromResource(TileStrip::kElementsResource));
    QCOMPARE(strip.tileCount, 47);
    // Element 0: white with a black border.
    QCOMPARE(TilePixel(strip, 0, 0, 0), qRgb(0, 0, 0));
    QCOMPARE(TilePixel(strip, 0, 15, 15), qRgb(0, 0, 0));
    QCOMPARE(TilePixel(strip, 0, 8, 8), qRgb(255, 255, 255));
    // Element 15: plain white.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            QCOMPARE(TilePixel(strip, 15, x, y), qRgb(255, 255, 255));

    // An unknown resource id returns false and keeps the tiles, as a bad file does, but shows no
    // message.
    QVERIFY(!strip.LoadFromResource(999));
    QCOMPARE(strip.tileCount, 47);
    QVERIFY(messages.shown.empty());
}

void TestTileStrip::copyIgnoresAlpha() {
    QImage source(16, 16, QImage::Format_ARGB32);
    // Alpha 0 with a real colour: if transparency were honoured, the grey canvas would show
    // instead of (200, 40, 10).
    source.fill(qRgba(200, 40, 10, 0));
    TileStrip strip;
    QVERIFY(strip.CopyTiles(source));
    const QImage drawn = Draw(strip, 0, QSize(16, 16), QRect(0, 0, 16, 16));
    QCOMPARE(drawn.pixel(3, 3), qRgb(200, 40, 10));
}

void TestTileStrip::drawEnlargesByPixelReplication() {
    TileStrip strip;
    QVERIFY(strip.CopyTiles(GradientTile()));
    for (bool smoothHint : {false, true}) {
        const QImage drawn = Draw(strip, 0, QSize(70, 70), QRect(3, 3, 64, 64), smoothHint);
        for (int y = 0; y < 70; ++y)
            for (int x = 0; x < 70; ++x) {
                const bool inside = x >= 3 && x < 67 && y >= 3 && y < 67;
                // 64 / 16 makes each source pixel a 4 x 4 block, offset by 3: x = 3 to 6 show
                // column 0, and x = 66 shows column 63 / 4 = 15, red 150.
                const QRgb expected =
                    inside ? qRgb(10 * ((x - 3) / 4), 10 * ((y - 3) / 4), 77) : qRgb(128, 128, 128);
                QCOMPARE(drawn.pixel(x, y), expected);
            }
    }
}

void TestTileStrip::drawUnevenSizeWithoutBlending() {
    TileStrip strip;
    QVERIFY(strip.CopyTiles(GradientTile()));
    const QImage drawn = Draw(strip, 0, QSize(21, 21), QRect(0, 0, 21, 21), true);
    // Every destination column shows one whole source column, in order,
    // each source column once or twice: replication, not blending.
    for (int axis = 0; axis < 2; ++axis) {
        // Counts how many destination pixels each source column, then each source row, fills. With
        // 21 pixels for 16 sources and runs of 1 or 2, five are doubled and eleven are single.
        QList<int> runs(16, 0);
        int previous = 0;
        for (int d = 0; d < 21; ++d) {
            const QRgb pixel = axis == 0 ? drawn.pixel(d, 0) : drawn.pixel(0, d);
            const int value = axis == 0 ? qRed(pixel) : qGreen(pixel);
            // Source values are multiples of 10, so a remainder reveals a blended pixel.
            QCOMPARE(value % 10, 0);
            const int source = value / 10;
            QVERIFY(source >= previous && source <= previous + 1);
            ++runs[source];
            previous = source;
        }
        for (int run : runs)
            QVERIFY(run == 1 || run == 2);
    }
    // Blue is 77 all over the tile, so another value means a pixel left grey or mixed with the
    // canvas.
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x)
            QCOMPARE(qBlue(drawn.pixel(x, y)), 77);
}

void TestTileStrip::drawMissingTileStaysInsideItsCell() {
    TileStrip strip;
    QVERIFY(strip.CopyTiles(MakeStripImage(2, BackgroundColour)));
    // Index 2 is the first past the two tiles, and 255 and -1 lie further out. Each must paint a
    // marker of magenta and black; comparing sets demands both colours and no third.
    for (int index : {2, 255, -1}) {
        const QImage drawn = Draw(strip, index, QSize(40, 40), QRect(4, 4, 32, 32));
        QSet<QRgb> inside;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                if (x >= 4 && x < 36 && y >= 4 && y < 36)
                    inside.insert(drawn.pixel(x, y));
                else
                    QCOMPARE(drawn.pixel(x, y), qRgb(128, 128, 128));
            }
        QCOMPARE(inside, (QSet<QRgb>{qRgb(255, 0, 255), qRgb(0, 0, 0)}));
    }
}

// With no tiles loaded, even index 0 leaves the canvas grey: the marker for a missing tile appears
// only when the strip has tiles.
void TestTileStrip::emptyStripDrawsNothing() {
    const TileStrip strip;
    QCOMPARE(strip.tileCount, 0);
    for (int index : {0, 3}) {
        const QImage drawn = Draw(strip, index, QSize(20, 20), QRect(0, 0, 20, 20));
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                QCOMPARE(drawn.pixel(x, y), qRgb(128, 128, 128));
    }
}

// The tiles painting copies from, at the zooms' cell and element sizes and
// at sizes no zoom makes, each pixel as DrawTile draws it: tiles of random
// pixels (the first with two lines alike that the second has not), one of a
// single colour (all lines alike) and the marker beyond the strip.
void TestTileStrip::scaledTilesMatchTheDrawnOnes() {
    QImage image(3 * 16, 16, QImage::Format_RGB32);
    // A fixed seed repeats the same pixels on each run with the same library, so a failure can be
    // reproduced.
    std::srand(4711);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y,
                           x < 32 ? qRgb(std::rand() % 256, std::rand() % 256, y * 16)
                                  : qRgb(40, 50, 60));
    for (int x = 0; x < 16; ++x)
        image.setPixel(x, 6, image.pixel(x, 5));
    TileStrip strip;
    QVERIFY(strip.CopyTiles(image));
    // Covers the plain size, whole multiples, an uneven size, unequal sides and sizes smaller than
    // a tile, where source pixels must be left out.
    for (const QSize size : {QSize(16, 16), QSize(32, 32), QSize(48, 48), QSize(64, 64),
                             QSize(21, 21), QSize(17, 40), QSize(5, 3), QSize(1, 1)}) {
        const ScaledTiles tiles = strip.Scaled(size.width(), size.height());
        QCOMPARE(tiles.Width(), size.width());
        QCOMPARE(tiles.Height(), size.height());
        // The image holds tiles 0 to 2; index 3 asks for the marker.
        for (int index : {0, 1, 2, 3}) {
            const QImage drawn = Draw(strip, index, size, QRect(QPoint(0, 0), size));
            const quint32* tile = tiles.Tile(index);
            // LineOffset counts pixels, not bytes, since it is added to a quint32 pointer. The
            // scaled pixels must carry alpha 0xff themselves, as only the drawn side has it
            // forced.
            for (int v = 0; v < size.height(); ++v)
                for (int u = 0; u < size.width(); ++u)
                    QCOMPARE(tile[tiles.LineOffset(v) + u], drawn.pixel(u, v) | 0xff000000u);
        }
    }
}

// Supplies main with the application object that the GUI classes need. The .moc include below it
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestTileStrip)
#include "test_tilestrip.moc"
