// The overview's drawing as a palette uses it: a redraw of the cells an edit
// changed gives the picture a whole drawing would, and touches nothing else;
// pixels and cells map onto each other.
#include "level/LevelData.h"
#include "raster/MapOverview.h"
#include "raster/TileBitmap.h"

#include <QTest>

namespace {

// Draws the tiles side by side, tile i filling pixel columns 16 * i to 16 * i + 15. The colours
// vary with the tile and with the place inside it, so a wrong tile or a shifted pixel shows up in
// a comparison. qRgb keeps the low eight bits of each channel: in tile 5 the red of column 14 is
// 200 + 56 = 256 and becomes 0.
TileRow Tiles(int count) {
    QImage image(16 * count, 16, QImage::Format_RGB32);
    for (int i = 0; i < count; ++i)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                image.setPixel(16 * i + x, y,
                               qRgb(40 * i + x * 4, 200 - 30 * i + y, 7 * x * y % 256));
    TileRow row;
    row.tiles = image;
    row.tileCount = count;
    return row;
}

// Layers are indexed [x][y], column first, and must be allocated before the loops write to them.
// The pattern depends only on the coordinates, so two calls with the same size give equal levels.
LevelData Level(int width, int height) {
    LevelData level;
    level.AllocateLayers(width, height);
    level.width = width;
    level.height = height;
    level.isOpen = true;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            level.background[x][y] = std::uint8_t((x * 3 + y * 5) % 7); // 6 beyond the tiles
            // Every eleventh diagonal gets a foreground value from 1 to 40: cell (5, 6) holds 6,
            // cell (5, 7) holds 0.
            level.foreground[x][y] = std::uint8_t((x + y) % 11 == 0 ? 1 + x % 40 : 0);
        }
    return level;
}

} // namespace

// The class has no fields: each test builds its own level and overview, so the order of the tests
// does not matter.
class TestOverview : public QObject {
    Q_OBJECT

private slots:
    void RedrawEqualsAWholeDrawing_data() {
        QTest::addColumn<QSize>("levelSize");
        QTest::addColumn<QSize>("imageSize");
        QTest::newRow("zoom 2") << QSize(20, 12) << QSize(640, 384);
        QTest::newRow("between the zooms") << QSize(20, 12) << QSize(700, 420);
        QTest::newRow("8 pixels a cell") << QSize(20, 12) << QSize(160, 96);
        QTest::newRow("3.2 pixels a cell") << QSize(20, 12) << QSize(64, 38);
        QTest::newRow("one pixel a cell") << QSize(20, 12) << QSize(20, 12);
        QTest::newRow("4 cells a pixel") << QSize(80, 48) << QSize(20, 12);
        QTest::newRow("2.7 cells a pixel") << QSize(80, 48) << QSize(30, 18);
        // The axes have different ratios here, 1.54 cells a pixel across and 1.44 down, so mixing
        // up width and height would show.
        QTest::newRow("uneven axes") << QSize(77, 13) << QSize(50, 9);
    }

    void RedrawEqualsAWholeDrawing() {
        QFETCH(QSize, levelSize);
        QFETCH(QSize, imageSize);
        const TileBitmap::Result elements = TileBitmap::ReadElements();
        QVERIFY(elements);
        const MapOverview overview(Tiles(6), elements.row);
        LevelData level = Level(levelSize.width(), levelSize.height());
        CellBitmap marks(0, level.width, level.height);
        // This mark lies outside both edits below, so each redraw has to leave it standing.
        marks.Set(level.width - 1, 0);
        MapOverview::Options options;
        // The options keep a pointer, so marks set later are seen by the next drawing, and marks
        // must outlive options.
        options.marks = &marks;

        QImage image(imageSize, QImage::Format_RGB32);
        // This picture is drawn whole once and then carried through both edits, so the second
        // redraw builds on the result of the first.
        overview.Draw(level, image, options);
        // An edit of a block of cells, then of one cell in a corner.
        for (const QRect& edit :
             {QRect(3, 2, 5, 4), QRect(level.width - 1, level.height - 1, 1, 1)}) {
            // QRect's right() and bottom() are inclusive: the first edit covers columns 3 to 7 and
            // rows 2 to 5. At 4 cells a pixel, pixel column 0 averages cells 0 to 3, so its redraw
            // also needs cells 0 to 2, which the edit did not touch.
            for (int x = edit.left(); x <= edit.right(); ++x)
                for (int y = edit.top(); y <= edit.bottom(); ++y) {
                    // Adding 2 modulo 6 changes every cell of the edit, and 6, the index beyond
                    // the tiles, becomes 2.
                    level.background[x][y] = std::uint8_t((level.background[x][y] + 2) % 6);
                    level.foreground[x][y] = std::uint8_t(x == y ? 7 : 0);
                }
            marks.Set(edit.left(), edit.top());
            // QImage shares its pixels until one copy is written to, so this keeps the picture as
            // it was before the redraw.
            QImage before = image;
            overview.Redraw(level, edit, image, options);
            QImage whole(imageSize, QImage::Format_RGB32);
            overview.Draw(level, whole, options);
            QCOMPARE(image, whole);
            // Every pixel the redraw left alone is one PixelsOf does not name.
            const QRect touched = MapOverview::PixelsOf(edit, levelSize, imageSize);
            for (int y = 0; y < imageSize.height(); ++y)
                for (int x = 0; x < imageSize.width(); ++x)
                    if (!touched.contains(x, y) && before.pixel(x, y) != image.pixel(x, y))
                        QFAIL(qPrintable(
                            QStringLiteral("pixel %1, %2 outside the edit changed").arg(x).arg(y)));
        }
    }

