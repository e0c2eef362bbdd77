// Every pixel the map view paints, against a slow painter written straight
// from the painting rules: per client pixel, the white beyond the map, the
// red frame along the edges of a marked cell, the grid on each cell's last
// column and row, the element in the cell's bottom-right corner, else the
// cell's tile, each tile enlarged by pixel replication and the missing-tile
// marker for indices beyond the strip.

#include "support/TileTestSupport.h"
#include "view/CLevelView.h"

#include <QPainter>
#include <QPixmap>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <qdrawutil.h>

#include <algorithm>

using namespace tiletest;

namespace {

constexpr QRgb kWhite = 0xffffffffu;
constexpr QRgb kBlack = 0xff000000u;
constexpr QRgb kMagenta = 0xffff00ffu;
constexpr QRgb kRed = 0xffff0000u;
// Left untouched by painting, so that a stray write shows.
constexpr QRgb kSentinel = 0xff123456u;

constexpr int kBackgroundTiles = 37;
constexpr int kElements = 47;

// The source pixel that target pixel d of an enlargement from 16 to size
// shows: the nearest one, and the lower one where d's centre lies exactly
// between two.
int SourcePixel(int d, int size) {
    return ((2 * d + 1) * 16 - 1) / (2 * size);
}

// Pixel (u, v) of tile index drawn at width x height.
QRgb TilePixel(const TileStrip& strip, int index, int u, int v, int width, int height) {
    if (index >= strip.tileCount) {
        const bool left = u < width / 2;
        const bool top = v < height / 2;
        return left == top ? kBlack : kMagenta;
    }
    return strip.tiles.pixel(index * 16 + SourcePixel(u, width), SourcePixel(v, height)) |
           0xff000000u;
}

QRgb ReferencePixel(const CLevelView& view, int x, int y) {
    if (!view.Document().Level().isOpen)
        return kWhite;
    const int cw = view.CellWidth();
    const int ch = view.CellHeight();
    const qint64 mapX = qint64(x) + view.ScrollX();
    const qint64 mapY = qint64(y) + view.ScrollY();
    if (mapX >= qint64(view.Document().Level().width) * cw ||
        mapY >= qint64(view.Document().Level().height) * ch)
        return kWhite;
    const int column = int(mapX / cw);
    const int row = int(mapY / ch);
    const int u = int(mapX % cw);
    const int v = int(mapY % ch);
    // A marked cell's frame: cell width / 16 pixels (at least one) along
    // each of its four edges, over everything else.
    const int t = std::max(cw / 16, 1);
    if (view.Document().Marks().Contains(column, row) &&
        (u < t || u >= cw - t || v < t || v >= ch - t))
        return kRed;
    if (view.ShowGrid() && (u == cw - 1 || v == ch - 1))
        return kBlack;
    const int fgW = std::max(cw / 3, 16);
    const int fgH = std::max(ch / 3, 16);
    const int element = view.Document().Level().foreground[column][row];
    if (element != 0 && u >= cw - fgW && v >= ch - fgH)
        return TilePixel(view.ForegroundStrip(), element, u - (cw - fgW), v - (ch - fgH), fgW, fgH);
    // Without background tiles a cell's own pixels stay as they were.
    if (view.BackgroundStrip().tileCount == 0)
        return kSentinel;
    return TilePixel(view.BackgroundStrip(), view.Document().Level().background[column][row], u, v,
                     cw, ch);
}

QImage ReferenceClient(const CLevelView& view, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, ReferencePixel(view, x, y));
    return image;
}

