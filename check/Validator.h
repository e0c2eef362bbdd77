#pragma once

#include "level/FileOps.h"
#include "level/LevelData.h"

#include <string>
#include <string_view>
#include <vector>

// The name of the report the editor writes in the current folder.
inline constexpr const char* kValidationLogName = "valid.log";

// An invalid cell's line: this, then "x, y".
inline constexpr std::string_view kInvalidMapDataAt = "Invalid map data at location ";

// One line of the report as the check writes it, without its line end.
struct ValidationLine {
    std::string_view text;
    bool isError = false;
    // The cell an "Invalid map data" error names; -1, -1 for other lines.
    int cellX = -1;
    int cellY = -1;
};

// Receives the report line by line, in order, while the check runs, so that
// a report of millions of lines never has to be held whole.
class ValidationSink {
public:
    virtual ~ValidationSink() = default;
    virtual void Line(const ValidationLine& line) = 0;
    // Several lines of report text at once, each ended by a line feed, as a
    // sink that keeps the text alone takes them: by default each goes to
    // Line, as a line that is no error.
    virtual void Lines(std::string_view text);
    // The error lines of the invalid cells (x, first) .. (x, last) of one
    // column, which follow one another in the report: by default each goes
    // to Line, made as the check makes it; a sink may make them itself from
    // kInvalidMapDataAt.
    virtual void InvalidCells(int x, int first, int last);
};

// Checks the map size, every cell, the player starts against the allowed
// modes and the scripts in slots 0..14, handing every report line to sink.
// Reads the level only. True when the level passed.
bool ValidateLevel(const LevelData& level, ValidationSink& sink);

// Outcome of the level check kept whole: whether it passed and the report's
// lines, without line ends. For small levels and tests.
struct ValidationReport {
    bool passed = true;
    std::vector<std::string> lines;
};

ValidationReport ValidateLevelData(const LevelData& level);

// The report as text: every line followed by a line feed.
std::string ValidationLogText(const ValidationReport& report);

// Replaces the file at path with the report, in place where the folder takes
// no temporary file (as ValidationLogFile). Returns whether it was written; a
// log that cannot be written leaves the outcome of the check as it is.
bool WriteValidationLog(const ValidationReport& report, const std::string& path,
                        FileOps& ops = FileOps::Default());
