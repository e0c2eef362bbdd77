#pragma once

#include "level/LevelData.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// One recovery copy as it lies in its file: the level in the level-file
// format, the path of the file it belongs to ("" for a level never saved),
// when it was written and by which editor process.
struct RecoveryCopy {
    LevelData level;
    std::string levelPath;
    std::int64_t writtenAt = 0; // seconds since the epoch
    std::int64_t writerPid = 0;

    // The file's bytes: a header of "key length" lines, each followed by
    // that many bytes and a line feed, then the level file.
    static std::string Serialize(const LevelData& level, const std::string& levelPath,
                                 std::int64_t writtenAt, std::int64_t writerPid);
    // The copy the bytes hold; nothing, and why in failure, when they are
    // damaged (cut short, another format, a level that does not read).
    static std::optional<RecoveryCopy> Parse(std::string_view bytes, std::string& failure);
};
