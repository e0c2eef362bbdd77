#pragma once

#include "level/FileOps.h"

#include "level/LevelData.h"
#include "level/LevelFile.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

// Loading and saving a level in either of the forms tesselc knows: the level
// file (.gvl) and the JSON document (.json).
namespace LevelIo {

enum class Format { Unknown, LevelFile, Json };

// By the path's extension, ".gvl" or ".json" in any letter case.
Format FormatOf(const std::string& path);
// By the name an option gives, "gvl" or "json".
Format FormatNamed(std::string_view name);

struct LoadResult {
    std::optional<LevelData> level; // set on success only
    std::string error;              // on failure, the message for the user
};

// The editor's load message with the reason after it in parentheses.
LoadResult LoadFailure(const std::string& reason);

// The level the level file reader gave, or its failure as LoadFailure.
LoadResult FromLevelFile(LevelFile::ReadResult read);

// Reads the file at path in the given form (LevelFile or Json). Never
// blocks on a FIFO or device: anything but a regular file is refused. The
// observer, if any, is told of a level file's cells as they are read.
LoadResult Load(const std::string& path, Format format, CellReadObserver* observer = nullptr);

// The same on bytes already in memory (standard input).
LoadResult Parse(std::string_view bytes, Format format);

// Writes the level in the given form to out, a JSON document piece by piece.
void Print(const LevelData& level, Format format, std::ostream& out);

// Writes the level in the given form, replacing the file only when the
// whole of it was written, a JSON document piece by piece. "" on success;
// otherwise the system's reason, with an older file left as it was.
std::string Save(const LevelData& level, const std::string& path, Format format);

// Writes text as the whole file at path, as Save does, its lines ended as
// the system's text files end them (CR LF on Windows); "" or the reason.
std::string WriteFile(const std::string& path, std::string_view text,
                      FileOps& ops = FileOps::Default());

} // namespace LevelIo
