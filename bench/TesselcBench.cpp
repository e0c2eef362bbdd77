#include "bench/BenchLevels.h"
#include "cli/Console.h"
#include "cli/Tesselc.h"
#include "level/LevelFile.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kLevelCount = 1000;

// A thousand small levels as a game's levels folder holds them: 32 x 32,
// each passing the check, with a player start, a few elements and a script.
const std::vector<std::string>& SmallLevelFiles() {
    static const std::vector<std::string> files = [] {
        std::vector<std::string> paths;
        const std::filesystem::path folder = BenchLevels::Folder() / "small-levels";
        std::filesystem::create_directories(folder);
        for (int i = 0; i < kLevelCount; ++i) {
            LevelData level;
            level.ApplyNewLevel(NewLevelParameters{});
            level.title = "Level " + std::to_string(i);
            level.foreground[1][1] = 1;
            level.foreground[2 + i % 20][5] = std::uint8_t(5 + i % 10);
            level.foreground[3][2 + i % 25] = std::uint8_t(16 + i % 16);
            level.scripts[0] =
                "flagset 1\r\n#\r\nsetflag 2\r\ntext " + std::to_string(i % 32) + "\r\n#\r\n";
            paths.push_back((folder / ("level-" + std::to_string(i) + ".gvl")).string());
            if (!LevelFile::Write(level, paths.back()))
                paths.clear();
        }
        return paths;
    }();
    return files;
}

// "tesselc validate -q" of all the levels, in process; options such as
// "-j 1" go before the levels.
void ValidateLevels(benchmark::State& state, std::vector<std::string> arguments) {
    const std::vector<std::string>& files = SmallLevelFiles();
    arguments.insert(arguments.begin(), {"validate", "-q"});
    arguments.insert(arguments.end(), files.begin(), files.end());
    for (auto _ : state) {
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        Console console(in, out, err, false);
        if (files.size() != kLevelCount ||
            Tesselc::Run(arguments, console, Tesselc::CoreCommands()) != 0) {
            state.SkipWithError(("the check failed: " + err.str()).c_str());
            break;
        }
    }
}
// As a build runs it: on every core.
BENCHMARK_CAPTURE(ValidateLevels, cores, std::vector<std::string>{})
    ->Name("Tesselc/Validate1000")
    ->UseRealTime();
BENCHMARK_CAPTURE(ValidateLevels, one, std::vector<std::string>{"-j", "1"})
    ->Name("Tesselc/Validate1000OneJob")
    ->UseRealTime();

// Baseline: reading the same files, one after another, as the editor does.
void ReadLevels(benchmark::State& state) {
    const std::vector<std::string>& files = SmallLevelFiles();
    for (auto _ : state) {
        for (const std::string& file : files) {
            LevelFile::ReadResult level = LevelFile::Read(file);
            if (!level) {
                state.SkipWithError("cannot read a level file");
                return;
            }
            benchmark::DoNotOptimize(level->background.data());
        }
    }
}
BENCHMARK(ReadLevels)->Name("Baseline/ReadLevels1000")->UseRealTime();

} // namespace
