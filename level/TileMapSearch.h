#pragma once

#include <string>
#include <vector>

// Where the background tile map of a level is looked for, in order: the
// current folder's "tilemap.bmp" (the editor's rule since its first
// version), the one beside the level being opened, then the sample the
// installation carries in its data folder. Paths that name the same place
// as an earlier one are left out; the caller takes the first that exists.
namespace TileMapSearch {

inline constexpr const char* kTileMapName = "tilemap.bmp";

// levelPath: the level being opened, "" for a new level. dataFolder: the
// installation's data folder, "" when there is none.
std::vector<std::string> Candidates(const std::string& levelPath, const std::string& dataFolder);

// The first of candidates that exists, "" for none; tried, when given,
// gets the ones before it that do not, joined by ", ".
std::string FirstExisting(const std::vector<std::string>& candidates, std::string* tried = nullptr);

// The data folder of an installation whose program lies at programPath:
// relativeDataFolder (for example "../share/tessel") taken from the
// program's folder. "" when programPath is "".
std::string DataFolderOf(const std::string& programPath, const std::string& relativeDataFolder);

} // namespace TileMapSearch
