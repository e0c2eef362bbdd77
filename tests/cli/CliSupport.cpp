/*
 * Runs the command-line program under test as a child process and collects its exit status, signal
 * and output, and also builds sample levels and expected texts. RunTesselc feeds input through a
 * pipe and captures output in files, while RunOnTerminal gives the child a pseudo-terminal and
 * reads from that. Both build the argument list before forking and finish in WaitFor. Two
 * environment variables choose the program and an optional emulator, and that choice also decides
 * how TextOutput and ReadText treat line ends.
 */
#include "CliSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace CliSupport {
namespace {

// An unset variable and an empty one look the same to the callers.
std::string FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// argv for execv: the emulator and its words if there is one, the program,
// then the arguments.
class Argv {
public:
    explicit Argv(const std::vector<std::string>& arguments) {
        std::istringstream emulator(FromEnvironment("TESSELC_EMULATOR"));
        for (std::string word; emulator >> word;)
            copies.push_back(word);
        copies.push_back(TesselcUnderTest());
        copies.insert(copies.end(), arguments.begin(), arguments.end());
        // Pointers are taken only once copies is complete, since a growing vector moves its
        // strings and would leave earlier pointers dangling. exec needs the null pointer at the
        // end.
        for (auto& argument : copies)
            pointers.push_back(argument.data());
        pointers.push_back(nullptr);
    }
    char* const* get() { return pointers.data(); }

private:
    std::vector<std::string> copies;
    std::vector<char*> pointers;
};

void WaitFor(pid_t child, RunResult& result) {
    int waitStatus = 0;
    // A failed fork gives -1, which waitpid would take as "any child". Returning here leaves
    // status at -1 and signal at 0.
    if (child <= 0 || ::waitpid(child, &waitStatus, 0) != child)
        return;
    if (WIFEXITED(waitStatus))
        result.status = WEXITSTATUS(waitStatus);
    else if (WIFSIGNALED(waitStatus))
        result.signal = WTERMSIG(waitStatus);
}

} // namespace

std::string TesselcUnderTest() {
    const std::string chosen = FromEnvironment("TESSELC_UNDER_TEST");
    return chosen.empty() ? std::string(TESSELC_PATH) : chosen;
}

bool TestingWindowsBuild() {
    return TesselcUnderTest().ends_with(".exe");
}

std::string TextOutput(std::string lines) {
    if (!TestingWindowsBuild())
        return lines;
    std::string bytes;
    for (char c : lines) {
        // Expects bare line feeds: "a\n" becomes "a\r\n", and a carriage return already there
        // would be doubled.
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    return bytes;
}

std::string ReadText(const fs::path& file) {
    const std::string bytes = ReadAll(file.string());
    if (!TestingWindowsBuild())
        return bytes;
    std::string lines;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // "a\r\nb\r\n" comes back as "a\nb\n", while "a\nb" is returned whole behind a note naming
        // byte 1. A carriage return with no line feed after it is kept.
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            return "(a line feed without a carriage return at byte " + std::to_string(i) + ") " +
                   bytes;
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        lines += bytes[i];
    }
    return lines;
}

RunResult RunTesselc(const fs::path& currentFolder, const std::vector<std::string>& arguments,
                     const RunOptions& options) {
    TempFolder streams;
    // Output goes to files, not pipes, so a child that writes a lot cannot block while this
    // process is still feeding its input.
    const std::string outPath =
        options.outputTo.empty() ? (streams / "out").string() : options.outputTo;
    const std::string errPath = (streams / "err").string();
    Argv argv(arguments);
    int input[2];
    // Close-on-exec drops the child's own copy of the write end, without which it would never see
    // end of file. The copy that dup2 puts on descriptor 0 does not inherit the flag.
    if (::pipe2(input, O_CLOEXEC) != 0)
        return {};
    // A child that exits without reading its input must not end this one.
    std::signal(SIGPIPE, SIG_IGN);

    const pid_t child = ::fork();
    if (child == 0) {
        // An ignored signal stays ignored across exec, so the default is put back for the program.
        std::signal(SIGPIPE, SIG_DFL);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const rlimit limit{options.addressSpace, options.addressSpace};
        const int in =
            options.inputFrom.empty() ? input[0] : ::open(options.inputFrom.c_str(), O_RDONLY);
        // The files were opened above, before chdir, so relative paths in the options refer to the
        // caller's folder. Any failure ends in _exit(127), which skips the exit handlers and
        // stream buffers copied from the parent.
        if (out < 0 || err < 0 || in < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
            ::dup2(err, 2) < 0 || ::chdir(currentFolder.c_str()) != 0 ||
            (options.addressSpace != 0 && ::setrlimit(RLIMIT_AS, &limit) != 0))
            ::_exit(127);
        ::execvp(argv.get()[0], argv.get());
        ::_exit(127);
    }
    ::close(input[0]);
    // Repeated input goes in blocks of many copies, until the pipe breaks.
    std::string feed = options.input;
    // Doubling makes few, large writes: the 2 bytes "y\n" reach 65536 after 15 rounds.
    while (options.repeatInput && !feed.empty() && feed.size() < 64 * 1024)
        feed += feed;
    for (std::size_t done = 0; child > 0 && done < options.inputFirst.size();) {
        // A pipe may accept only part of the data, so done moves on by what was really written.
        const ssize_t written =
            ::write(input[1], options.inputFirst.data() + done, options.inputFirst.size() - done);
        if (written <= 0)
            break;
        done += std::size_t(written);
    }
    do {
        std::size_t done = 0;
        while (child > 0 && done < feed.size()) {
            const ssize_t written = ::write(input[1], feed.data() + done, feed.size() - done);
            if (written <= 0)
                break;
            done += std::size_t(written);
        }
        // An incomplete block means the reader has gone or the fork failed. For repeated input
        // this is the only way out of the loop; other input makes one pass, and closing the pipe
        // then signals end of file.
        if (done < feed.size())
            break;
    } while (options.repeatInput && !feed.empty());
    ::close(input[1]);
    RunResult result;
    // The output files are read only after the child has ended, when they are complete.
    WaitFor(child, result);
    if (options.outputTo.empty())
        result.out = ReadAll(outPath);
    result.err = ReadAll(errPath);
    return result;
}

