#include "bench/BenchLevels.h"
#include "level/LevelFile.h"
#include "level/PageBlock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool WriteAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written <= 0)
            return false;
        bytes += written;
        size -= std::size_t(written);
    }
    return true;
}

// Baseline of the load: the whole file in aligned 512 KiB reads into one
// page-aligned buffer allocated and touched beforehand, so the figure is the
// pure copy out of the page cache.
bool ReadIntoBuffer(const std::string& path, PageBlock& buffer) {
    constexpr std::size_t kChunk = 512 * 1024;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    bool ok = ::fstat(fd, &info) == 0 && std::size_t(info.st_size) <= buffer.size();
    std::uint8_t* cursor = buffer.data();
    std::size_t left = ok ? std::size_t(info.st_size) : 0;
    while (ok && left > 0) {
        const ssize_t got = ::read(fd, cursor, std::min(left, kChunk));
        ok = got > 0;
        cursor += got;
        left -= std::size_t(got);
    }
    ::close(fd);
    return ok;
}

// Baseline of the save: the same bytes the way a careful writer stores a
// file: a temporary file beside the target, fsync, close, rename, and an
// fsync of the folder so that the rename lasts.
bool WriteAtomically(const std::string& path, const std::string& bytes) {
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    const int folder = ::open(BenchLevels::Folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
    return true;
}

void ReadWholeFile(benchmark::State& state) {
    const std::string& path = BenchLevels::LevelFileOfSide(int(state.range(0)));
    PageBlock buffer(std::filesystem::file_size(path));
    std::memset(buffer.data(), 1, buffer.size());
    for (auto _ : state) {
        if (!ReadIntoBuffer(path, buffer)) {
            state.SkipWithError("cannot read the level file");
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(ReadWholeFile)
    ->Name("Baseline/ReadFileAligned")
    ->ArgName("side")
    ->Arg(BenchLevels::kLargeSide)
    ->Arg(BenchLevels::kHugeSide)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// For reference, not a goal: the same reads into a buffer allocated for
// each read and not touched before, the floor of any load into fresh memory
// on the machine at hand.
void ReadIntoFreshBuffer(benchmark::State& state) {
    const std::string& path = BenchLevels::LevelFileOfSide(int(state.range(0)));
    const std::size_t size = std::filesystem::file_size(path);
    for (auto _ : state) {
        PageBlock buffer(size);
        if (!ReadIntoBuffer(path, buffer)) {
            state.SkipWithError("cannot read the level file");
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(ReadIntoFreshBuffer)
    ->Name("Reference/ReadFileFresh")
    ->ArgName("side")
    ->Arg(BenchLevels::kLargeSide)
    ->Arg(BenchLevels::kHugeSide)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Baseline of the loads into fresh memory: the same reads into two blocks
// allocated for each read exactly as the loader allocates its two layers,
// and faulted in the same way, so that both sides pay the same for fresh
// memory, whatever the machine's memory went through before.
void ReadIntoFreshLayers(benchmark::State& state) {
    const int side = int(state.range(0));
    const std::string& path = BenchLevels::LevelFileOfSide(side);
    const std::size_t layer = std::size_t(side) * std::size_t(side);
    const std::size_t size = std::filesystem::file_size(path);
    constexpr std::size_t kChunk = 512 * 1024;
    for (auto _ : state) {
        PageBlock background(layer);
        PageBlock foreground(std::max(layer, size - std::min(size, layer)));
        PageBlock::FaultInTogether({&background, &foreground});
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        bool ok = fd >= 0;
        for (std::size_t at = 0; ok && at < size;) {
            std::uint8_t* into = at < layer ? background.data() + at : foreground.data() + (at - layer);
            const std::size_t room = at < layer ? layer - at : foreground.size() - (at - layer);
            const ssize_t got = ::read(fd, into, std::min({kChunk, room, size - at}));
            ok = got > 0;
            at += std::size_t(std::max<ssize_t>(got, 0));
        }
        if (fd >= 0)
            ::close(fd);
        if (!ok) {
            state.SkipWithError("cannot read the level file");
            break;
        }
        benchmark::DoNotOptimize(foreground.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(ReadIntoFreshLayers)
    ->Name("Baseline/ReadFileFreshLayers")
    ->ArgName("side")
    ->Arg(BenchLevels::kLargeSide)
    ->Arg(BenchLevels::kHugeSide)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Every load allocates its layers anew, and they go back to the system when
// the level is dropped, so each iteration is a first load into fresh memory.
void LoadLevel(benchmark::State& state) {
    const std::string& path = BenchLevels::LevelFileOfSide(int(state.range(0)));
    for (auto _ : state) {
        std::optional<LevelData> level = LevelFile::Read(path);
        if (!level) {
            state.SkipWithError("cannot load the level file");
            break;
        }
        benchmark::DoNotOptimize(level->background.data());
    }
}
BENCHMARK(LoadLevel)
    ->Name("LevelFile/LoadFresh")
    ->ArgName("side")
    ->Arg(BenchLevels::kLargeSide)
    ->Arg(BenchLevels::kHugeSide)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void WriteWholeFile(benchmark::State& state) {
    const std::string bytes = BenchLevels::ReadWhole(BenchLevels::LevelFileOfSide(BenchLevels::kLargeSide));
    const std::string path = (BenchLevels::Folder() / "baseline-save.gvl").string();
    for (auto _ : state)
        if (!WriteAtomically(path, bytes)) {
            state.SkipWithError("cannot write the file");
            break;
        }
}
BENCHMARK(WriteWholeFile)
    ->Name("Baseline/WriteFile4096")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void SaveLevel(benchmark::State& state) {
    const LevelData level =
        BenchLevels::FullLevel(BenchLevels::kLargeSide, BenchLevels::kLargeSide);
    const std::string path = (BenchLevels::Folder() / "save.gvl").string();
    for (auto _ : state)
        if (!LevelFile::Write(level, path)) {
            state.SkipWithError("cannot save the level");
            break;
        }
}
BENCHMARK(SaveLevel)->Name("LevelFile/Save4096")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
