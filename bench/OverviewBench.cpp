#ifdef TESSEL_BENCH_GUI

#include "bench/BenchLevels.h"
#include "view/CLevelView.h"
#include "view/COverviewPalette.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using BenchLevels::kLargeSide;

// A shown overview of a full 4096 x 4096 level at its first size.
struct OverviewOfLargeLevel {
    CLevelView view;
    COverviewPalette overview{view};

    OverviewOfLargeLevel() {
        view.ForegroundPalette().hide();
        view.Document().Install(BenchLevels::FullLevel(kLargeSide, kLargeSide));
        overview.show();
        benchmark::DoNotOptimize(overview.Picture().constBits());
    }
};

// The whole picture drawn anew, as after New or Open.
void WholeDrawing(benchmark::State& state) {
    OverviewOfLargeLevel large;
    LevelDocument& document = large.view.Document();
    for (auto _ : state) {
        emit document.levelReplaced();
        benchmark::DoNotOptimize(large.overview.Picture().constBits());
    }
}
BENCHMARK(WholeDrawing)->Name("Overview/WholeDrawing4096")->Unit(benchmark::kMicrosecond);

// An edit of side x side cells in the middle of the level redrawn, as the
// document tells the overview of it.
void EditRedraw(benchmark::State& state) {
    OverviewOfLargeLevel large;
    LevelDocument& document = large.view.Document();
    const int side = int(state.range(0));
    const QRect cells(kLargeSide / 2 - side / 2, kLargeSide / 2 - side / 2, side, side);
    for (auto _ : state) {
        emit document.cellsChanged(cells);
        benchmark::DoNotOptimize(large.overview.Picture().constBits());
    }
}
BENCHMARK(EditRedraw)
    ->Name("Overview/EditRedraw")
    ->ArgName("cells")
    ->Arg(1)
    ->Arg(64)
    ->Arg(1024)
    ->Unit(benchmark::kMicrosecond);

} // namespace

#endif