// Paints the client through PaintClient into an image of format that is
// margin pixels larger on every side, with the painter moved and clipped
// to the client as the paint event does; the margin must stay untouched.
QImage PaintFramed(const CLevelView& view, QSize client, QImage::Format format, int margin) {
    QImage image(client + QSize(2 * margin, 2 * margin), format);
    image.fill(kSentinel);
    {
        QPainter painter(&image);
        painter.setClipRect(QRect(QPoint(margin, margin), client));
        painter.translate(margin, margin);
        view.PaintClient(painter, client);
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage Framed(const QImage& client, int margin) {
    QImage image(client.size() + QSize(2 * margin, 2 * margin), QImage::Format_RGB32);
    image.fill(kSentinel);
    QPainter painter(&image);
    painter.drawImage(margin, margin, client);
    return image;
}

int ColourCount(const QImage& image, QRgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == colour ? 1 : 0;
    return count;
}

QImage::Format DisplayFormat() {
    return QPixmap(1, 1).toImage().format();
}

} // namespace

class TestPaintEquivalence : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void everyZoomGridAndScroll_data();
    void everyZoomGridAndScroll();
    void markedCells_data();
    void markedCells();
    void withoutLevel();
    void partialClipLeavesTheRestAlone_data();
    void partialClipLeavesTheRestAlone();
    void emptyForegroundStripDrawsNoElements();
    void emptyBackgroundStripLeavesTheCellsAlone_data();
    void emptyBackgroundStripLeavesTheCellsAlone();
    void reloadedStripIsPaintedAfresh();
    void farCornerOfAHugeLevel();
    void largeClientPaintedInBands_data();
    void largeClientPaintedInBands();
    void edgeCornerAndFlashAroundTheClient_data();
    void edgeCornerAndFlashAroundTheClient();

private:
    // A level of random tiles and elements, tiles and elements beyond both
    // strips and empty cells among them, checked every way the view paints.
    void CheckRandomLevel(int zoom, bool grid, QSize levelSize, QSize client, QPoint scroll);
    // The client painted every way the view paints, against expected.
    void CheckEveryRoad(const QImage& expected);
    void ScrollTo(QPoint scroll);

    CLevelView* view = nullptr;
    QRandomGenerator random{20240607u};
};

void TestPaintEquivalence::init() {
    view = new CLevelView;
    view->ForegroundPalette().hide();
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));
}

void TestPaintEquivalence::cleanup() {
    delete view;
    view = nullptr;
}

void TestPaintEquivalence::everyZoomGridAndScroll_data() {
    QTest::addColumn<int>("zoom");
    QTest::addColumn<bool>("grid");
    QTest::addColumn<QSize>("levelSize");
    QTest::addColumn<QSize>("client");
    // Horizontal and vertical scroll positions; -1 stands for the largest.
    QTest::addColumn<QPoint>("scroll");

    struct Case {
        const char* name;
        QSize levelSize;
        QSize client;
        QPoint scroll;
    };
    const Case cases[] = {
        {"level inside client", {5, 3}, {203, 117}, {0, 0}},
        {"odd scroll, cut cells", {70, 45}, {203, 117}, {37, 29}},
        {"scrolled to the end", {70, 45}, {203, 117}, {-1, -1}},
        {"first column shows its last pixel", {70, 45}, {203, 117}, {191, 191}},
        {"tall narrow client", {40, 90}, {17, 301}, {101, -1}},
        {"one pixel client", {9, 9}, {1, 1}, {5, 3}},
        {"end in one direction", {33, 20}, {150, 140}, {-1, 13}},
    };
    for (int zoom = 1; zoom <= 4; ++zoom)
        for (bool grid : {true, false})
            for (const Case& c : cases)
                QTest::addRow("zoom %d, grid %s, %s", zoom, grid ? "on" : "off", c.name)
                    << zoom << grid << c.levelSize << c.client << c.scroll;
}

void TestPaintEquivalence::everyZoomGridAndScroll() {
    QFETCH(int, zoom);
    QFETCH(bool, grid);
    QFETCH(QSize, levelSize);
    QFETCH(QSize, client);
    QFETCH(QPoint, scroll);
    CheckRandomLevel(zoom, grid, levelSize, client, scroll);
}

void TestPaintEquivalence::CheckRandomLevel(int zoom, bool grid, QSize levelSize, QSize client,
                                            QPoint scroll) {
    OpenTestLevel(*view, levelSize.width(), levelSize.height(), client, zoom);
    view->BackgroundStrip().CopyTiles(RandomStripImage(kBackgroundTiles, random));
    view->ForegroundStrip().CopyTiles(RandomStripImage(kElements, random));
    // Tiles and elements beyond both strips, and empty cells, all occur.
    EditLevel(*view, [&](LevelData& level) {
        for (int x = 0; x < level.width; ++x)
            for (int y = 0; y < level.height; ++y) {
                level.background[x][y] = std::uint8_t(random.bounded(kBackgroundTiles + 8));
                const int element = int(random.bounded(3 * kElements / 2));
                level.foreground[x][y] = std::uint8_t(element < kElements / 4 ? 0 : element);
            }
    });
    view->SetShowGrid(grid);
    ScrollTo(scroll);
    const QSize size = view->ClientRect().size();
    QCOMPARE(size, client);
    CheckEveryRoad(ReferenceClient(*view, size));
}

