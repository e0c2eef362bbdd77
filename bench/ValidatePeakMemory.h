#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Peak memory of validating a large level with every cell invalid and its
// report written to a log, measured in a fresh child process above the
// level it already holds.
namespace ValidatePeakMemory {

// The option that turns the program into the child: "<option> <log path>".
inline constexpr const char* kProbeOption = "--validate-peak-probe";

// The child's work: builds the level, validates it into the log at
// logPath, prints the peak growth in bytes over the resident size before
// the check, and returns the exit status (0 on success).
int RunProbe(const std::string& logPath);

// Starts this program as a child probe and reads its result.
std::optional<std::uint64_t> MeasureGrowth(const std::string& logPath);

} // namespace ValidatePeakMemory
