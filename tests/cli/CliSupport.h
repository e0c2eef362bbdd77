#pragma once

#include "level/LevelData.h"

#include <filesystem>
#include <string>
#include <vector>

namespace CliSupport {

// A fresh folder under the system's temporary folder, removed with its
// contents at the end of the test.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return root; }
    std::filesystem::path operator/(const std::string& name) const { return root / name; }

private:
    std::filesystem::path root;
};

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the built tesselc with the arguments, in the given current folder.
RunResult RunTesselc(const std::filesystem::path& currentFolder,
                     const std::vector<std::string>& arguments);

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

// The level New creates (32 x 32, "New Level") with a player 1 start at
// (1, 1), so that it passes validation.
LevelData ValidLevel();
// A level whose texts hold every byte but 00, line breaks, quotes and
// backslashes, on a map with every cell value, slot 15 included.
LevelData AwkwardLevel();

} // namespace CliSupport