// The outlines of the cells a failed validation named, at every zoom, cut
// by the client's edges and by clips.
void TestPaintEquivalence::markedCells_data() {
    QTest::addColumn<int>("zoom");
    QTest::addColumn<bool>("grid");
    QTest::addColumn<QPoint>("scroll");
    QTest::addColumn<QSize>("client");
    for (int zoom = 1; zoom <= 4; ++zoom) {
        QTest::addRow("zoom %d, from the corner", zoom)
            << zoom << true << QPoint(0, 0) << QSize(203, 117);
        QTest::addRow("zoom %d, cut cells", zoom)
            << zoom << true << QPoint(37, 29) << QSize(203, 117);
        QTest::addRow("zoom %d, no grid, the end", zoom)
            << zoom << false << QPoint(-1, -1) << QSize(150, 140);
        QTest::addRow("zoom %d, one pixel inside a frame", zoom)
            << zoom << true << QPoint(16 * zoom - 1, 16 * zoom * 3 - 2) << QSize(1, 1);
    }
}

void TestPaintEquivalence::markedCells() {
    QFETCH(int, zoom);
    QFETCH(bool, grid);
    QFETCH(QPoint, scroll);
    QFETCH(QSize, client);
    OpenTestLevel(*view, 40, 30, client, zoom);
    view->ForegroundStrip().CopyTiles(RandomStripImage(kElements, random));
    EditLevel(*view, [&](LevelData& level) {
        for (int x = 0; x < 40; ++x)
            for (int y = 0; y < 30; ++y)
                level.foreground[x][y] = std::uint8_t(random.bounded(kElements));
    });
    // About a third of the cells, runs of neighbours among them, and the
    // map's last column and row.
    CellBitmap marks(0, 40, 30);
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 30; ++y)
            if (random.bounded(3) == 0 || x == 39 || y == 29)
                marks.Set(x, y);
    view->Document().SetMarks(std::move(marks));
    view->SetShowGrid(grid);
    ScrollTo(scroll);
    QCOMPARE(view->ClientRect().size(), client);
    const QImage expected = ReferenceClient(*view, client);
    QVERIFY(expected.size() == QSize(1, 1) || ColourCount(expected, kRed) > 0);
    CheckEveryRoad(expected);
}

void TestPaintEquivalence::ScrollTo(QPoint scroll) {
    const auto scrollTo = [this](Qt::Orientation bar, int position) {
        if (position < 0)
            view->ApplyScrollCode(bar, CLevelView::kBottom);
        else
            view->ApplyScrollCode(bar, CLevelView::kThumbPosition, position);
    };
    scrollTo(Qt::Horizontal, scroll.x());
    scrollTo(Qt::Vertical, scroll.y());
}

void TestPaintEquivalence::CheckEveryRoad(const QImage& expected) {
    const QSize size = expected.size();
    // The paint event, as the window shows it.
    COMPARE_IMAGES(GrabClient(*view), expected);
    // Rendered into an image as a window's backing store is painted, for a
    // region of one rectangle and of two; pixels outside it stay untouched.
    const QRect area = view->ClientRect();
    const QRect left(area.left(), area.top(), area.width() / 2 + 1, area.height());
    const QRect corner = QRect(area.center(), area.bottomRight());
    for (const QRegion& region : {QRegion(area), QRegion(left) + QRegion(corner)}) {
        QImage rendered(view->size(), QImage::Format_RGB32);
        rendered.fill(Qt::red);
        // The region's top-left corner lands at the offset given.
        view->render(&rendered, region.boundingRect().topLeft(), region, QWidget::RenderFlags());
        QImage wanted(view->size(), QImage::Format_RGB32);
        wanted.fill(Qt::red);
        for (const QRect& part : region) {
            const QRect inside = part & area;
            for (int y = inside.top(); y <= inside.bottom(); ++y)
                for (int x = inside.left(); x <= inside.right(); ++x)
                    wanted.setPixel(x, y, expected.pixel(x - area.left(), y - area.top()));
        }
        COMPARE_IMAGES(rendered.copy(area), wanted.copy(area));
    }
    // Straight into images of the display's format and of formats the view
    // has no fast road for, moved and clipped.
    for (QImage::Format format :
         {DisplayFormat(), QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied,
          QImage::Format_ARGB32, QImage::Format_RGB888}) {
        for (int margin : {0, 3}) {
            QImage painted = PaintFramed(*view, size, format, margin);
            COMPARE_IMAGES(painted, Framed(expected, margin));
        }
    }
}

