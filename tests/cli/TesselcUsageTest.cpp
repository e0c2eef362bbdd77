// Usage mistakes are named for what they are, before anything is written.
#include "CliSupport.h"
#include "level/LevelFile.h"

#include <gtest/gtest.h>

using CliSupport::RunResult;
using CliSupport::RunTesselc;

namespace fs = std::filesystem;

namespace {

// Runs the command-line program with wrong or unusable arguments and compares its exit status and
// whole error output with exact texts. SetUp puts one valid level, good.gvl, in a temporary folder
// before each test, so that what fails is the usage and not the level. Run starts the program
// through RunTesselc with that folder, which is why the arguments and the expected messages can
// use relative names. Mistyped options, unusable folders and targets that cannot be written are
// all expected to end with status 2.
class TesselcUsage : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a level that was not
        // written does not show up as a wrong message.
        ASSERT_TRUE(LevelFile::Write(CliSupport::ValidLevel(), (folder / "good.gvl").string()));
    }
    RunResult Run(const std::vector<std::string>& arguments) {
        return RunTesselc(folder.path, arguments);
    }
    TempFolder folder;
};

// The text has two lines, each ended by a newline: the message after the program's name, then the
// hint for the command. Failures that are no usage mistake, such as a missing folder, come without
// the hint, so those tests spell out their text.
std::string UsageError(const std::string& message, const std::string& command) {
    return "tesselc: " + message + "\nTry 'tesselc " + command + " --help' for more information.\n";
}

} // namespace

// -j gets a message that says what it takes, whatever is wrong with it.
TEST_F(TesselcUsage, JobsSaysWhatItTakes) {
    for (const std::string command : {"validate", "export"}) {
        // 0 and 1025 lie just outside the range, 2x starts with a valid number, and the empty
        // string has no digits at all.
        for (const std::string value : {"abc", "0", "-1", "1025", "2x", ""}) {
            RunResult r = command == "export" ? Run({"export", "-d", ".", "-j", value, "good.gvl"})
                                              : Run({"validate", "-j", value, "good.gvl"});
            EXPECT_EQ(r.status, 2) << command << " -j " << value;
            EXPECT_EQ(r.err, UsageError("--jobs: -j takes the number of levels worked on at once, "
                                        "a whole number from 1 to 1024; '" +
                                            value + "' is not one",
                                        command))
                << command << " -j " << value;
        }
    }
    // 1024 and 1 are the two ends of the range and both are accepted, one as a separate word and
    // one joined to the long option.
    EXPECT_EQ(Run({"validate", "-q", "-j", "1024", "good.gvl"}).status, 0);
    EXPECT_EQ(Run({"validate", "-q", "--jobs=1", "good.gvl"}).status, 0);
}

TEST_F(TesselcUsage, MistakesAreNamedBeforeAnythingIsWritten) {
    // The last case gives no -o: the source's name then comes from the level, good.gvl to
    // good.cpp, and collides with the report all the same.
    const struct {
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        // A mistyped option is named, not the operand it hid.
        {{"export", "-lead.gvl"}, UsageError("unknown option '-lead.gvl'", "export")},
        {{"validate", "--quiet-please", "good.gvl"},
         UsageError("unknown option '--quiet-please'", "validate")},
        // The source and the report cannot be one file, however spelled.
        {{"export", "good.gvl", "-o", "x.cpp", "--log", "x.cpp"},
         UsageError("x.cpp: the report and the source cannot be the same file", "export")},
        {{"export", "good.gvl", "-o", "x.cpp", "--log", "./sub/../x.cpp"},
         UsageError("./sub/../x.cpp: the report and the source cannot be the same file", "export")},
        {{"export", "good.gvl", "--log", "good.cpp"},
         UsageError("good.cpp: the report and the source cannot be the same file", "export")},
    };
    // The system can resolve ./sub/../x.cpp only if sub exists.
    fs::create_directory(folder / "sub");
    for (const auto& c : cases) {
        RunResult r = Run(c.arguments);
        EXPECT_EQ(r.status, 2) << testing::PrintToString(c.arguments);
        EXPECT_EQ(r.err, c.err) << testing::PrintToString(c.arguments);
        // The whole listing is compared, so a stray source, report or temporary file fails the
        // case.
        EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"good.gvl", "sub"}))
            << testing::PrintToString(c.arguments);
    }
}

// A folder the kernel will not follow gets the kernel's reason.
TEST_F(TesselcUsage, AFolderThatCannotBeUsedSaysWhy) {
    // The link names itself, so following it never ends and the system gives up with ELOOP.
    fs::create_symlink("loop", folder / "loop");
    const struct {
        std::string folder;
        std::string err;
    } cases[] = {
        {"loop", "tesselc: loop: The folder cannot be used. (Too many levels of symbolic links)\n"},
        {"good.gvl", "tesselc: good.gvl: The folder cannot be used. (Not a directory)\n"},
        {"good.gvl/x", "tesselc: good.gvl/x: The folder cannot be used. (Not a directory)\n"},
        {"none", "tesselc: none: No such folder.\n"},
    };
    for (const auto& c : cases) {
        RunResult r = Run({"export", "-d", c.folder, "good.gvl"});
        EXPECT_EQ(r.status, 2) << c.folder;
        EXPECT_EQ(r.err, c.err) << c.folder;
    }
}

// A source that cannot be written is named with the system's reason, in a
// folder as for one level.
TEST_F(TesselcUsage, AnExportThatCannotBeWrittenSaysWhy) {
    // A folder takes the source's name. It cannot be opened for writing even by root, whom a
    // read-only file would not stop.
    fs::create_directories(folder / "out/good.cpp");
    // Only the first element names its type, and the loop deduces the list's element type from it;
    // the bare braces after it give none.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"export", "-d", "out", "good.gvl"},
          {"export", "good.gvl", "-o", "out/good.cpp"}}) {
        RunResult r = Run(arguments);
        EXPECT_EQ(r.status, 2) << testing::PrintToString(arguments);
        EXPECT_EQ(r.err, "tesselc: out/good.cpp: There was an error exporting the level. (Is a "
                         "directory)\n")
            << testing::PrintToString(arguments);
    }
}
