#include "bench/BenchLevels.h"
#include "bench/LoadPeakMemory.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// Not a timing: each iteration loads the large level in a child process and
// records its peak memory growth over the level's own cell bytes as the
// counter "ratio".
void LoadPeak(benchmark::State& state) {
    const std::string& path = BenchLevels::LevelFileOfSide(BenchLevels::kLargeSide);
    double worst = 0;
    for (auto _ : state) {
        const auto measure = LoadPeakMemory::MeasureLoad(path);
        if (!measure) {
            state.SkipWithError("the memory probe failed");
            break;
        }
        worst = std::max(worst, double(measure->growthBytes) / double(measure->cellBytes));
        state.counters["growth_bytes"] = double(measure->growthBytes);
        state.counters["cell_bytes"] = double(measure->cellBytes);
    }
    state.counters["ratio"] = worst;
}
BENCHMARK(LoadPeak)
    ->Name("Memory/LoadPeak4096")
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
