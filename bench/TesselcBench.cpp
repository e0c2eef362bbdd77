#include "bench/BenchLevels.h"
#include "check/Exporter.h"
#include "cli/Console.h"
#include "cli/ExportToFolder.h"
#include "cli/LevelIo.h"
#include "cli/Tesselc.h"
#include "level/LevelFile.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kLevelCount = 1000;

// Small levels as a game's levels folder holds them: 32 x 32, each passing
// the check, with a player start, a few elements and a script. Written once
// per count into the shared folder.
const std::vector<std::string>& SmallLevelFiles(int count = kLevelCount) {
    static std::map<int, std::vector<std::string>> made;
    if (auto known = made.find(count); known != made.end())
        return known->second;
    std::vector<std::string>& files = made[count];
    files = [count] {
        std::vector<std::string> paths;
        const std::filesystem::path folder =
            BenchLevels::Folder() / ("small-levels-" + std::to_string(count));
        std::filesystem::create_directories(folder);
        for (int i = 0; i < count; ++i) {
            LevelData level;
            level.ApplyNewLevel(NewLevelParameters{});
            level.title = "Level " + std::to_string(i);
            level.foreground[1][1] = 1;
            level.foreground[2 + i % 20][5] = std::uint8_t(5 + i % 10);
            level.foreground[3][2 + i % 25] = std::uint8_t(16 + i % 16);
            level.scripts[0] =
                "flagset 1\r\n#\r\nsetflag 2\r\ntext " + std::to_string(i % 32) + "\r\n#\r\n";
            paths.push_back((folder / ("level-" + std::to_string(i) + ".gvl")).string());
            if (std::filesystem::exists(paths.back()))
                continue; // written by an earlier process of this run
            // Plain writes: the inputs need no fsync, and ten thousand of
            // them would take the suite's time.
            const std::string bytes = LevelFile::Serialize(level);
            std::ofstream(paths.back(), std::ios::binary)
                .write(bytes.data(), std::streamsize(bytes.size()));
        }
        return paths;
    }();
    return files;
}

