#pragma once

#include "level/CellLayer.h"
#include "level/LevelData.h"

#include <filesystem>
#include <string>

// Levels and files the benchmarks share. Everything here is deterministic, so
// that two runs measure the same work.
namespace BenchLevels {

// The size of the large levels: far beyond what a designer paints, well
// within what a level file may declare.
constexpr int kLargeSide = 4096;
// The largest size a level file may declare.
constexpr int kHugeSide = 16384;

// An open level of width x height cells whose every cell holds a background
// tile below tileCount and an element from 1 to elementCount - 1.
LevelData FullLevel(int width, int height, int tileCount = 64, int elementCount = 47);

// A level of side x side cells whose every cell is invalid (background
// tile 200), so that its report names every cell.
LevelData InvalidLevel(int side);

// Which way the corridors of a maze run.
enum class Corridors {
    AlongColumns, // every corridor is one long run of a column
    AcrossColumns // every column run of a corridor is one cell long
};

// A layer holding a serpentine maze: corridors one cell wide, joined at
// alternating ends. Corridor cells hold 0, walls hold wall.
CellLayer SerpentineMaze(int width, int height, Corridors corridors, std::uint8_t wall);

// A layer of 0 cells with wall in wallPercent of the cells, chosen by a
// fixed seed; the middle cell (width / 2, height / 2) is kept free.
CellLayer RaggedLayer(int width, int height, int wallPercent, std::uint8_t wall);

// A layer of 0 cells with wall in wallPercent of the cells at random, by
// the given seed, and a cell of its largest region of 0 cells: the fill
// that is hardest at that density.
struct WallsLayer {
    CellLayer layer;
    int column = 0;
    int row = 0;
    std::size_t regionCells = 0;
};
WallsLayer WallsWithLargestRegion(int side, int wallPercent, int seed, std::uint8_t wall);

// The folder for the benchmarks' files: $TESSEL_BENCH_DIR when set, so that
// the processes of one suite run share their files and write each only
// once; otherwise a folder under the system's temporary folder, made on
// first use and removed when the program ends.
const std::filesystem::path& Folder();

// Path of the full level's file of side x side cells in Folder(), written
// on first use unless a complete one is there already.
const std::string& LevelFileOfSide(int side);

// Bytes of the whole file at path; empty when it cannot be read.
std::string ReadWhole(const std::string& path);

} // namespace BenchLevels
