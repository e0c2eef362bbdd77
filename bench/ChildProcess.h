#pragma once

#include <optional>
#include <string>
#include <vector>

// Runs this benchmark program again as a child with the given arguments,
// for measurements that must not share the benchmark's process.
struct ChildResult {
    std::string output;                // everything the child wrote on stdout
    double secondsToFirstOutput = 0.0; // from just before the start to its first output
};

// std::nullopt when the child cannot be started, writes nothing, or does not
// exit with status 0.
std::optional<ChildResult> RunSelf(const std::vector<std::string>& arguments);
