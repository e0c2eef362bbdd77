/*
 * Measures how far a level load raises resident memory: the parent reruns the program, and the
 * child sends growth and cell bytes back as two numbers on stdout.
 */
#include "bench/LoadPeakMemory.h"

#include "bench/ChildProcess.h"
#include "bench/ProcessMemory.h"
#include "level/LevelFile.h"

#include <cstdio>

namespace LoadPeakMemory {

int RunProbe(const std::string& levelFile) {
    ProcessMemory::ResetPeak();
    // Without a reset the current resident size is the safe floor: the
    // growth can then only come out too large.
    const std::uint64_t before = ProcessMemory::StatusBytes("VmRSS");
    std::optional<LevelData> level = LevelFile::Read(levelFile);
    const std::uint64_t peak = ProcessMemory::StatusBytes("VmHWM");
    // StatusBytes gives 0 for an absent field, which would otherwise distort the growth.
    if (!level || peak == 0 || before == 0)
        return 1;
    // Two layers at one byte per cell: 4096 x 4096 gives 33554432.
    const std::uint64_t cells = 2 * std::uint64_t(level->background.cellCount());
    std::printf("%llu %llu\n", static_cast<unsigned long long>(peak > before ? peak - before : 0),
                static_cast<unsigned long long>(cells));
    return 0;
}

std::optional<Measure> MeasureLoad(const std::string& levelFile) {
    const std::optional<ChildResult> child = RunSelf({kProbeOption, levelFile});
    unsigned long long growth = 0;
    unsigned long long cells = 0;
    // Zero cells are refused because the memory benchmark divides the growth by them.
    if (!child || std::sscanf(child->output.c_str(), "%llu %llu", &growth, &cells) != 2 ||
        cells == 0)
        return std::nullopt;
    return Measure{growth, cells};
}

} // namespace LoadPeakMemory
