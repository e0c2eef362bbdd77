// tesselc render --size of large levels, run as a user runs it, and Tiled's
// tmxrasterizer --size on the same map written as a TMX file.
#include "bench/BenchLevels.h"
#include "level/LevelFile.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kTiles = 64; // the full levels' background tiles
constexpr int kElements = 47;

void Put16(std::string& out, unsigned value) {
    out += char(value & 0xff);
    out += char(value >> 8 & 0xff);
}
void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xffff);
    Put16(out, value >> 16);
}

// A 24-bit Windows bitmap of kTiles tiles of 16 x 16, each with a pattern
// of its own, as both tesselc and Tiled read it.
std::string TileMapBitmap() {
    const int width = 16 * kTiles;
    const int height = 16;
    const int stride = width * 3; // a multiple of 4
    std::string bmp = "BM";
    Put32(bmp, std::uint32_t(54 + stride * height));
    Put32(bmp, 0);
    Put32(bmp, 54);
    Put32(bmp, 40);
    Put32(bmp, std::uint32_t(width));
    Put32(bmp, std::uint32_t(height));
    Put16(bmp, 1);
    Put16(bmp, 24);
    for (int i = 0; i < 6; ++i)
        Put32(bmp, 0);
    for (int row = height - 1; row >= 0; --row) // bottom-up
        for (int x = 0; x < width; ++x) {
            const int tile = x / 16;
            const int u = x % 16;
            bmp += char((tile * 37 + u * row) & 0xff);       // blue
            bmp += char((tile * 11 + row * 9) & 0xff);       // green
            bmp += char((255 - tile * 3 + (u ^ row)) & 0xff); // red
        }
    return bmp;
}

// One layer of the map as TMX's CSV: row by row, gid 0 for no tile.
void WriteLayer(std::ofstream& out, const char* name, const LevelData& level,
                bool foreground) {
    out << " <layer name=\"" << name << "\" width=\"" << level.width << "\" height=\""
        << level.height << "\">\n  <data encoding=\"csv\">\n";
    std::string line;
    for (int y = 0; y < level.height; ++y) {
        line.clear();
        for (int x = 0; x < level.width; ++x) {
            const int cell = foreground ? level.foreground[x][y] : level.background[x][y];
            const int gid = foreground ? (cell == 0 ? 0 : 1 + kTiles + cell) : 1 + cell;
            line += std::to_string(gid);
            if (x + 1 < level.width || y + 1 < level.height)
                line += ',';
        }
        out << line << '\n';
    }
    out << "  </data>\n </layer>\n";
}

struct RenderFiles {
    std::string level;
    std::string tileMap;
    std::string tmx; // "" when there is no 4096 x 4096 map for it
};

// The level file of that side, the tile map and, for 4096 x 4096, the same
// map as a TMX file with the tile map and the elements as its tilesets.
const RenderFiles& FilesOfSide(int side) {
    static std::map<int, RenderFiles> files;
    if (auto known = files.find(side); known != files.end())
        return known->second;
    RenderFiles made;
    made.level = BenchLevels::LevelFileOfSide(side);
    const fs::path folder = BenchLevels::Folder();
    made.tileMap = (folder / "tilemap.bmp").string();
    if (!fs::exists(made.tileMap)) {
        std::ofstream(made.tileMap, std::ios::binary) << TileMapBitmap();
    }
    if (side == BenchLevels::kLargeSide) {
        made.tmx = (folder / "full-4096.tmx").string();
        const fs::path elements = folder / "elements.bmp";
        std::error_code ec;
        fs::copy_file(fs::path(TESSEL_SOURCE_DIR) / "res" / "elements.bmp", elements,
                      fs::copy_options::skip_existing, ec);
        if (!fs::exists(made.tmx)) {
            LevelFile::ReadResult level = LevelFile::Read(made.level);
            if (!level)
                throw std::runtime_error("cannot read " + made.level);
            const std::string partial = made.tmx + ".part";
            std::ofstream out(partial, std::ios::binary);
            out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                << "<map version=\"1.8\" orientation=\"orthogonal\" renderorder=\"right-down\" "
                << "width=\"" << level->width << "\" height=\"" << level->height
                << "\" tilewidth=\"16\" tileheight=\"16\" infinite=\"0\">\n"
                << " <tileset firstgid=\"1\" name=\"tiles\" tilewidth=\"16\" tileheight=\"16\" "
                << "tilecount=\"" << kTiles << "\" columns=\"" << kTiles << "\">\n"
                << "  <image source=\"tilemap.bmp\" width=\"" << 16 * kTiles
                << "\" height=\"16\"/>\n </tileset>\n"
                << " <tileset firstgid=\"" << 1 + kTiles
                << "\" name=\"elements\" tilewidth=\"16\" tileheight=\"16\" tilecount=\""
                << kElements << "\" columns=\"" << kElements << "\">\n"
                << "  <image source=\"elements.bmp\" width=\"" << 16 * kElements
                << "\" height=\"16\"/>\n </tileset>\n";
            WriteLayer(out, "background", *level, false);
            WriteLayer(out, "foreground", *level, true);
            out << "</map>\n";
            out.close();
            if (!out || std::rename(partial.c_str(), made.tmx.c_str()) != 0)
                throw std::runtime_error("cannot write " + made.tmx);
        }
    }
    return files.emplace(side, made).first->second;
}

