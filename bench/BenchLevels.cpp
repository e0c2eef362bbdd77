/*
 * Builds the levels, wall layers and files the benchmarks work on. Cells are computed from their
 * coordinates or from a seeded generator, so equal arguments give equal data.
 * WallsWithLargestRegion and LevelFileOfSide also use Folder() as a cache: they look for an
 * earlier result there and compute and store it only when none is usable. The code that walks a
 * layer by one index relies on columns being stored one after another: cell i is column i /
 * height, row i % height.
 */
#include "bench/BenchLevels.h"

#include "level/LevelFile.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace BenchLevels {

namespace {

// Removes its folder and everything in it on destruction. Copies are deleted because the first one
// destroyed would take the folder away from the other.
class OwnedFolder {
public:
    OwnedFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tessel-bench-XXXXXX");
        // mkdtemp writes the chosen name over the X's in place, so pattern names the real folder
        // only after this call.
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary folder for the benchmarks");
        path = pattern;
    }
    ~OwnedFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    OwnedFolder(const OwnedFolder&) = delete;
    OwnedFolder& operator=(const OwnedFolder&) = delete;

    std::filesystem::path path;
};

} // namespace

LevelData FullLevel(int width, int height, int tileCount, int elementCount) {
    LevelData level;
    level.AllocateLayers(width, height);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            // tileCount must be at least 1 and elementCount at least 2, or a remainder divides by
            // zero. With the defaults, cell (2, 3) has mix 53, giving tile 53 % 64 = 53 and
            // element 1 + 53 % 46 = 8.
            const int mix = x * 7 + y * 13;
            level.background[x][y] = std::uint8_t(mix % tileCount);
            level.foreground[x][y] = std::uint8_t(1 + mix % (elementCount - 1));
        }
    level.title = "Benchmark level";
    level.description = "Every cell holds a tile and an element.";
    level.isOpen = true;
    return level;
}

LevelData InvalidLevel(int side) {
    LevelData level;
    level.AllocateLayers(side, side);
    std::fill_n(level.background.data(), level.background.cellCount(), std::uint8_t(200));
    level.title = "Every cell invalid";
    level.isOpen = true;
    return level;
}

CellLayer SerpentineMaze(int width, int height, Corridors corridors, std::uint8_t wall) {
    CellLayer layer(width, height);
    // Every second line is a wall with one gap, at the far end and the near
    // end in turn.
    const bool along = corridors == Corridors::AlongColumns;
    const int lines = along ? width : height;
    const int length = along ? height : width;
    for (int line = 1; line < lines; line += 2)
        for (int i = 0; i < length; ++i) {
            // Wall 1 opens at its last cell, wall 3 at cell 0, wall 5 at its last again, so a way
            // through runs the length of each corridor between them.
            const bool gap = (line % 4 == 1) ? i == length - 1 : i == 0;
            if (!gap)
                (along ? layer[line][i] : layer[i][line]) = wall;
        }
    return layer;
}

CellLayer RaggedLayer(int width, int height, int wallPercent, std::uint8_t wall) {
    CellLayer layer(width, height);
    // The standard fixes this generator's output but not that of the distributions, hence the
    // plain remainder below.
    std::mt19937 random(20240611);
    for (std::size_t i = 0; i < layer.cellCount(); ++i)
        if (random() % 100 < unsigned(wallPercent))
            layer.data()[i] = wall;
    if (layer.cellCount() > 0)
        layer[width / 2][height / 2] = 0;
    return layer;
}

