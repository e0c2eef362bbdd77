#pragma once

#include "level/LevelData.h"

#include <optional>
#include <string>
#include <string_view>

// The level as a JSON document, for version control and other tools:
//
//   {"format": "tessel-level", "version": 1, "title", "description",
//    "playersAllowed": [4], "width", "height", "background": [height rows of
//    width cells], "foreground": same, "strings": [32], "scripts": [16]}
//
// Texts are the level's bytes decoded as windows-1252, so every level that the
// level file reader accepts converts to JSON and back without a byte changing.
namespace LevelJson {

constexpr std::string_view kFormat = "tessel-level";
constexpr int kVersion = 1;
// What the level file reader keeps of a text; longer texts would not survive
// a trip through the level file, so documents holding them are refused.
constexpr std::size_t kTitleLimit = 99;
constexpr std::size_t kTextLimit = 2047;

// The document for a level, one map row per line, ending with a line feed.
// The layers must be allocated to width x height.
std::string Write(const LevelData& level);

struct ReadResult {
    std::optional<LevelData> level; // set on success only
    std::string error;              // on failure: where and why, e.g. "width: expected ..."
};

// Reads a document. On success the level holds every level field; isOpen,
// isModified, filePath and tileMapPath keep their defaults, as after
// LevelFile::Parse. Anything not of the form above is refused.
ReadResult Read(std::string_view text);

} // namespace LevelJson
