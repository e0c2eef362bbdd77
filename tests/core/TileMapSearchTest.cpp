/*
 * Checks the ordered list of places where a tile map is looked for, and the data folder worked out
 * from the program's path.
 */
#include "level/TileMapSearch.h"

#include <gtest/gtest.h>

#include <filesystem>

using Paths = std::vector<std::string>;

TEST(TileMapSearch, CurrentFolderThenBesideTheLevelThenTheInstalledSample) {
    EXPECT_EQ(TileMapSearch::Candidates("", ""), (Paths{"tilemap.bmp"}));
    EXPECT_EQ(TileMapSearch::Candidates("levels/one.gvl", "/usr/share/tessel"),
              (Paths{"tilemap.bmp", "levels/tilemap.bmp", "/usr/share/tessel/tilemap.bmp"}));
    EXPECT_EQ(TileMapSearch::Candidates("", "/opt/share/tessel"),
              (Paths{"tilemap.bmp", "/opt/share/tessel/tilemap.bmp"}));
    // A level in the current folder, however it is spelt, adds nothing.
    EXPECT_EQ(TileMapSearch::Candidates("one.gvl", ""), (Paths{"tilemap.bmp"}));
    const std::string here = std::filesystem::current_path().string();
    // The level's path is absolute with a "./" in it, and the data folder is the current one too,
    // yet both fold into the first entry: duplicates go by place, not spelling.
    EXPECT_EQ(TileMapSearch::Candidates(here + "/./one.gvl", here), (Paths{"tilemap.bmp"}));
}

TEST(TileMapSearch, DataFolderLiesBesideTheProgramsFolder) {
    EXPECT_EQ(TileMapSearch::DataFolderOf("/usr/bin/tessel", "../share/tessel"),
              "/usr/share/tessel");
    EXPECT_EQ(TileMapSearch::DataFolderOf("/opt/t/bin/tesselc", "../share/tessel"),
              "/opt/t/share/tessel");
    // With no program path the result stays empty rather than a relative folder.
    EXPECT_EQ(TileMapSearch::DataFolderOf("", "../share/tessel"), "");
}