void TestPaintEquivalence::withoutLevel() {
    view->ResizeClient(QSize(90, 70));
    const QImage expected = ReferenceClient(*view, QSize(90, 70));
    COMPARE_IMAGES(GrabClient(*view), expected);
    COMPARE_IMAGES(PaintFramed(*view, QSize(90, 70), QImage::Format_RGB32, 2), Framed(expected, 2));
}

// A clip smaller than the client, its edges inside cells and inside the
// lines an enlargement repeats: only the clipped part changes.
void TestPaintEquivalence::partialClipLeavesTheRestAlone_data() {
    QTest::addColumn<int>("zoom");
    QTest::addColumn<bool>("grid");
    QTest::addColumn<QRect>("clip");
    for (int zoom = 1; zoom <= 4; ++zoom)
        for (bool grid : {true, false})
            for (const QRect& clip : {QRect(13, 21, 97, 50), QRect(50, 7, 41, 33)})
                QTest::addRow("zoom %d, grid %s, clip at %d, %d", zoom, grid ? "on" : "off",
                              clip.left(), clip.top())
                    << zoom << grid << clip;
}

void TestPaintEquivalence::partialClipLeavesTheRestAlone() {
    QFETCH(int, zoom);
    QFETCH(bool, grid);
    QFETCH(QRect, clip);
    OpenTestLevel(*view, 30, 30, QSize(160, 120), zoom);
    view->SetShowGrid(grid);
    view->BackgroundStrip().CopyTiles(RandomStripImage(kBackgroundTiles, random));
    view->ForegroundStrip().CopyTiles(RandomStripImage(kElements, random));
    EditLevel(*view, [&](LevelData& level) {
        for (int x = 0; x < 30; ++x)
            for (int y = 0; y < 30; ++y) {
                level.background[x][y] = std::uint8_t(random.bounded(70));
                level.foreground[x][y] = std::uint8_t(random.bounded(60));
            }
    });
    // Marked cells too, whose frames the clip cuts.
    CellBitmap marks(0, 30, 30);
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 30; ++y)
            if ((x + y) % 3 == 0)
                marks.Set(x, y);
    view->Document().SetMarks(std::move(marks));
    view->ApplyScrollCode(Qt::Horizontal, CLevelView::kThumbPosition, 71);
    view->ApplyScrollCode(Qt::Vertical, CLevelView::kThumbPosition, 5);
    const QSize size(160, 120);
    const QImage reference = ReferenceClient(*view, size);
    for (QImage::Format format : {DisplayFormat(), QImage::Format_RGB32,
                                  QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB888}) {
        QImage image(size, format);
        image.fill(kSentinel);
        {
            QPainter painter(&image);
            painter.setClipRect(clip);
            view->PaintClient(painter, size);
        }
        QImage expected(size, QImage::Format_RGB32);
        expected.fill(kSentinel);
        QPainter(&expected).drawImage(clip.topLeft(), reference.copy(clip));
        COMPARE_IMAGES(image.convertToFormat(QImage::Format_RGB32), expected);
    }
}

void TestPaintEquivalence::emptyForegroundStripDrawsNoElements() {
    OpenTestLevel(*view, 6, 4, QSize(100, 70), 2);
    view->ForegroundStrip() = TileStrip();
    EditLevel(*view, [](LevelData& level) {
        for (int x = 0; x < 6; ++x)
            for (int y = 0; y < 4; ++y) {
                level.background[x][y] = std::uint8_t(x + y);
                level.foreground[x][y] = std::uint8_t(x * y + 1);
            }
    });
    QImage expected(100, 70, QImage::Format_RGB32);
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 100; ++x) {
            const bool inMap = x < 6 * 32 && y < 4 * 32;
            const bool onGrid = x % 32 == 31 || y % 32 == 31;
            expected.setPixel(x, y,
                              !inMap   ? kWhite
                              : onGrid ? kBlack
                                       : BackgroundColour(x / 32 + y / 32));
        }
    COMPARE_IMAGES(GrabClient(*view), expected);
}