    // A large level is averaged on several threads; in parts small enough
    // for one thread each, the pixels are the same.
    void LargeLevelsAverageAlikeOnThreads() {
        const TileBitmap::Result elements = TileBitmap::ReadElements();
        QVERIFY(elements);
        const MapOverview overview(Tiles(6), elements.row);
        // Neither side shares a factor with the picture's, so pixel borders inside the picture
        // never fall on cell borders.
        const LevelData level = Level(4099, 4097);
        const QSize imageSize(333, 217);
        QImage whole(imageSize, QImage::Format_RGB32);
        overview.Draw(level, whole, {});
        QImage parts(imageSize, QImage::Format_RGB32);
        // A pixel that none of the sixteen redraws reaches stays black and shows up in the
        // comparison.
        parts.fill(Qt::black);
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 4; ++y)
                overview.Redraw(level, QRect(x * 1025, y * 1025, 1025, 1025), parts, {});
        // Four parts of 1025 reach 4100, so the last ones overhang the map by one column and three
        // rows. Column 1025 falls at pixel 83.27: both neighbouring parts redraw pixel column 83,
        // and each must average all of its cells, not just its own.
        QCOMPARE(parts, whole);
    }

    // Below one pixel a cell, each pixel is the mean of the cells' colours
    // (the one-pixel-a-cell picture) weighted by the parts it covers: on
    // even ratios and on sizes that share no factor with the map's.
    void AveragesWeighCellsByTheirParts_data() {
        QTest::addColumn<QSize>("levelSize");
        QTest::addColumn<QSize>("imageSize");
        QTest::newRow("4 cells a pixel") << QSize(64, 32) << QSize(16, 8);
        QTest::newRow("uneven") << QSize(77, 13) << QSize(50, 9);
        QTest::newRow("no common factor") << QSize(97, 89) << QSize(13, 11);
        QTest::newRow("long thin") << QSize(500, 3) << QSize(7, 1);
    }

    void AveragesWeighCellsByTheirParts() {
        QFETCH(QSize, levelSize);
        QFETCH(QSize, imageSize);
        const TileBitmap::Result elements = TileBitmap::ReadElements();
        QVERIFY(elements);
        const MapOverview overview(Tiles(6), elements.row);
        const LevelData level = Level(levelSize.width(), levelSize.height());
        QImage cells(levelSize, QImage::Format_RGB32);
        overview.Draw(level, cells, {});
        QImage picture(imageSize, QImage::Format_RGB32);
        overview.Draw(level, picture, {});
        const qint64 w = levelSize.width(), h = levelSize.height();
        const qint64 iw = imageSize.width(), ih = imageSize.height();
        // Measures the overlap of pixel p and cell c along one axis in whole units, cutting the
        // axis into cells times pixels, so nothing is rounded. With 77 cells on 50 pixels, a pixel
        // spans 77 units and a cell 50: pixel 0 takes 50 units of cell 0 and 27 of cell 1. Without
        // an overlap the difference is negative and becomes 0.
        auto overlap = [](qint64 p, qint64 c, qint64 pixelSpan, qint64 cellSpan) {
            return std::max<qint64>(0, std::min((p + 1) * pixelSpan, (c + 1) * cellSpan) -
                                           std::max(p * pixelSpan, c * cellSpan));
        };
        for (int j = 0; j < ih; ++j)
            for (int i = 0; i < iw; ++i) {
                qint64 sum[3] = {0, 0, 0};
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const qint64 weight = overlap(i, x, w, iw) * overlap(j, y, h, ih);
                        const QRgb c = cells.pixel(x, y);
                        sum[0] += qRed(c) * weight;
                        sum[1] += qGreen(c) * weight;
                        sum[2] += qBlue(c) * weight;
                    }
                // A pixel's weights add up to w across and h down, so w * h is the divisor for
                // every pixel.
                const qint64 total = w * h;
                // Adding half the total rounds to the nearest value, halves upwards. With a total
                // of 1001, a sum of 1501 gives 1 and 1502 gives 2. The comparison is exact, so the
                // overview has to round the same way.
                auto mean = [&](int k) { return int((sum[k] + total / 2) / total); };
                QCOMPARE(picture.pixel(i, j), qRgb(mean(0), mean(1), mean(2)));
            }
    }

    void PixelsAndCellsMeet() {
        // The list's type is deduced from the first pair, which is why only that one is spelled
        // out.
        for (const auto& [levelSize, imageSize] : {std::pair{QSize(20, 12), QSize(700, 420)},
                                                   {QSize(20, 12), QSize(64, 38)},
                                                   {QSize(80, 48), QSize(30, 18)},
                                                   {QSize(32, 32), QSize(512, 512)}}) {
            for (int y = 0; y < imageSize.height(); ++y)
                for (int x = 0; x < imageSize.width(); ++x) {
                    // The round trip starts from the pixel because below one pixel a cell several
                    // cells share a pixel, and the way back could not tell them apart.
                    const QPoint cell = MapOverview::CellAt(QPoint(x, y), levelSize, imageSize);
                    QVERIFY(QRect(QPoint(0, 0), levelSize).contains(cell));
                    // The pixels of the cell under a pixel hold that pixel.
                    QVERIFY(MapOverview::PixelsOf(QRect(cell, QSize(1, 1)), levelSize, imageSize)
                                .contains(x, y));
                }
        }
        // Off the picture, the nearest cell; cells off the map, no pixels.
        QCOMPARE(MapOverview::CellAt(QPoint(-5, 900), QSize(20, 12), QSize(64, 38)), QPoint(0, 11));
        // Columns count from 0, so column 20 is the first one off a map 20 wide.
        QVERIFY(MapOverview::PixelsOf(QRect(20, 0, 3, 3), QSize(20, 12), QSize(64, 38)).isEmpty());
        // 1024 / 32 gives 32 pixels a cell, so two cells from column 1 start at pixel 32 and are
        // 64 wide.
        QCOMPARE(MapOverview::PixelsOf(QRect(1, 1, 2, 1), QSize(32, 32), QSize(1024, 1024)),
                 QRect(32, 32, 64, 32));
        QCOMPARE(MapOverview::ZoomOf(QSize(32, 32), QSize(1024, 1024)), 2);
        // One pixel row short, the height is no longer a whole multiple of the 16-pixel tiles, and
        // the answer is 0 for no zoom.
        QCOMPARE(MapOverview::ZoomOf(QSize(32, 32), QSize(1024, 1023)), 0);
        // An empty picture has no scale to divide by; the first cell is the answer.
        QCOMPARE(MapOverview::CellAt(QPoint(3, 3), QSize(20, 12), QSize(0, 0)), QPoint(0, 0));

        // Without an open level the picture is white, as the view is.
        const TileBitmap::Result elements = TileBitmap::ReadElements();
        QVERIFY(elements);
        LevelData closed = Level(20, 12);
        // The layers stay filled, so only this flag can make the picture white.
        closed.isOpen = false;
        QImage image(30, 18, QImage::Format_RGB32);
        image.fill(Qt::black);
        MapOverview(Tiles(6), elements.row).Draw(closed, image, {});
        QImage white(30, 18, QImage::Format_RGB32);
        white.fill(Qt::white);
        QCOMPARE(image, white);
    }
};

// The class is declared in a source file, so the moc output has to be included after it.
QTEST_MAIN(TestOverview)
#include "test_overview.moc"
