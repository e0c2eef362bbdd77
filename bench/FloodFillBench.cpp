#include "bench/BenchLevels.h"
#include "level/FloodFill.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

using BenchLevels::kLargeSide;

// Baseline: setting every byte of a large layer once.
void MemsetLayer(benchmark::State& state) {
    CellLayer layer(kLargeSide, kLargeSide);
    int value = 0;
    for (auto _ : state) {
        std::memset(layer.data(), ++value & 0xff, layer.cellCount());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(layer.cellCount()));
}
BENCHMARK(MemsetLayer)->Name("Baseline/MemsetLayer4096")->Unit(benchmark::kMillisecond);

// Fills the region at (0, 0) again and again. The region keeps its shape, so
// every fill changes the same cells: tiles 1 and 2 take turns.
void FillRepeatedly(benchmark::State& state, CellLayer& layer) {
    std::uint8_t tile = 1;
    std::size_t changed = 0;
    for (auto _ : state) {
        changed = FloodFillBackground(layer, 0, 0, tile);
        benchmark::DoNotOptimize(changed);
        benchmark::ClobberMemory();
        tile = tile == 1 ? 2 : 1;
    }
    state.counters["cells"] = double(changed);
}

void FloodFillOpen(benchmark::State& state) {
    CellLayer layer(kLargeSide, kLargeSide);
    FillRepeatedly(state, layer);
}
BENCHMARK(FloodFillOpen)->Name("FloodFill/Open4096")->Unit(benchmark::kMillisecond);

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

} // namespace
