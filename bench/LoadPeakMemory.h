#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Peak memory of a level load, measured in a fresh child process so that
// nothing the benchmark program holds counts.
namespace LoadPeakMemory {

// The option that turns the program into the child: "<option> <level file>".
inline constexpr const char* kProbeOption = "--load-peak-probe";

struct Measure {
    std::uint64_t growthBytes = 0; // peak resident bytes over those before the load
    std::uint64_t cellBytes = 0;   // 2 x width x height of the loaded level
};

// The child's work: loads the file, prints "<growth> <cells>" on stdout and
// returns the exit status (0 on success).
int RunProbe(const std::string& levelFile);

// Starts this program as a child probe on levelFile and reads its result.
// std::nullopt when the child cannot be started or fails.
std::optional<Measure> MeasureLoad(const std::string& levelFile);

} // namespace LoadPeakMemory
