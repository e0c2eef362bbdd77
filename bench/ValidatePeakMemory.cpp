/*
 * Splits the measurement between two processes: the parent starts the program again with the probe
 * option, and the child prints its growth as one decimal number for the parent to parse.
 */
#include "bench/ValidatePeakMemory.h"

#include "bench/BenchLevels.h"
#include "bench/ChildProcess.h"
#include "bench/ProcessMemory.h"
#include "check/ValidationLogFile.h"

#include <cstdio>

namespace ValidatePeakMemory {

int RunProbe(const std::string& logPath) {
    const LevelData level = BenchLevels::InvalidLevel(BenchLevels::kLargeSide);
    // Comes after the level is built, or VmHWM could still hold a peak from building it.
    ProcessMemory::ResetPeak();
    const std::uint64_t before = ProcessMemory::StatusBytes("VmRSS");
    const LoggedValidation outcome = ValidateWithLog(level, logPath);
    const std::uint64_t peak = ProcessMemory::StatusBytes("VmHWM");
    if (outcome.passed || !outcome.logWritten || peak == 0 || before == 0)
        return 1;
    // Unsigned subtraction would wrap: peak 290 under before 300 prints 0.
    std::printf("%llu\n", static_cast<unsigned long long>(peak > before ? peak - before : 0));
    return 0;
}

std::optional<std::uint64_t> MeasureGrowth(const std::string& logPath) {
    const std::optional<ChildResult> child = RunSelf({kProbeOption, logPath});
    unsigned long long growth = 0;
    // A probe that fails prints no number, so sscanf does not return 1.
    if (!child || std::sscanf(child->output.c_str(), "%llu", &growth) != 1)
        return std::nullopt;
    return growth;
}

} // namespace ValidatePeakMemory
