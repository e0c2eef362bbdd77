#include "bench/BenchLevels.h"
#include "check/Exporter.h"
#include "bench/ValidatePeakMemory.h"
#include "check/ValidationLogFile.h"
#include "check/Validator.h"
#include "level/AtomicFile.h"
#include "level/LevelFile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

constexpr int kSide = 32;
constexpr int kScriptLines = 50;

// A script of exactly kScriptLines lines that translates: a comment, then
// blocks of one condition and three statements.
std::string FiftyLineScript(int slot) {
    std::string text = "; script " + std::to_string(slot) + "\n";
    for (int block = 0; block < 8; ++block) {
        const std::string n = std::to_string((slot + block) % 32);
        text += "flagset " + n + "\n#\nsetflag " + n + "\ntext " + n + "\ndoor toggle " +
                std::to_string(1 + block) + "\n#\n";
    }
    return text + "; end";
}

// A 32 x 32 level that passes the check with an element in every cell:
// player 1 at (0, 0), 32 bots in column 1, items everywhere else.
LevelData FullCheckedLevel() {
    LevelData level;
    level.ApplyNewLevel(NewLevelParameters{});
    for (int x = 0; x < kSide; ++x)
        for (int y = 0; y < kSide; ++y) {
            level.background[x][y] = 0;
            level.foreground[x][y] = std::uint8_t(5 + (x * kSide + y) % 10);
        }
    level.foreground[0][0] = 1;
    for (int y = 0; y < kSide; ++y)
        level.foreground[1][y] = std::uint8_t(16 + y % 16);
    for (int slot = 0; slot < LevelData::kEditableScriptCount; ++slot)
        level.scripts[slot] = FiftyLineScript(slot);
    for (int i = 0; i < LevelData::kStringCount; ++i)
        level.strings[i] = "String number " + std::to_string(i);
    return level;
}

// The check and the export as the Export command runs them, without the
// two file writes (their cost is the disk's, measured by the save rows).
void ValidateExport(benchmark::State& state) {
    const LevelData level = FullCheckedLevel();
    if (!ValidateLevelData(level).passed) {
        state.SkipWithError("the benchmark level does not pass the check");
        return;
    }
    for (auto _ : state) {
        ValidationReport report = ValidateLevelData(level);
        std::optional<std::string> source = ExportSource(level, "bench.cpp");
        if (!report.passed || !source) {
            state.SkipWithError("the export failed");
            break;
        }
        benchmark::DoNotOptimize(source->data());
    }
}
BENCHMARK(ValidateExport)->Name("Check/ValidateExport32")->UseRealTime();

void ReadLevelFile(benchmark::State& state) {
    const std::string path = (BenchLevels::Folder() / "checked.gvl").string();
    if (!LevelFile::Write(FullCheckedLevel(), path)) {
        state.SkipWithError("cannot write the level file");
        return;
    }
    for (auto _ : state) {
        std::optional<LevelData> level = LevelFile::Read(path);
        if (!level) {
            state.SkipWithError("cannot read the level file");
            break;
        }
        benchmark::DoNotOptimize(level->background.data());
    }
}
BENCHMARK(ReadLevelFile)->Name("Baseline/ReadLevelFile32")->UseRealTime();

// The report of a 4096 x 4096 level with every cell invalid: 16 million
// lines, written into the log as the check runs.
void ValidateWithLogFile(benchmark::State& state) {
    const LevelData level = BenchLevels::InvalidLevel(BenchLevels::kLargeSide);
    const std::string path = (BenchLevels::Folder() / "valid.log").string();
    for (auto _ : state) {
        const LoggedValidation outcome = ValidateWithLog(level, path);
        if (outcome.passed || !outcome.logWritten) {
            state.SkipWithError("the log was not written");
            break;
        }
    }
    std::error_code ec;
    state.counters["log_bytes"] = double(std::filesystem::file_size(path, ec));
    std::filesystem::remove(path, ec);
}
BENCHMARK(ValidateWithLogFile)
    ->Name("Check/ValidateInvalid4096")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Baseline: the same report's bytes, made beforehand, through the same
// atomic file (temporary file, flush, rename).
void WriteReportBytes(benchmark::State& state) {
    struct Collect : ValidationSink {
        std::string text;
        void Line(const ValidationLine& line) override {
            text += line.text;
            text += '\n';
        }
    } report;
    ValidateLevel(BenchLevels::InvalidLevel(BenchLevels::kLargeSide), report);
    const std::string path = (BenchLevels::Folder() / "report.log").string();
    for (auto _ : state)
        if (!AtomicFile::WriteWhole(path, report.text)) {
            state.SkipWithError("cannot write the report");
            break;
        }
    std::error_code ec;
    std::filesystem::remove(path, ec);
}
BENCHMARK(WriteReportBytes)
    ->Name("Baseline/WriteReport4096")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Not a timing: the peak memory of the check above, in a fresh child, over
// what the child held with the level loaded, as the counter "mib".
void ValidatePeak(benchmark::State& state) {
    const std::string path = (BenchLevels::Folder() / "peak-valid.log").string();
    double worst = 0;
    for (auto _ : state) {
        const auto growth = ValidatePeakMemory::MeasureGrowth(path);
        if (!growth) {
            state.SkipWithError("the memory probe failed");
            break;
        }
        worst = std::max(worst, double(*growth) / double(1 << 20));
    }
    state.counters["mib"] = worst;
    std::error_code ec;
    std::filesystem::remove(path, ec);
}
BENCHMARK(ValidatePeak)
    ->Name("Memory/ValidatePeak4096")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