RunResult RunOnTerminal(const fs::path& currentFolder, const std::vector<std::string>& arguments,
                        const TerminalOptions& options) {
    TempFolder streams;
    const std::string errPath = (streams / "err").string();
    Argv argv(arguments);
    int terminal = -1;
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0) {
        // forkpty has already put the terminal on descriptors 0, 1 and 2, so choosing 2 here
        // leaves standard error on it.
        const int err =
            options.errorsToo ? 2 : ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err < 0 || ::dup2(err, 2) < 0 || ::chdir(currentFolder.c_str()) != 0 ||
            ::setenv("LC_ALL", options.locale.c_str(), 1) != 0)
            ::_exit(127);
        ::execvp(argv.get()[0], argv.get());
        ::_exit(127);
    }
    RunResult result;
    if (child < 0)
        return result;
    // Read until the child's side closes (EIO once it has exited).
    char block[4096];
    for (ssize_t got; (got = ::read(terminal, block, sizeof block)) != 0;) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        result.out.append(block, std::size_t(got));
    }
    ::close(terminal);
    // Waiting comes after the terminal is drained, because a child blocked on a full terminal
    // buffer would never exit.
    WaitFor(child, result);
    result.err = ReadAll(errPath);
    return result;
}

LevelData ValidLevel() {
    LevelData level;
    level.ApplyNewLevel(NewLevelParameters{});
    level.foreground[1][1] = 1;
    return level;
}

LevelData AwkwardLevel() {
    LevelData level;
    level.AllocateLayers(16, 17);
    for (int x = 0; x < level.width; ++x) {
        for (int y = 0; y < level.height; ++y) {
            // The cell at (1, 2) holds 18 here and 237 in the foreground. The sum 256 wraps to 0,
            // and its counterpart -1 wraps to 255.
            level.background[x][y] = std::uint8_t(x * 16 + y);
            level.foreground[x][y] = std::uint8_t(255 - x * 16 - y);
        }
    }
    std::string everyByte;
    for (int b = 1; b < 256; ++b)
        everyByte += char(b);
    level.title = "\"Quoted\" \x80\x81\x8D\x8F\x90\x9D\x9F\xFF\\";
    // The closing \\n is a backslash and the letter n, not a line break.
    level.description = "line one\r\nline \"two\"\r\n\ttabbed 'single' \\n";
    level.playersAllowed = {1, 0, 255, 7};
    // Odd slots hold all 255 non-zero bytes and even ones are empty, so both extremes alternate.
    for (std::size_t i = 0; i < level.strings.size(); ++i)
        level.strings[i] = i % 2 ? everyByte : std::string();
    level.scripts[0] = "#\r\ntext 1\r\n";
    level.scripts[15] = "stored only \x7F";
    return level;
}

std::string Shell(const std::string& command, bool& ok) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    ok = pipe != nullptr;
    if (!pipe)
        return out;
    char block[4096];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, pipe)) > 0;)
        out.append(block, got);
    // pclose waits for the shell, and only an exit status of 0 counts as success. Output read
    // before a failure is still returned.
    ok = ::pclose(pipe) == 0;
    return out;
}

} // namespace CliSupport
