#pragma once

#include "level/LevelData.h"

#include <optional>
#include <string>

// Loading and saving a level in either of the forms tesselc knows, chosen by
// the file's extension.
namespace LevelIo {

enum class Format { Unknown, LevelFile, Json };

// ".gvl" or ".json", in any letter case.
Format FormatOf(const std::string& path);

struct LoadResult {
    std::optional<LevelData> level; // set on success only
    std::string error;              // on failure, the message for the user
};

// Reads a JSON document for a .json path and a level file for any other.
LoadResult Load(const std::string& path);

// Writes the level in the form of the path's extension (level file unless
// .json), replacing the file only when the whole of it was written. False on
// any failure, with an older file left as it was.
bool Save(const LevelData& level, const std::string& path);

} // namespace LevelIo