// The processor time this process has used so far, user and system.
double CpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A new, empty folder for the outputs of one run: "name-PID-N". Nothing is
// deleted before a measurement, and the outputs of earlier runs stay until
// the suite's scratch folder goes. On ext4 without a journal a new file's
// inode is never one freed in the last minute while older free ones remain,
// and the allocator tests every free inode of the group in turn to find one:
// emptying a folder of 10,000 outputs just before made each of the next
// 10,000 files pay for a walk over those freed inodes, processor time of the
// kernel that grew with the square of the count and with whatever an earlier
// benchmark had deleted.
std::filesystem::path NewOutputFolder(const std::string& name) {
    static int made = 0;
    const std::filesystem::path folder =
        BenchLevels::Folder() /
        (name + "-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
    std::filesystem::create_directories(folder);
    return folder;
}

// "tesselc export -d" of count levels, in process, on every core, into a new
// empty folder each time (a clean build). The processor time of the
// process during the exports, per export, is kept as "cpu".
void ExportLevels(benchmark::State& state) {
    const int count = int(state.range(0));
    const std::vector<std::string>& files = SmallLevelFiles(count);
    std::vector<std::string> arguments = {"export", "-d", ""};
    arguments.insert(arguments.end(), files.begin(), files.end());
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        arguments[2] = NewOutputFolder("export-" + std::to_string(count)).string();
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        Console console(in, out, err, false);
        state.ResumeTiming();
        const double before = CpuSeconds();
        if (files.size() != std::size_t(count) ||
            Tesselc::Run(arguments, console, Tesselc::CoreCommands()) != 0) {
            state.SkipWithError(("the export failed: " + err.str()).c_str());
            break;
        }
        cpu += CpuSeconds() - before;
    }
    state.counters["cpu"] = state.iterations() > 0 ? cpu / double(state.iterations()) : 0.0;
}
BENCHMARK(ExportLevels)
    ->Name("Tesselc/ExportFolder")
    ->ArgName("levels")
    ->Arg(1000)
    ->Arg(10000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Baseline: the same sources written as an atomic save writes them, each
// to a temporary file, fsync, rename to the target, on as many threads as
// the export uses, into a new empty folder each time.
void WriteSourcesAtomically(benchmark::State& state) {
    const int count = int(state.range(0));
    const std::vector<std::string>& files = SmallLevelFiles(count);
    std::vector<std::string> names, sources;
    for (const std::string& file : files) {
        std::optional<LevelData> level = LevelFile::Read(file);
        names.push_back(SourceNameFor(file));
        std::optional<std::string> source = level ? ExportSource(*level, names.back()) : std::nullopt;
        if (!source) {
            state.SkipWithError("cannot make a level's source");
            return;
        }
        sources.push_back(std::move(*source));
    }
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    for (auto _ : state) {
        state.PauseTiming();
        const std::filesystem::path folder = NewOutputFolder("atomic-" + std::to_string(count));
        state.ResumeTiming();
        std::atomic<std::size_t> next{0};
        std::atomic<bool> failed{false};
        auto work = [&] {
            for (std::size_t i; (i = next++) < sources.size();) {
                const std::string target = (folder / names[i]).string();
                const std::string temporary = target + ".tmp";
                const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                if (fd < 0 ||
                    ::write(fd, sources[i].data(), sources[i].size()) != ssize_t(sources[i].size()) ||
                    ::fsync(fd) != 0 || ::close(fd) != 0 ||
                    ::rename(temporary.c_str(), target.c_str()) != 0)
                    failed = true;
            }
        };
        std::vector<std::thread> pool;
        for (unsigned t = 1; t < threads; ++t)
            pool.emplace_back(work);
        work();
        for (std::thread& thread : pool)
            thread.join();
        if (failed) {
            state.SkipWithError("cannot write a source");
            break;
        }
    }
}
BENCHMARK(WriteSourcesAtomically)
    ->Name("Baseline/WriteSourcesAtomically")
    ->ArgName("levels")
    ->Arg(1000)
    ->Arg(10000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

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

// A 4096 x 4096 level of every tile and of items and numbers, with one
// player start and three bots in its last columns, so that the search for
// starts must look at every cell. Written once into the shared folder.
const std::string& InfoLevelFile() {
    static const std::string path = [] {
        const std::string file = (BenchLevels::Folder() / "info-4096.gvl").string();
        if (std::filesystem::exists(file))
            return file;
        LevelData level = BenchLevels::FullLevel(BenchLevels::kLargeSide, BenchLevels::kLargeSide, 7);
        for (int x = 0; x < level.width; ++x)
            for (int y = 0; y < level.height; ++y) {
                std::uint8_t& f = level.foreground[x][y];
                if ((f >= 1 && f <= 4) || (f >= 16 && f <= 31))
                    f = std::uint8_t(5 + f % 10);
            }
        const int last = level.width - 1;
        level.background[last][10] = level.background[last - 1][20] = 0;
        level.background[last - 2][30] = level.background[last - 3][40] = 0;
        level.foreground[last][10] = 1;
        level.foreground[last - 1][20] = 16;
        level.foreground[last - 2][30] = 21;
        level.foreground[last - 3][40] = 31;
        const std::string bytes = LevelFile::Serialize(level);
        std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return file;
    }();
    return path;
}

// "tesselc info" of that level, in process.
void InfoOfLargeLevel(benchmark::State& state) {
    const std::vector<std::string> arguments = {"info", InfoLevelFile()};
    for (auto _ : state) {
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        Console console(in, out, err, false);
        if (Tesselc::Run(arguments, console, Tesselc::CoreCommands()) != 0 ||
            out.str().find("Bot starts: 3") == std::string::npos) {
            state.SkipWithError(("info failed: " + err.str() + out.str()).c_str());
            break;
        }
    }
}
BENCHMARK(InfoOfLargeLevel)->Name("Tesselc/Info4096")->UseRealTime()->Unit(benchmark::kMillisecond);

// Baseline: the load that info starts with.
void LoadLargeLevel(benchmark::State& state) {
    const std::string& file = InfoLevelFile();
    for (auto _ : state) {
        LevelIo::LoadResult loaded = LevelIo::Load(file, LevelIo::Format::LevelFile);
        if (!loaded.level) {
            state.SkipWithError("cannot load the level");
            break;
        }
        benchmark::DoNotOptimize(loaded.level->background.data());
    }
}
BENCHMARK(LoadLargeLevel)->Name("Baseline/LoadForInfo4096")->UseRealTime()->Unit(benchmark::kMillisecond);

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
