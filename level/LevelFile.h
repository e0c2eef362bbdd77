#pragma once

#include "level/CellReadObserver.h"
#include "level/FileOps.h"
#include "level/LevelData.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The .gvl level file. The reader builds a fresh LevelData and hands it over
// only when the whole file was read; the writer never destroys the file
// already on disk (see AtomicFile).
class AtomicFile;

namespace LevelFile {

// Largest width or height a file may declare.
constexpr int kMaxDimension = 16384;

// What the reader keeps of a text: the title's first 99 characters, the
// first 2047 of every other text.
constexpr std::size_t kTitleLimit = 99;
constexpr std::size_t kTextLimit = 2047;

// The longest file of a level whose texts fit those limits: header, texts
// with their terminators, flags and size, and the cells of the largest map.
// Longer texts are cut on reading, so a file may still be longer.
constexpr std::uint64_t kLongestFile =
    4 + (kTitleLimit + 1) + (kTextLimit + 1) + 12 +
    2 * std::uint64_t(kMaxDimension) * kMaxDimension +
    std::uint64_t(LevelData::kStringCount + LevelData::kScriptCount) * (kTextLimit + 1);

// The outcome of reading a level: the level on success, otherwise why not,
// in words that can follow a message in parentheses ("No such file or
// directory", "is a directory", "the file ends after 100 bytes; a level of
// this size needs at least 2138", "width 100000 is out of range 0..16384",
// "out of memory").
struct ReadResult {
    std::optional<LevelData> level;
    std::string failure;
    // The bytes ended before the level did: more of them might still hold
    // it (a reader of a stream can read on and try again).
    bool cutShort = false;

    explicit operator bool() const { return level.has_value(); }
    LevelData& operator*() { return *level; }
    const LevelData& operator*() const { return *level; }
    LevelData* operator->() { return &*level; }
    const LevelData* operator->() const { return &*level; }
    // Hands the level over to callers that keep only the optional.
    operator std::optional<LevelData>() && { return std::move(level); }
};

// Reads the level file at path. On success the result holds every level
// field of the file (width, height, layers, texts, flags), with isOpen,
// isModified, filePath and tileMapPath left at their defaults; the caller
// installs it. No level, and the reason, when the file cannot be opened, is
// not a regular file, is cut short, lacks a terminator, declares a size out
// of range, or its layers cannot be allocated. An observer is told of the
// cells as they are filled in.
ReadResult Read(const std::string& path, CellReadObserver* observer = nullptr);

// The same on bytes already in memory.
ReadResult Parse(std::span<const std::uint8_t> bytes);

// The width and height the level file at path declares, read from its first
// bytes alone (before the cells), so that a caller can refuse a size before
// the cells are read. Nothing when the file cannot be read that far or is
// not a regular file; Read then says why.
struct DeclaredSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};
std::optional<DeclaredSize> ReadDeclaredSize(const std::string& path);

// The file's bytes for a level.
std::string Serialize(const LevelData& level);

// Writes the level to path; false on any failure, with the old file intact.
bool Write(const LevelData& level, const std::string& path, FileOps& ops = FileOps::Default());

// Writes the level's bytes into a file already opened, which the caller
// commits. False, with nothing written, when the layers do not match the
// level's size.
bool WriteInto(const LevelData& level, AtomicFile& file);

} // namespace LevelFile
