#ifdef TESSEL_BENCH_GUI

#include "bench/BenchLevels.h"
#include "view/CLevelView.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using BenchLevels::kLargeSide;

constexpr int kBackgroundTiles = 64;
constexpr int kElements = 47;
const QSize kScreen(1920, 1080);
// The whole of a 32 x 32 level at zoom 1.
const QSize kSmallView(512, 512);

// An image in the format the display paints in, allocated once per run.
QImage DisplayImage(const QSize& size) {
    const QImage::Format format = QPixmap(1, 1).toImage().format();
    QImage image(size, format);
    image.fill(Qt::white);
    return image;
}

// A strip of count tiles, each with its own colours and a diagonal, so that
// no tile draws as a plain fill.
QImage TileImage(int count) {
    QImage image(count * TileStrip::kTileSize, TileStrip::kTileSize, QImage::Format_RGB32);
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) {
            const int tile = x / TileStrip::kTileSize;
            const int u = x % TileStrip::kTileSize;
            image.setPixel(x, y, u == y ? 0xff000000u : qRgb(tile * 37 % 256, u * 16, y * 16));
        }
    return image;
}

// A map view holding level, scrolled to (scrollX, scrollY) pixels, with
// a client area of clientSize. The view is never shown: it paints through
// PaintClient, the routine its paint event calls.
std::unique_ptr<CLevelView> MakeView(LevelData level, int zoom, const QSize& clientSize,
                                     int scrollX, int scrollY) {
    auto view = std::make_unique<CLevelView>();
    view->BackgroundStrip().CopyTiles(TileImage(kBackgroundTiles));
    if (view->ForegroundStrip().tileCount < kElements)
        view->ForegroundStrip().CopyTiles(TileImage(kElements));
    view->ForegroundPalette().hide();
    view->Document().Install(std::move(level));
    view->SetShowGrid(true);
    view->SetZoom(zoom);
    view->ResizeClient(clientSize);
    view->ApplyScrollCode(Qt::Horizontal, CLevelView::kThumbPosition, scrollX);
    view->ApplyScrollCode(Qt::Vertical, CLevelView::kThumbPosition, scrollY);
    return view;
}

void Paint(const CLevelView& view, QImage& image) {
    QPainter painter(&image);
    view.PaintClient(painter, image.size());
}

// Paints view into an image of size, once per iteration.
void PaintRepeatedly(benchmark::State& state, const CLevelView& view, const QSize& size) {
    QImage image = DisplayImage(size);
    for (auto _ : state)
        Paint(view, image);
}

const LevelData& LargeLevel() {
    static const LevelData level = BenchLevels::FullLevel(kLargeSide, kLargeSide, kBackgroundTiles);
    return level;
}

void FillRect(benchmark::State& state) {
    QImage image = DisplayImage(kScreen);
    const QColor colours[2] = {QColor(255, 255, 255), QColor(0, 0, 0)};
    int turn = 0;
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), colours[turn ^= 1]);
    }
}
BENCHMARK(FillRect)->Name("Baseline/FillRect1920x1080")->Unit(benchmark::kMicrosecond);

// A full screen of cells, each with a tile and an element, grid on. The
// scroll position lies inside cells, so partly shown cells are drawn too.
void RepaintScreen(benchmark::State& state) {
    const int zoom = int(state.range(0));
    const int cell = TileStrip::kTileSize * zoom;
    const int scroll = 1000 * cell + cell / 2;
    PaintRepeatedly(state, *MakeView(LargeLevel(), zoom, kScreen, scroll, scroll), kScreen);
}
BENCHMARK(RepaintScreen)
    ->Name("View/Repaint1920x1080")
    ->ArgName("zoom")
    ->DenseRange(1, 4)
    ->Unit(benchmark::kMicrosecond);

