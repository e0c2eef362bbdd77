#pragma once

#include <string>

class Console;
class LevelInputs;

// A level's source file name: its own name with .cpp ("levels/a.gvl" gives
// "a.cpp").
std::string SourceNameFor(const std::string& levelPath);

// export -d: validates every level and writes each that passes to folder
// under its own name, on up to `jobs` threads, with the output in the order
// of the levels. A level with errors is named on standard error with its
// error lines; the others are still exported. The worst status.
int ExportToFolder(const LevelInputs& inputs, const std::string& folder, unsigned jobs,
                   Console& console);