// Painted straight into the image (the off-screen copy of any other device
// brings its own pixels): what the image held shows through every cell,
// under the grid and the elements.
void TestPaintEquivalence::emptyBackgroundStripLeavesTheCellsAlone_data() {
    QTest::addColumn<int>("zoom");
    for (int zoom = 1; zoom <= 4; ++zoom)
        QTest::addRow("zoom %d", zoom) << zoom;
}

void TestPaintEquivalence::emptyBackgroundStripLeavesTheCellsAlone() {
    QFETCH(int, zoom);
    OpenTestLevel(*view, 20, 12, QSize(203, 117), zoom);
    view->ForegroundStrip().CopyTiles(RandomStripImage(kElements, random));
    EditLevel(*view, [&](LevelData& level) {
        for (int x = 0; x < level.width; ++x)
            for (int y = 0; y < level.height; ++y) {
                level.background[x][y] = std::uint8_t(random.bounded(kBackgroundTiles));
                level.foreground[x][y] = std::uint8_t(random.bounded(kElements + 4));
            }
    });
    view->BackgroundStrip() = TileStrip();
    ScrollTo({37, 29});
    const QSize size = view->ClientRect().size();
    // What the image held before, different on every line.
    const auto before = [](int x, int y) {
        return 0xff000000u | ((x * 7919 + y * 104729) & 0xffffff);
    };
    QImage expected = ReferenceClient(*view, size);
    QVERIFY(ColourCount(expected, kSentinel) > 0);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (expected.pixel(x, y) == kSentinel)
                expected.setPixel(x, y, before(x, y));
    for (QImage::Format format : {DisplayFormat(), QImage::Format_RGB32}) {
        QImage image(size, format);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, before(x, y));
        {
            QPainter painter(&image);
            view->PaintClient(painter, size);
        }
        COMPARE_IMAGES(image.convertToFormat(QImage::Format_RGB32), expected);
    }
}

// A reload with other tiles is painted with them, also at a zoom painted
// before.
void TestPaintEquivalence::reloadedStripIsPaintedAfresh() {
    OpenTestLevel(*view, 8, 8, QSize(128, 128), 2);
    view->SetShowGrid(false);
    GrabClient(*view);
    view->BackgroundStrip().CopyTiles(MakeStripImage(4, ElementColour));
    QCOMPARE(GrabClient(*view).pixel(40, 40), ElementColour(0));
    view->SetZoom(1);
    GrabClient(*view);
    view->SetZoom(2);
    view->BackgroundStrip().CopyTiles(MakeStripImage(4, BackgroundColour));
    QCOMPARE(GrabClient(*view).pixel(40, 40), BackgroundColour(0));
}

void TestPaintEquivalence::farCornerOfAHugeLevel() {
    OpenTestLevel(*view, 4096, 4096, QSize(301, 199), 4, kBackgroundTiles);
    view->ForegroundStrip().CopyTiles(RandomStripImage(kElements, random));
    view->BackgroundStrip().CopyTiles(RandomStripImage(kBackgroundTiles, random));
    EditLevel(*view, [&](LevelData& level) {
        for (int x = 4080; x < 4096; ++x)
            for (int y = 4080; y < 4096; ++y) {
                level.background[x][y] = std::uint8_t(random.bounded(50));
                level.foreground[x][y] = std::uint8_t(random.bounded(60));
            }
    });
    view->ApplyScrollCode(Qt::Horizontal, CLevelView::kBottom);
    view->ApplyScrollCode(Qt::Vertical, CLevelView::kBottom);
    const QImage expected = ReferenceClient(*view, QSize(301, 199));
    COMPARE_IMAGES(GrabClient(*view), expected);
    COMPARE_IMAGES(PaintFramed(*view, QSize(301, 199), DisplayFormat(), 0), expected);
}

// A client of enough pixels to be painted in bands of lines on several
// threads, its band edges inside cells.
void TestPaintEquivalence::largeClientPaintedInBands_data() {
    QTest::addColumn<int>("zoom");
    QTest::addColumn<bool>("grid");
    for (int zoom = 1; zoom <= 4; ++zoom)
        for (bool grid : {true, false})
            QTest::addRow("zoom %d, grid %s", zoom, grid ? "on" : "off") << zoom << grid;
}

void TestPaintEquivalence::largeClientPaintedInBands() {
    QFETCH(int, zoom);
    QFETCH(bool, grid);
    CheckRandomLevel(zoom, grid, QSize(90, 50), QSize(1030, 520), QPoint(37, 29));
}

