#ifdef TESSEL_BENCH_GUI

#include "bench/ChildProcess.h"
#include "bench/FirstFrame.h"

#include <benchmark/benchmark.h>

namespace {

// One fresh process per start, from its launch to its first painted frame:
// loading the program, the platform's connection to the display, the
// windows' creation and the first paint all count, as they do for a user.
void StartToFirstFrame(benchmark::State& state, const char* kind) {
    for (auto _ : state) {
        const std::optional<ChildResult> child = RunSelf({FirstFrame::kOption, kind});
        if (!child) {
            state.SkipWithError("the child process painted nothing");
            break;
        }
        state.SetIterationTime(child->secondsToFirstOutput);
    }
}
BENCHMARK_CAPTURE(StartToFirstFrame, editor, "editor")
    ->Name("Startup/Editor")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartToFirstFrame, bare, "bare")
    ->Name("Startup/BareMainWindow")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

#endif
