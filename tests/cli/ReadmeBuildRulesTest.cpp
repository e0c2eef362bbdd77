// The README's make and CMake rules for a game's build, taken from the README
// itself and run on levels whose names hold dots and spaces: every level is
// exported to a source of its own that declares an object of its own, and
// the objects link into one program.
#include "CliSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const fs::path kSource = TESSEL_SOURCE_DIR;

// The README's code block that follows the first line holding lead: its
// lines of four spaces' indent, without them.
std::string BlockAfter(const std::string& lead) {
    std::istringstream readme(ReadAll((kSource / "README.md").string()));
    std::string line;
    while (std::getline(readme, line) && line.find(lead) == std::string::npos) {
    }
    std::string block;
    bool started = false;
    while (std::getline(readme, line)) {
        if (line.rfind("    ", 0) == 0) {
            started = true;
            block += line.substr(4) + "\n";
        } else if (line.empty()) {
            if (started)
                block += "\n";
        } else if (started) {
            break;
        }
    }
    return block;
}

// Runs a command line in folder with tesselc on the PATH; its output, and
// whether it succeeded.
std::string Shell(const fs::path& folder, const std::string& command, bool& ok) {
    const std::string bin = fs::path(TESSELC_PATH).parent_path().string();
    const std::string line = "cd '" + folder.string() + "' && export PATH='" + bin +
                             "':\"$PATH\" && { " + command + "; } 2>&1";
    return CliSupport::Shell(line, ok);
}

const char* const kLevels[] = {"a.v1", "a.v2", "my level"};

// A program that needs the object of every level.
constexpr const char* kProgram = R"(#include "level_head.h"
extern const level_head a_v1, a_v2, my_level;
int main() { return &a_v1 != &a_v2 && &a_v2 != &my_level ? 0 : 1; }
)";

void PlaceLevels(const fs::path& levels) {
    fs::create_directories(levels);
    for (const char* name : kLevels)
        fs::copy_file(kSource / "examples/first-steps.gvl", levels / (std::string(name) + ".gvl"));
}

} // namespace

TEST(ReadmeBuildRules, MakeExportsEveryLevelUnderItsOwnName) {
    bool ok = false;
    Shell(fs::current_path(), "command -v make && command -v g++", ok);
    if (!ok)
        GTEST_SKIP() << "make or g++ is not installed";
    TempFolder game;
    PlaceLevels(game / "levels");
    fs::create_directories(game / "src");
    fs::copy_file(kSource / "tests/core/fixtures/level_head.h", game / "src/level_head.h");
    const std::string rules = BlockAfter("With make (`make -j`)");
    ASSERT_NE(rules.find("level-sources:"), std::string::npos) << rules;
    WriteAll(game.File("Makefile"), rules);
    WriteAll(game.File("src/main.cpp"), kProgram);

    std::string out = Shell(game.path, "make -j4 level-sources", ok);
    ASSERT_TRUE(ok) << out;
    out = Shell(game.path,
                "g++ -std=c++17 -o game src/main.cpp src/levels/a_v1.cpp src/levels/a_v2.cpp "
                "src/levels/my_level.cpp && ./game",
                ok);
    EXPECT_TRUE(ok) << out;
    // A level that changes is exported again, its name's space and all.
    out = Shell(game.path, "make -q level-sources", ok);
    EXPECT_TRUE(ok) << out;
    fs::last_write_time(game / "levels/my level.gvl",
                        fs::last_write_time(game / "src/levels/my_level.cpp") +
                            std::chrono::seconds(5));
    out = Shell(game.path, "make level-sources", ok);
    EXPECT_TRUE(ok) << out;
    EXPECT_NE(out.find("my level.gvl"), std::string::npos) << out;
    EXPECT_EQ(out.find("a.v1.gvl"), std::string::npos) << out;
}

TEST(ReadmeBuildRules, CMakeExportsEveryLevelUnderItsOwnName) {
    bool ok = false;
    Shell(fs::current_path(), "command -v cmake && command -v g++", ok);
    if (!ok)
        GTEST_SKIP() << "cmake or g++ is not installed";
    TempFolder game;
    PlaceLevels(game / "levels");
    fs::copy_file(kSource / "tests/core/fixtures/level_head.h", game / "level_head.h");
    const std::string rules = BlockAfter("With CMake, one command per level");
    ASSERT_NE(rules.find("add_library(levels"), std::string::npos) << rules;
    WriteAll(game.File("CMakeLists.txt"),
             "cmake_minimum_required(VERSION 3.21)\nproject(game CXX)\n" + rules +
                 "add_executable(game main.cpp)\ntarget_link_libraries(game levels)\n");
    WriteAll(game.File("main.cpp"), kProgram);
    const std::string out =
        Shell(game.path,
              "cmake -S . -B build -G Ninja >/dev/null && cmake --build build -j4 && "
              "./build/game",
              ok);
    EXPECT_TRUE(ok) << out;
}
