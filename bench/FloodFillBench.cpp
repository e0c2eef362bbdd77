#include "bench/BenchLevels.h"
#include "level/FloodFill.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

using BenchLevels::kHugeSide;
using BenchLevels::kLargeSide;

// A layer of side x side zero cells whose memory is touched already, so that
// no measurement pays for the first touch of its pages.
CellLayer TouchedLayer(int side) {
    CellLayer layer(side, side);
    std::memset(layer.data(), 0, layer.cellCount());
    return layer;
}

// Baseline: setting every byte of a layer once.
void MemsetLayer(benchmark::State& state) {
    CellLayer layer = TouchedLayer(int(state.range(0)));
    int value = 0;
    for (auto _ : state) {
        std::memset(layer.data(), ++value & 0xff, layer.cellCount());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(layer.cellCount()));
}
BENCHMARK(MemsetLayer)
    ->Name("Baseline/MemsetLayer")
    ->ArgName("side")
    ->Arg(kLargeSide)
    ->Arg(kHugeSide)
    ->Unit(benchmark::kMillisecond);

// Fills the region at (column, row) again and again. The region keeps its
// shape, so every fill changes the same cells: tiles 1 and 2 take turns.
void FillRepeatedly(benchmark::State& state, CellLayer& layer, int column = 0, int row = 0) {
    std::uint8_t tile = 1;
    std::size_t changed = 0;
    for (auto _ : state) {
        changed = FloodFillBackground(layer, column, row, tile);
        benchmark::DoNotOptimize(changed);
        benchmark::ClobberMemory();
        tile = tile == 1 ? 2 : 1;
    }
    state.counters["cells"] = double(changed);
}

void FloodFillOpen(benchmark::State& state) {
    CellLayer layer = TouchedLayer(int(state.range(0)));
    FillRepeatedly(state, layer);
}
BENCHMARK(FloodFillOpen)
    ->Name("FloodFill/Open")
    ->ArgName("side")
    ->Arg(kLargeSide)
    ->Arg(kHugeSide)
    ->Unit(benchmark::kMillisecond);

void FloodFillMaze(benchmark::State& state, BenchLevels::Corridors corridors) {
    CellLayer layer = BenchLevels::SerpentineMaze(kLargeSide, kLargeSide, corridors, 9);
    FillRepeatedly(state, layer);
}
BENCHMARK_CAPTURE(FloodFillMaze, along, BenchLevels::Corridors::AlongColumns)
    ->Name("FloodFill/Maze4096")
    ->Unit(benchmark::kMillisecond);
// The worst case of a fill that runs along the columns: a run per cell, and
// each step to the next column jumps a whole column ahead in memory.
BENCHMARK_CAPTURE(FloodFillMaze, across, BenchLevels::Corridors::AcrossColumns)
    ->Name("FloodFill/MazeAcross4096")
    ->Unit(benchmark::kMillisecond);

// Walls in 30% of the cells at random: runs of a few cells in both
// directions, and a region that winds back and forth. The fill starts in the
// middle, inside the one region that spans the layer.
void FloodFillRagged(benchmark::State& state) {
    CellLayer layer = BenchLevels::RaggedLayer(kLargeSide, kLargeSide, 30, 9);
    FillRepeatedly(state, layer, kLargeSide / 2, kLargeSide / 2);
    if (state.counters["cells"] < 0.5 * double(layer.cellCount()))
        state.SkipWithError("the fill did not start in the large region");
}
BENCHMARK(FloodFillRagged)->Name("FloodFill/Ragged4096")->Unit(benchmark::kMillisecond);

// Walls at random in percent of the cells, the fill in the largest region:
// near 40% that region is huge, thin and branching.
void FloodFillWalls(benchmark::State& state) {
    BenchLevels::WallsLayer walls = BenchLevels::WallsWithLargestRegion(
        kLargeSide, int(state.range(0)), int(state.range(1)), 9);
    FillRepeatedly(state, walls.layer, walls.column, walls.row);
    if (state.counters["cells"] != double(walls.regionCells))
        state.SkipWithError("the fill did not cover the largest region");
}
BENCHMARK(FloodFillWalls)
    ->Name("FloodFill/Walls")
    ->ArgNames({"percent", "seed"})
    ->ArgsProduct({benchmark::CreateDenseRange(10, 50, 2), {1, 2, 3}})
    ->Unit(benchmark::kMillisecond);

} // namespace
