/*
 * Builds the list of places to look for the tile map, picks the first that exists, and works out
 * the data folder that can go into that list. Nothing is kept between calls.
 */
#include "level/TileMapSearch.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace TileMapSearch {

std::vector<std::string> Candidates(const std::string& levelPath, const std::string& dataFolder) {
    std::vector<std::string> paths{kTileMapName};
    auto add = [&](const fs::path& folder) {
        const fs::path candidate = folder / kTileMapName;
        std::error_code ec;
        // The comparison is on absolute, normalised text, so links are not followed. A level path
        // without a folder gives "tilemap.bmp" again, which matches the first entry and is
        // dropped.
        const fs::path absolute = fs::absolute(candidate, ec).lexically_normal();
        for (const std::string& earlier : paths)
            if (fs::absolute(earlier, ec).lexically_normal() == absolute)
                return;
        paths.push_back(candidate.string());
    };
    if (!levelPath.empty())
        add(fs::path(levelPath).parent_path());
    if (!dataFolder.empty())
        add(fs::path(dataFolder));
    return paths;
}

std::string FirstExisting(const std::vector<std::string>& candidates, std::string* tried) {
    for (const std::string& candidate : candidates) {
        std::error_code ec;
        // With ec, a failing lookup counts as not existing instead of throwing.
        if (fs::exists(candidate, ec))
            return candidate;
        if (tried != nullptr)
            *tried += (tried->empty() ? "" : ", ") + candidate;
    }
    return {};
}

std::string DataFolderOf(const std::string& programPath, const std::string& relativeDataFolder) {
    if (programPath.empty())
        return {};
    // "/opt/bin/tessel" with "../share/tessel" gives "/opt/share/tessel".
    return (fs::path(programPath).parent_path() / relativeDataFolder).lexically_normal().string();
}

} // namespace TileMapSearch
