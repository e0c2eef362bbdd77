#pragma once

#include "level/FileOps.h"
#include "level/LevelData.h"

#include <string>
#include <vector>

// The name of the report the editor writes in the current folder.
inline constexpr const char* kValidationLogName = "valid.log";

// Outcome of the level check: whether it passed and the report's lines,
// without line ends.
struct ValidationReport {
    bool passed = true;
    std::vector<std::string> lines;
};

// Checks the map size, every cell, the player starts against the allowed
// modes and the scripts in slots 0..14. Reads the level only.
ValidationReport ValidateLevelData(const LevelData& level);

// The report as text: every line followed by a line feed.
std::string ValidationLogText(const ValidationReport& report);

// Replaces the file at path with the report. Returns whether it was written;
// a log that cannot be written leaves the outcome of the check as it is, and
// an older file stays untouched.
bool WriteValidationLog(const ValidationReport& report, const std::string& path,
                        FileOps& ops = FileOps::Default());
