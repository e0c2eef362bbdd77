#include "bench/LoadPeakMemory.h"

#include "level/LevelFile.h"

#include <climits>
#include <cstdio>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace LoadPeakMemory {

namespace {

// A field of /proc/self/status in bytes ("VmHWM:  1234 kB"); 0 when absent.
std::uint64_t StatusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::stoull(line.substr(field.size() + 1)) * 1024;
    return 0;
}

// Sets the peak to the resident size now, so that the start-up of the
// program itself does not hide the load's peak.
void ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

} // namespace

int RunProbe(const std::string& levelFile) {
    ResetPeak();
    // Without a reset the current resident size is the safe floor: the
    // growth can then only come out too large.
    const std::uint64_t before = StatusBytes("VmRSS");
    std::optional<LevelData> level = LevelFile::Read(levelFile);
    const std::uint64_t peak = StatusBytes("VmHWM");
    if (!level || peak == 0 || before == 0)
        return 1;
    const std::uint64_t cells = 2 * std::uint64_t(level->background.cellCount());
    std::printf("%llu %llu\n", static_cast<unsigned long long>(peak > before ? peak - before : 0),
                static_cast<unsigned long long>(cells));
    return 0;
}

std::optional<Measure> MeasureLoad(const std::string& levelFile) {
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return std::nullopt;
    self[length] = '\0';

    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::string option = kProbeOption;
    std::string file = levelFile;
    std::vector<char*> arguments{self, option.data(), file.data(), nullptr};
    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, self, &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);

    std::string output;
    char chunk[256];
    ssize_t got;
    while (spawned == 0 && (got = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0)
        output.append(chunk, std::size_t(got));
    ::close(pipeEnds[0]);
    if (spawned != 0)
        return std::nullopt;
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;

    unsigned long long growth = 0;
    unsigned long long cells = 0;
    if (std::sscanf(output.c_str(), "%llu %llu", &growth, &cells) != 2 || cells == 0)
        return std::nullopt;
    return Measure{growth, cells};
}

} // namespace LoadPeakMemory
