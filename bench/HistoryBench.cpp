#include "bench/BenchLevels.h"
#include "bench/ProcessMemory.h"
#include "document/BlockStep.h"
#include "document/EditHistory.h"
#include "document/FillStep.h"
#include "level/FloodFill.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr int kFills = 40;
constexpr double kMiB = 1024.0 * 1024.0;

// Not a timing: the undo history's memory after kFills fills of a whole
// 4096 x 4096 layer, tiles 1 and 2 taking turns, each kept as a step as the
// editor keeps it. The counter "mib" is the history's own reckoning, which
// its bound limits; "rss_growth_bytes" the process's resident growth over
// the level, which shows that the reckoning leaves nothing out.
void HistoryFills(benchmark::State& state) {
    LevelData level;
    level.AllocateLayers(BenchLevels::kLargeSide, BenchLevels::kLargeSide);
    std::memset(level.background.data(), 0, level.background.cellCount());
    const std::uint64_t before = ProcessMemory::StatusBytes("VmRSS");
    double worstMiB = 0;
    double worstGrowth = 0;
    for (auto _ : state) {
        EditHistory history;
        for (int i = 0; i < kFills; ++i) {
            const auto tile = std::uint8_t(i % 2 + 1);
            const std::uint8_t old = level.background[0][0];
            CellBitmap changed;
            FloodFillBackground(level.background, 0, 0, tile, &changed);
            history.Push(std::make_unique<FillStep>(std::move(changed), old, tile));
        }
        benchmark::DoNotOptimize(history.ByteSize());
        worstMiB = std::max(worstMiB, double(history.ByteSize()) / kMiB);
        const std::uint64_t after = ProcessMemory::StatusBytes("VmRSS");
        worstGrowth = std::max(worstGrowth, double(after > before ? after - before : 0));
        state.counters["steps"] = double(history.StepCount());
    }
    state.counters["mib"] = worstMiB;
    state.counters["rss_growth_bytes"] = worstGrowth;
}
BENCHMARK(HistoryFills)
    ->Name("Memory/HistoryFills4096")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A uniform rectangle over a whole 4096 x 4096 background, made and taken
// back as the shape tools' steps are: its old cells kept, the tile set, the
// old cells put back. A fresh step each time, so its memory is new too.
void RectangleFillAndUndo(benchmark::State& state) {
    LevelData level;
    level.AllocateLayers(BenchLevels::kLargeSide, BenchLevels::kLargeSide);
    std::memset(level.background.data(), 0, level.background.cellCount());
    const CellRect whole{0, 0, BenchLevels::kLargeSide, BenchLevels::kLargeSide};
    std::uint8_t tile = 1;
    for (auto _ : state) {
        BlockStep step(whole, BlockStep::LayerContent::Uniform(tile), std::nullopt);
        step.Apply(level);
        step.Revert(level);
        benchmark::ClobberMemory();
        tile = std::uint8_t(tile % 250 + 1);
    }
}
BENCHMARK(RectangleFillAndUndo)
    ->Name("Edit/RectangleFillAndUndo4096")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
