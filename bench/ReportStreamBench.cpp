// The report of a 4096 x 4096 level whose every cell is invalid, through
// the real tesselc program: its 16.8 million error lines on standard error,
// into a file and into a pipe, against dd copying the same bytes there.
#include "bench/BenchLevels.h"
#include "level/LevelFile.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Runs the program with the given standard error and output. With a pipe
// (drainFd its reading end, writeEnd the other), the parent closes its
// writing end and drains the pipe to its end meanwhile. The exit status,
// or -1.
int Run(std::vector<std::string> words, int errorFd, int outputFd, int drainFd = -1,
        int writeEnd = -1) {
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errorFd, STDERR_FILENO);
    if (drainFd >= 0)
        posix_spawn_file_actions_addclose(&actions, drainFd);
    pid_t child = -1;
    const int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (drainFd >= 0) {
        ::close(writeEnd); // the child's alone now
        static std::vector<char> sink(1 << 20);
        while (spawned == 0 && ::read(drainFd, sink.data(), sink.size()) > 0) {
        }
        ::close(drainFd);
    }
    int status = 0;
    if (spawned != 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::string& InvalidLevelFile() {
    static const std::string path = [] {
        const std::string file = (BenchLevels::Folder() / "invalid-4096.gvl").string();
        if (!std::filesystem::exists(file))
            (void)LevelFile::Write(BenchLevels::InvalidLevel(BenchLevels::kLargeSide), file);
        return file;
    }();
    return path;
}

std::vector<std::string> ValidateWords() {
    return {TESSELC_PROGRAM, "validate", "-q", "--log", "/dev/null", InvalidLevelFile()};
}

// The bytes tesselc writes, once per suite run, for dd to copy.
const std::string& ReportBytesFile() {
    static const std::string path = [] {
        const std::string file = (BenchLevels::Folder() / "invalid-4096.err").string();
        if (!std::filesystem::exists(file)) {
            const std::string partial = file + ".part";
            const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
            if (Run(ValidateWords(), fd, null) == 1)
                std::filesystem::rename(partial, file);
            ::close(fd);
            ::close(null);
        }
        return file;
    }();
    return path;
}

enum class Into { File, Pipe };

// tesselc writes the report's error lines on standard error, dd its copy
// of them on standard output.
void Stream(benchmark::State& state, bool tesselc, Into into) {
    const std::string& reference = ReportBytesFile();
    if (!std::filesystem::exists(reference)) {
        state.SkipWithError("tesselc did not write the report");
        return;
    }
    const std::string target = (BenchLevels::Folder() / "report-copy.txt").string();
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    for (auto _ : state) {
        // Both sides start alike: no old target to truncate and no dirty
        // pages of an earlier benchmark's writes for the system to throttle
        // this one's writes behind.
        state.PauseTiming();
        std::filesystem::remove(target);
        if (const int folder = ::open(BenchLevels::Folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            folder >= 0) {
            ::syncfs(folder);
            ::close(folder);
        }
        state.ResumeTiming();
        std::vector<std::string> words =
            tesselc ? ValidateWords()
                    : std::vector<std::string>{"dd", "if=" + reference, "bs=64k", "status=none"};
        int status = -1;
        if (into == Into::File) {
            const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            status = tesselc ? Run(words, fd, null) : Run(words, null, fd);
            ::close(fd);
        } else {
            int ends[2];
            if (::pipe2(ends, O_CLOEXEC) != 0)
                break;
            status = tesselc ? Run(words, ends[1], null, ends[0], ends[1])
                             : Run(words, null, ends[1], ends[0], ends[1]);
        }
        if (status != (tesselc ? 1 : 0)) {
            state.SkipWithError("the program failed");
            break;
        }
    }
    ::close(null);
    std::filesystem::remove(target);
}

void TesselcIntoFile(benchmark::State& state) { Stream(state, true, Into::File); }
void TesselcIntoPipe(benchmark::State& state) { Stream(state, true, Into::Pipe); }
void DdIntoFile(benchmark::State& state) { Stream(state, false, Into::File); }
void DdIntoPipe(benchmark::State& state) { Stream(state, false, Into::Pipe); }

BENCHMARK(TesselcIntoFile)->Name("Tesselc/InvalidReport4096/into:file")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TesselcIntoPipe)->Name("Tesselc/InvalidReport4096/into:pipe")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DdIntoFile)->Name("Baseline/DdReport4096/into:file")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DdIntoPipe)->Name("Baseline/DdReport4096/into:pipe")->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
