#pragma once

#include "level/LevelData.h"

#include <string>

class JobOutput;

// Where the report of one level's check goes besides standard error.
struct ReportRoute {
    bool toLog = false;         // into the command's report file
    bool toOut = false;         // printed on standard output
    bool outIsTerminal = false; // standard output is a terminal
    std::string header;         // a first line naming the level, or "" for none
};

// The route of a command whose report goes to logPath ("" for none) and,
// when printed, to standard output.
ReportRoute RouteOf(const std::string& logPath, bool printed, bool outIsTerminal);

// "NAME: There are errors in the level.", pointing at the report file when
// there is one, as the editor does.
std::string LevelErrorsMessage(const std::string& name, const std::string& logPath);

// Checks the level as the editor's Validate does, sends its report where
// route says, and every error line to standard error as "NAME: line" (the
// compiler convention editors and CI annotate). True when the level passed.
bool CheckLevel(const LevelData& level, const std::string& name, const ReportRoute& route,
                JobOutput& output);

// The first line of one report among several: "==> NAME <==".
std::string ReportHeader(const std::string& name);
