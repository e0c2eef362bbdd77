#pragma once

#include "../core/support/TempFolder.h"
#include "level/LevelData.h"

#include <filesystem>
#include <string>
#include <vector>

namespace CliSupport {

using ::TempFolder;

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the built tesselc with the arguments, in the given current folder.
RunResult RunTesselc(const std::filesystem::path& currentFolder,
                     const std::vector<std::string>& arguments);

// The level New creates (32 x 32, "New Level") with a player 1 start at
// (1, 1), so that it passes validation.
LevelData ValidLevel();
// A level whose texts hold every byte but 00, line breaks, quotes and
// backslashes, on a map with every cell value, slot 15 included.
LevelData AwkwardLevel();

} // namespace CliSupport
