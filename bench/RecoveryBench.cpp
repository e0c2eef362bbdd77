#include "bench/BenchLevels.h"
#include "recovery/RecoveryWriter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// What a recovery copy costs the user-interface thread: the snapshot of a
// 4096 x 4096 level handed to the writer, against a memcpy of the level's
// cells (both layers) as the baseline. The writing is on the writer's thread.
LevelData LargeLevel() {
    LevelData level;
    level.AllocateLayers(BenchLevels::kLargeSide, BenchLevels::kLargeSide);
    std::memset(level.background.data(), 1, level.background.cellCount());
    std::memset(level.foreground.data(), 2, level.foreground.cellCount());
    level.isOpen = level.isModified = true;
    return level;
}

void MemcpyLevel(benchmark::State& state) {
    const LevelData level = LargeLevel();
    const std::size_t cells = level.background.cellCount();
    std::vector<std::uint8_t> target(2 * cells, 0);
    for (auto _ : state) {
        std::memcpy(target.data(), level.background.data(), cells);
        std::memcpy(target.data() + cells, level.foreground.data(), cells);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(2 * cells));
}
BENCHMARK(MemcpyLevel)->Name("Baseline/MemcpyLevel4096")->Unit(benchmark::kMillisecond);

// The snapshot as the editor makes it while editing goes on: into the
// memory of the copy written before.
void RecoverySnapshot(benchmark::State& state) {
    const LevelData level = LargeLevel();
    std::shared_ptr<RecoveryWriter::Snapshot> snapshot;
    RecoveryWriter::Snapshot::Refill(snapshot, level, level.filePath);
    for (auto _ : state) {
        RecoveryWriter::Snapshot::Refill(snapshot, level, level.filePath);
        benchmark::DoNotOptimize(snapshot.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) *
                            std::int64_t(2 * level.background.cellCount()));
}
BENCHMARK(RecoverySnapshot)->Name("Recovery/Snapshot4096")->Unit(benchmark::kMillisecond);

// The first snapshot, into fresh memory (the system supplies its pages).
void RecoveryFirstSnapshot(benchmark::State& state) {
    const LevelData level = LargeLevel();
    for (auto _ : state) {
        std::shared_ptr<RecoveryWriter::Snapshot> snapshot;
        RecoveryWriter::Snapshot::Refill(snapshot, level, level.filePath);
        benchmark::DoNotOptimize(snapshot.get());
        state.PauseTiming();
        snapshot.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(RecoveryFirstSnapshot)->Name("Recovery/FirstSnapshot4096")->Unit(benchmark::kMillisecond);

} // namespace
