/*
 * Runs this same executable again with other arguments and returns what it prints, with the time
 * until its first output. Output is drained through a pipe before the child is waited for, so a
 * child that fills the pipe cannot block for ever.
 */
#include "bench/ChildProcess.h"

#include <chrono>
#include <climits>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

std::optional<ChildResult> RunSelf(const std::vector<std::string>& arguments) {
    char self[PATH_MAX];
    // readlink adds no terminator, so one byte is kept free for it.
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return std::nullopt;
    self[length] = '\0';

    // argv points into these copies, so words must stay unchanged until the spawn.
    std::vector<std::string> words(arguments);
    std::vector<char*> argv{self};
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, self, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);

    ChildResult result;
    bool first = true;
    char chunk[256];
    ssize_t got;
    // read reports the end only once no write end is open, which is why the parent closed its own
    // first.
    while (spawned == 0 && (got = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0) {
        if (first)
            result.secondsToFirstOutput =
                std::chrono::duration<double>(Clock::now() - start).count();
        first = false;
        result.output.append(chunk, std::size_t(got));
    }
    ::close(pipeEnds[0]);
    if (spawned != 0)
        return std::nullopt;
    int status = 0;
    // A signal, a nonzero exit code or a child that printed nothing all count as failure.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        first)
        return std::nullopt;
    return result;
}