// The same full screen while a drag is shown over every visible cell: a
// rectangle's preview with the selection's dashed frame around it (0), or
// a pasted block floating over the map (1).
void RepaintWithPreview(benchmark::State& state) {
    const int cell = TileStrip::kTileSize;
    const int scroll = 1000 * cell + cell / 2;
    auto view = MakeView(LargeLevel(), 1, kScreen, scroll, scroll);
    const int columns = kScreen.width() / cell + 2;
    const int rows = kScreen.height() / cell + 2;
    if (state.range(0) == 0) {
        ShapePreview preview;
        preview.form = ShapePreview::Form::Filled;
        preview.rect = {990, 990, columns + 20, rows + 20};
        preview.value = 5;
        view->Tools().SetPreview(preview);
        view->Tools().SetSelection(CellRect{1001, 1001, columns - 4, rows - 4});
    } else {
        CellBlock block = CellBlock::CopyOf(LargeLevel(), 0, 0, columns + 20, rows + 20);
        view->Tools().SetFloating(FloatingBlock{std::move(block), 990, 990});
    }
    PaintRepeatedly(state, *view, kScreen);
}
BENCHMARK(RepaintWithPreview)
    ->Name("View/RepaintWithPreview1920x1080")
    ->ArgName("floating")
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMicrosecond);

// The same 32 x 32 cells in view, from a level of that size or from the
// middle of a large one.
std::unique_ptr<CLevelView> SmallView(int side) {
    LevelData level =
        side == kLargeSide ? LargeLevel() : BenchLevels::FullLevel(side, side, kBackgroundTiles);
    const int scroll = side == kLargeSide ? (kLargeSide / 2) * TileStrip::kTileSize : 0;
    return MakeView(std::move(level), 1, kSmallView, scroll, scroll);
}

void RepaintVisible(benchmark::State& state) {
    PaintRepeatedly(state, *SmallView(int(state.range(0))), kSmallView);
}
BENCHMARK(RepaintVisible)
    ->Name("View/RepaintVisible")
    ->ArgName("level")
    ->Arg(32)
    ->Arg(kLargeSide)
    ->Unit(benchmark::kMicrosecond);

// A left click paints one cell, then the view is painted again, as the
// click's repaint request would have it.
void PaintCell(benchmark::State& state) {
    auto view = SmallView(int(state.range(0)));
    QImage image = DisplayImage(kSmallView);
    const QPointF point(CLevelView::kEdge + 100.5, CLevelView::kEdge + 200.5);
    for (auto _ : state) {
        view->BackgroundPalette().selected = view->BackgroundPalette().selected == 1 ? 2 : 1;
        QMouseEvent press(QEvent::MouseButtonPress, point, point, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, point, point, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &release);
        Paint(*view, image);
    }
}
BENCHMARK(PaintCell)
    ->Name("View/PaintCell")
    ->ArgName("level")
    ->Arg(32)
    ->Arg(kLargeSide)
    ->Unit(benchmark::kMicrosecond);

// Repaints that go all the way to the window system: a shown top-level
// window of the screen's size, repainted through its paint event, its
// backing store flushed to the window and the server synchronised with.
// Needs a real window system; scripts/bench runs these under Xvfb.

// The baseline: a window that fills itself with one colour.
class FillWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), (turn ^= 1) ? Qt::white : Qt::black);
    }

private:
    int turn = 0;
};

bool ShowOnScreen(QWidget& window) {
    window.resize(kScreen);
    window.show();
    for (int round = 0; round < 500; ++round) {
        if (window.windowHandle() && window.windowHandle()->isExposed())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return false;
}

void RepaintFlushed(benchmark::State& state, QWidget& window) {
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        state.SkipWithError("needs a window system (scripts/bench runs it under Xvfb)");
        return;
    }
    if (!ShowOnScreen(window)) {
        state.SkipWithError("the window was never shown");
        return;
    }
    for (auto _ : state) {
        window.repaint();
        QGuiApplication::sync();
    }
}

void FillRectFlushed(benchmark::State& state) {
    FillWindow window;
    RepaintFlushed(state, window);
}
BENCHMARK(FillRectFlushed)->Name("Flush/FillRect1920x1080")->Unit(benchmark::kMicrosecond);

void ViewFlushed(benchmark::State& state) {
    const int cell = TileStrip::kTileSize;
    const int scroll = 1000 * cell + cell / 2;
    auto view = MakeView(LargeLevel(), 1, kScreen, scroll, scroll);
    view->ForegroundPalette().hide();
    RepaintFlushed(state, *view);
}
BENCHMARK(ViewFlushed)->Name("Flush/Repaint1920x1080")->Unit(benchmark::kMicrosecond);

} // namespace

#endif
