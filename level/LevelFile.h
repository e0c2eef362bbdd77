#pragma once

#include "level/FileOps.h"
#include "level/LevelData.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The .gvl level file. The reader builds a fresh LevelData and hands it over
// only when the whole file was read; the writer never destroys the file
// already on disk (see AtomicFile).
namespace LevelFile {

// Largest width or height a file may declare.
constexpr int kMaxDimension = 16384;

// Reads the level file at path. On success the result holds every level
// field of the file (width, height, layers, texts, flags), with isOpen,
// isModified, filePath and tileMapPath left at their defaults; the caller
// installs it. std::nullopt when the file cannot be opened, is cut short,
// lacks a terminator, or declares a size out of range.
std::optional<LevelData> Read(const std::string& path);

// The same on bytes already in memory.
std::optional<LevelData> Parse(std::span<const std::uint8_t> bytes);

// The file's bytes for a level.
std::string Serialize(const LevelData& level);

// Writes the level to path; false on any failure, with the old file intact.
bool Write(const LevelData& level, const std::string& path, FileOps& ops = FileOps::Default());

} // namespace LevelFile