namespace {

// Where the largest region of 0 cells lies and how large it is: one pass of
// union-find over the cells.
WallsLayer LargestRegion(CellLayer layer) {
    const int width = layer.width(), height = layer.height();
    std::vector<std::uint32_t> parent(layer.cellCount());
    auto find = [&](std::uint32_t i) {
        // Path halving: each step points a cell at its grandparent, which keeps later lookups
        // short.
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    const std::uint8_t* cells = layer.data();
    for (std::uint32_t i = 0; i < parent.size(); ++i) {
        parent[i] = i;
        if (cells[i] != 0)
            continue;
        const std::uint32_t y = i % std::uint32_t(height);
        // Only neighbours already visited are joined: the previous cell of the column here, the
        // same row of the previous column below. The test on y keeps the first cell of a column
        // from joining the last cell of the column before.
        if (y > 0 && cells[i - 1] == 0)
            parent[find(i)] = find(i - 1);
        if (i >= std::uint32_t(height) && cells[i - std::uint32_t(height)] == 0) {
            const std::uint32_t a = find(i), b = find(i - std::uint32_t(height));
            if (a != b)
                parent[a] = b;
        }
    }
    std::vector<std::uint32_t> size(parent.size(), 0);
    std::uint32_t best = 0, bestSize = 0;
    for (std::uint32_t i = 0; i < parent.size(); ++i)
        if (cells[i] == 0) {
            const std::uint32_t root = find(i);
            // Taking the maximum while counting saves a second pass. The root is itself a free
            // cell of its region, so it serves as the start. With no free cell, best and bestSize
            // stay 0.
            if (++size[root] > bestSize) {
                bestSize = size[root];
                best = root;
            }
        }
    WallsLayer result{std::move(layer)};
    result.column = int(best / std::uint32_t(height));
    result.row = int(best % std::uint32_t(height));
    result.regionCells = bestSize;
    (void)width;
    return result;
}

} // namespace

WallsLayer WallsWithLargestRegion(int side, int wallPercent, int seed, std::uint8_t wall) {
    CellLayer layer(side, side);
    // splitmix64, 16 bits a cell: fast enough to make a layer per process.
    std::uint64_t state = 0x9E3779B97F4A7C15u * std::uint64_t(seed + 1) + std::uint64_t(wallPercent);
    auto next = [&] {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    };
    // Scales the percentage to the 16-bit draws: 40 gives 26214, 0 gives no walls, and 100 gives
    // 65536, above every draw.
    const std::uint64_t threshold = std::uint64_t(wallPercent) * 65536 / 100;
    std::uint8_t* cells = layer.data();
    for (std::size_t i = 0; i < layer.cellCount(); i += 4) {
        const std::uint64_t bits = next();
        for (std::size_t k = 0; k < 4 && i + k < layer.cellCount(); ++k)
            cells[i + k] = (bits >> (16 * k) & 0xFFFF) < threshold ? wall : 0;
    }
    // The start is kept in the shared folder, so the search runs once per
    // layer and suite run.
    const std::filesystem::path known = Folder() / ("walls-" + std::to_string(side) + "-" +
                                                    std::to_string(wallPercent) + "-" +
                                                    std::to_string(seed) + ".start");
    // The file name omits wall, since any nonzero value leaves the same cells free. If the numbers
    // cannot be read, the layer is moved back out of result for the search.
    if (std::ifstream in(known); in) {
        WallsLayer result{std::move(layer)};
        if (in >> result.column >> result.row >> result.regionCells)
            return result;
        layer = std::move(result.layer);
    }
    WallsLayer result = LargestRegion(std::move(layer));
    std::ofstream(known) << result.column << ' ' << result.row << ' ' << result.regionCells << '\n';
    return result;
}

const std::filesystem::path& Folder() {
    static const std::filesystem::path shared = [] {
        const char* given = std::getenv("TESSEL_BENCH_DIR");
        return given && *given ? std::filesystem::path(given) : std::filesystem::path();
    }();
    if (!shared.empty())
        return shared;
    // Reached only without a given folder, so no temporary one is made when the variable is set.
    static const OwnedFolder folder;
    return folder.path;
}

const std::string& LevelFileOfSide(int side) {
    static std::map<int, std::string> files;
    auto known = files.find(side);
    if (known != files.end())
        return known->second;
    const std::string file = (Folder() / ("full-" + std::to_string(side) + ".gvl")).string();
    // The writer replaces the file only once it is complete, so a file of the
    // size a full level of this side takes was written whole.
    const LevelData level = FullLevel(side, 1);
    // Predicts the full file's size from a level one row high: each further cell adds two bytes,
    // one per layer. For side 4 that is 2 * 4 * 3 = 24 more.
    const std::uintmax_t size =
        LevelFile::Serialize(level).size() + 2 * std::uintmax_t(side) * std::uintmax_t(side - 1);
    std::error_code ec;
    // For a missing file file_size returns the largest uintmax_t, which differs from size, so the
    // level is written.
    if (std::filesystem::file_size(file, ec) != size &&
        !LevelFile::Write(FullLevel(side, side), file))
        throw std::runtime_error("cannot write the benchmark level " + file);
    return files.emplace(side, file).first->second;
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace BenchLevels
