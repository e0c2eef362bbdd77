#include "bench/LoadPeakMemory.h"

#include "bench/ChildProcess.h"
#include "level/LevelFile.h"

#include <cstdio>
#include <fstream>

namespace LoadPeakMemory {

namespace {

// A field of /proc/self/status in bytes ("VmHWM:  1234 kB"); 0 when absent.
std::uint64_t StatusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::stoull(line.substr(field.size() + 1)) * 1024;
    return 0;
}

// Sets the peak to the resident size now, so that the start-up of the
// program itself does not hide the load's peak.
void ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

} // namespace

int RunProbe(const std::string& levelFile) {
    ResetPeak();
    // Without a reset the current resident size is the safe floor: the
    // growth can then only come out too large.
    const std::uint64_t before = StatusBytes("VmRSS");
    std::optional<LevelData> level = LevelFile::Read(levelFile);
    const std::uint64_t peak = StatusBytes("VmHWM");
    if (!level || peak == 0 || before == 0)
        return 1;
    const std::uint64_t cells = 2 * std::uint64_t(level->background.cellCount());
    std::printf("%llu %llu\n", static_cast<unsigned long long>(peak > before ? peak - before : 0),
                static_cast<unsigned long long>(cells));
    return 0;
}

std::optional<Measure> MeasureLoad(const std::string& levelFile) {
    const std::optional<ChildResult> child = RunSelf({kProbeOption, levelFile});
    unsigned long long growth = 0;
    unsigned long long cells = 0;
    if (!child || std::sscanf(child->output.c_str(), "%llu %llu", &growth, &cells) != 2 ||
        cells == 0)
        return std::nullopt;
    return Measure{growth, cells};
}

} // namespace LoadPeakMemory
