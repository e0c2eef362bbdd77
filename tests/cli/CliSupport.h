#pragma once

#include "../core/support/TempFolder.h"
#include "level/LevelData.h"

#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace CliSupport {

using ::TempFolder;

struct RunResult {
    int status = -1; // the exit status, or -1 when the process did not exit
    int signal = 0;  // the signal that ended it, if one did
    std::string out;
    std::string err;
};

struct RunOptions {
    std::string input;        // fed to standard input through a pipe
    bool repeatInput = false; // input fed again and again until tesselc stops reading
    std::string inputFirst;   // fed once before input
    std::string inputFrom;    // a file standard input is opened on instead
    std::string outputTo;     // a file standard output is opened on instead of captured
    rlim_t addressSpace = 0;  // RLIMIT_AS of the process when not 0
};

// The tesselc the tests run: $TESSELC_UNDER_TEST where it is set (the
// Windows build's tesselc.exe, run by the words of $TESSELC_EMULATOR, say
// "wine"), else the one built beside the tests.
std::string TesselcUnderTest();
// Whether that is the Windows build.
bool TestingWindowsBuild();
// The bytes of a text file (valid.log, an export) holding these lines as
// the tesselc under test writes them: CR LF line ends from the Windows
// build, the lines as they are elsewhere.
std::string TextOutput(std::string lines);

// A text file tesselc wrote (valid.log, an export), with the line ends of
// the Windows build turned back into line feeds: the lines as the Linux
// build writes them. A file of the Windows build with a bare line feed
// comes back marked, so that it never passes for text.
std::string ReadText(const std::filesystem::path& file);

// Runs the built tesselc with the arguments, in the given current folder.
RunResult RunTesselc(const std::filesystem::path& currentFolder,
                     const std::vector<std::string>& arguments,
                     const RunOptions& options = RunOptions());

struct TerminalOptions {
    std::string locale = "C.UTF-8"; // LC_ALL of the process
    bool errorsToo = false;         // standard error on the terminal too, not into err
};

// Runs it with standard output on a pseudo-terminal; out holds what the
// terminal received (line feeds as the terminal turns them into CR LF).
RunResult RunOnTerminal(const std::filesystem::path& currentFolder,
                        const std::vector<std::string>& arguments,
                        const TerminalOptions& options = TerminalOptions());

// The level New creates (32 x 32, "New Level") with a player 1 start at
// (1, 1), so that it passes validation.
LevelData ValidLevel();
// A level whose texts hold every byte but 00, line breaks, quotes and
// backslashes, on a map with every cell value, slot 15 included.
LevelData AwkwardLevel();

// Runs a shell command line; its standard output, and ok whether it
// succeeded ("" and false when it could not start).
std::string Shell(const std::string& command, bool& ok);

} // namespace CliSupport