QTEST_MAIN(TestPaintEquivalence)
// The whole widget as its paint event leaves it: the sunken edge along its
// sides, the corner between both scroll bars in the window colour, a
// flashing cell blended yellow with a black outline inside the client
// (cut where the client ends), the client's pixels everywhere else; the
// bars, child widgets, are not part of it. Bands or not, nothing of the
// client's paint may reach the edge or the corner, nor the edge the client.
void TestPaintEquivalence::edgeCornerAndFlashAroundTheClient_data() {
    QTest::addColumn<QSize>("client");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QPoint>("flash");
    QTest::newRow("small, flash in the middle") << QSize(150, 110) << 2 << QPoint(4, 3);
    QTest::newRow("banded, flash in the middle") << QSize(1030, 520) << 1 << QPoint(40, 20);
    QTest::newRow("banded, flash in the last column") << QSize(1030, 520) << 3 << QPoint(79, 20);
}

void TestPaintEquivalence::edgeCornerAndFlashAroundTheClient() {
    QFETCH(QSize, client);
    QFETCH(int, zoom);
    QFETCH(QPoint, flash);
    // A level wider and taller than the client, so that both bars and the
    // corner between them show.
    OpenTestLevel(*view, 80, 60, client, zoom);
    view->BackgroundStrip().CopyTiles(RandomStripImage(kBackgroundTiles, random));
    EditLevel(*view, [&](LevelData& level) {
        for (int x = 0; x < level.width; ++x)
            for (int y = 0; y < level.height; ++y)
                level.background[x][y] = std::uint8_t(random.bounded(kBackgroundTiles));
    });
    view->ShowCell(flash.x(), flash.y());
    QVERIFY(view->FlashingCell().has_value());
    const QRect area = view->ClientRect();
    QCOMPARE(area.size(), client);
    const QScrollBar* vertical = nullptr;
    const QScrollBar* horizontal = nullptr;
    for (const QScrollBar* bar : view->findChildren<QScrollBar*>())
        (bar->orientation() == Qt::Vertical ? vertical : horizontal) = bar;
    QVERIFY(vertical != nullptr && horizontal != nullptr);

    QImage expected(view->size(), QImage::Format_RGB32);
    expected.fill(kSentinel);
    {
        QPainter painter(&expected);
        qDrawWinPanel(&painter, view->rect(), view->palette(), true);
        const QRect corner(area.right() + 1, area.bottom() + 1, vertical->width(),
                           horizontal->height());
        QVERIFY(!corner.isEmpty());
        painter.fillRect(corner, view->palette().color(QPalette::Window));
    }
    const int cw = view->CellWidth();
    const int ch = view->CellHeight();
    const QRect cell(flash.x() * cw - view->ScrollX(), flash.y() * ch - view->ScrollY(), cw, ch);
    QVERIFY(QRect(QPoint(0, 0), client).intersects(cell));
    for (int y = 0; y < client.height(); ++y)
        for (int x = 0; x < client.width(); ++x) {
            QRgb pixel = ReferencePixel(*view, x, y);
            if (cell.contains(x, y)) {
                const bool outline = x == cell.left() || x == cell.right() || y == cell.top() ||
                                     y == cell.bottom();
                if (outline) {
                    pixel = kBlack;
                } else {
                    // Blended by the painter itself, so the rounding is Qt's.
                    QImage one(1, 1, QImage::Format_RGB32);
                    one.setPixel(0, 0, pixel);
                    QPainter(&one).fillRect(0, 0, 1, 1, QColor(255, 255, 0, 140));
                    pixel = one.pixel(0, 0);
                }
            }
            expected.setPixel(area.left() + x, area.top() + y, pixel);
        }
    // The bars are children: outside this paint, left as they were.
    for (const QScrollBar* bar : {vertical, horizontal}) {
        QVERIFY(bar->isVisible());
        QPainter(&expected).fillRect(bar->geometry(), QColor::fromRgb(kSentinel));
    }

    QImage rendered(view->size(), QImage::Format_RGB32);
    rendered.fill(kSentinel);
    view->render(&rendered, QPoint(0, 0), QRegion(view->rect()), QWidget::RenderFlags());
    COMPARE_IMAGES(rendered, expected);
}

#include "test_paintequivalence.moc"
