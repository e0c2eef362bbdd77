#pragma once

#include "level/FileOps.h"
#include "level/LevelData.h"

#include <optional>
#include <string>

// The C++ source of the level, named after bareFileName (the last component
// of the target path, extension included). std::nullopt when a cell does not
// classify or a script does not translate, that is, for a level that does
// not pass validation.
std::optional<std::string> ExportSource(const LevelData& level, const std::string& bareFileName);

// Writes the level's source to fullPath. False when the level cannot be
// exported or any step of writing fails; an older file is then left as it
// was and no partial file remains.
bool ExportLevel(const LevelData& level, const std::string& fullPath,
                 const std::string& bareFileName, FileOps& ops = FileOps::Default());
