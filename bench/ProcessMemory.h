#pragma once

#include <cstdint>
#include <fstream>
#include <string>

// This process's memory as /proc/self/status tells it.
namespace ProcessMemory {

// A field in bytes ("VmHWM:  1234 kB"); 0 when absent.
inline std::uint64_t StatusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::stoull(line.substr(field.size() + 1)) * 1024;
    return 0;
}

// Sets the peak to the resident size now, so that what the process did
// before does not hide the peak of what follows.
inline void ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

} // namespace ProcessMemory
