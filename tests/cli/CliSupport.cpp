#include "CliSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace CliSupport {

RunResult RunTesselc(const fs::path& currentFolder, const std::vector<std::string>& arguments) {
    TempFolder streams;
    const std::string outPath = (streams / "out").string();
    const std::string errPath = (streams / "err").string();
    std::vector<char*> argv;
    std::string program = TESSELC_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (auto& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
            ::chdir(currentFolder.c_str()) != 0)
            ::_exit(127);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    RunResult result;
    int waitStatus = 0;
    if (child > 0 && ::waitpid(child, &waitStatus, 0) == child && WIFEXITED(waitStatus))
        result.status = WEXITSTATUS(waitStatus);
    result.out = ReadAll(outPath);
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
            level.background[x][y] = std::uint8_t(x * 16 + y);
            level.foreground[x][y] = std::uint8_t(255 - x * 16 - y);
        }
    }
    std::string everyByte;
    for (int b = 1; b < 256; ++b)
        everyByte += char(b);
    level.title = "\"Quoted\" \x80\x81\x8D\x8F\x90\x9D\x9F\xFF\\";
    level.description = "line one\r\nline \"two\"\r\n\ttabbed 'single' \\n";
    level.playersAllowed = {1, 0, 255, 7};
    for (std::size_t i = 0; i < level.strings.size(); ++i)
        level.strings[i] = i % 2 ? everyByte : std::string();
    level.scripts[0] = "#\r\ntext 1\r\n";
    level.scripts[15] = "stored only \x7F";
    return level;
}

} // namespace CliSupport