// Runs a program with its output thrown away; true when it exits with 0.
bool Run(std::vector<std::string> arguments, const std::vector<std::string>& environment = {}) {
    std::vector<char*> argv;
    for (std::string& word : arguments)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables(environment);
    for (char** e = environ; *e != nullptr; ++e)
        variables.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const int spawned =
        ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    for (std::size_t from = 0; from <= folders.size();) {
        const std::size_t to = std::min(folders.find(':', from), folders.size());
        if (::access((folders.substr(from, to - from) + "/" + program).c_str(), X_OK) == 0)
            return true;
        from = to + 1;
    }
    return false;
}

// The whole of tesselc render --size 1024, from its start to the picture on
// disk.
void RenderSize1024(benchmark::State& state) {
    const RenderFiles& files = FilesOfSide(int(state.range(0)));
    const std::string out = (BenchLevels::Folder() / "render.png").string();
    for (auto _ : state)
        if (!Run({TESSELC_PATH, "render", files.level, "-o", out, "--size", "1024", "--tilemap",
                  files.tileMap})) {
            state.SkipWithError("tesselc render failed");
            break;
        }
}
BENCHMARK(RenderSize1024)
    ->Name("Tesselc/RenderSize1024")
    ->ArgName("side")
    ->Arg(BenchLevels::kLargeSide)
    ->Arg(BenchLevels::kHugeSide)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The render's baseline: a fresh process that reads the same level file
// and exits, started and timed as the render is.
void LoadInFreshProcess(benchmark::State& state) {
    const RenderFiles& files = FilesOfSide(int(state.range(0)));
    for (auto _ : state)
        if (!Run({TESSEL_LOAD_PATH, files.level})) {
            state.SkipWithError("the level cannot be read");
            break;
        }
}
BENCHMARK(LoadInFreshProcess)
    ->Name("Baseline/LoadProcess")
    ->ArgName("side")
    ->Arg(BenchLevels::kLargeSide)
    ->Arg(BenchLevels::kHugeSide)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Tiled's rasterizer on the same 4096 x 4096 map, from its start to the
// picture on disk. A run takes minutes where tesselc takes milliseconds, so
// one run is the sample (scripts/bench runs it in its first round only).
void TmxRasterizerSize1024(benchmark::State& state) {
    if (!OnPath("tmxrasterizer")) {
        state.SkipWithError("tmxrasterizer is not installed (Debian package tiled)");
        return;
    }
    const RenderFiles& files = FilesOfSide(BenchLevels::kLargeSide);
    const std::string out = (BenchLevels::Folder() / "tmx.png").string();
    for (auto _ : state)
        if (!Run({"tmxrasterizer", "--size", "1024", files.tmx, out},
                 {"QT_QPA_PLATFORM=offscreen"})) {
            state.SkipWithError("tmxrasterizer failed");
            break;
        }
}
BENCHMARK(TmxRasterizerSize1024)
    ->Name("Peer/TmxRasterizerSize1024")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
