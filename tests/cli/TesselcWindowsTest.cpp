// The Windows build of tesselc (TESSELC_UNDER_TEST=tesselc.exe under Wine):
// the examples come out as the Linux build writes them, text files in CR LF;
// the hostile cases of the POSIX tests in their Windows form. Skipped for
// the Linux build.
#include "CliSupport.h"
#include "level/LevelFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

using CliSupport::ReadText;
using CliSupport::RunResult;
using CliSupport::RunTesselc;

namespace fs = std::filesystem;

namespace {

// Runs the Windows build on copies of the example levels and checks status, messages, output and
// files, in one test against a run of the Linux build and in the others against fixed
// expectations. SetUp skips the test unless the Windows build is chosen, then has Stock fill the
// folder. Run starts the build that the environment names, while RunLinux takes TESSELC_UNDER_TEST
// and TESSELC_EMULATOR out of the environment for one call and sets them again. The environment is
// thus shared state: Run and RunLinux have to take turns, not overlap.
class TesselcWindows : public testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp at once, so Stock is not reached and the test body does
        // not run.
        if (!CliSupport::TestingWindowsBuild())
            GTEST_SKIP() << "for the Windows build (TESSELC_UNDER_TEST=.../tesselc.exe)";
        Stock(folder);
    }

    // The examples, and an edit of first-steps.gvl that differs from
    // unfinished.gvl in the title and in cells, for merges with conflicts.
    static void Stock(const TempFolder& at) {
        // The commands work on copies, so what they write beside a level does not land in the
        // source tree.
        for (const char* name : {"first-steps.gvl", "first-steps.json", "unfinished.gvl",
                                 "unfinished.json"})
            fs::copy_file(fs::path(TESSEL_SOURCE_DIR) / "examples" / name, at / name,
                          fs::copy_options::skip_existing);
        // The edit is made in the test's own process and not by the build under test, so both
        // builds are given an edited.gvl from the same code.
        LevelFile::ReadResult edited = LevelFile::Read((at / "first-steps.gvl").string());
        // A fatal assertion needs a function that returns void, and leaves only that function:
        // RunLinux would go on after it, whereas a failure during SetUp keeps the test body from
        // running.
        ASSERT_TRUE(edited) << edited.failure;
        edited->title = "Edited Steps";
        edited->background[3][4] = 9;
        edited->background[20][7] = 33;
        edited->scripts[1] = "#\ntext 2\n";
        ASSERT_TRUE(LevelFile::Write(*edited, (at / "edited.gvl").string()));
    }

    RunResult Run(const std::vector<std::string>& arguments) {
        return RunTesselc(folder.path, arguments);
    }

    // What the Linux build gives for the same command, in a folder of its own.
    RunResult RunLinux(const std::vector<std::string>& arguments, const TempFolder& at) {
        // Stocked like the fixture's folder, so that the two runs start from the same files. Other
        // folders a command needs, such as out, are the caller's to make.
        Stock(at);
        // TESSELC_UNDER_TEST has to be set here, since a string cannot be made from a null
        // pointer; the emulator may be missing and is checked for. Both are copied because
        // unsetenv may invalidate what getenv returned.
        const std::string chosen = std::getenv("TESSELC_UNDER_TEST");
        const std::string emulator =
            std::getenv("TESSELC_EMULATOR") != nullptr ? std::getenv("TESSELC_EMULATOR") : "";
        ::unsetenv("TESSELC_UNDER_TEST");
        ::unsetenv("TESSELC_EMULATOR");
        // The result is held until the variables are back, so that the next Run starts the Windows
        // build again.
        RunResult result = RunTesselc(at.path, arguments);
        ::setenv("TESSELC_UNDER_TEST", chosen.c_str(), 1);
        ::setenv("TESSELC_EMULATOR", emulator.c_str(), 1);
        return result;
    }

    TempFolder folder;
};

} // namespace

// Every command on the examples (and an edit of one, for merges): the same status, messages and output as the
// Linux build, and the same files, valid.log and the exports in CR LF.
TEST_F(TesselcWindows, TheExamplesComeOutAsOnLinux) {
    // The paths in written hold for both folders. Exporting unfinished.gvl lists no source, and
    // with -d only first-steps.cpp is listed for the two levels. The text flag is read only in the
    // loop over written, so it has no effect where that list is empty.
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> written; // files the command writes
        bool text;                        // written as text (CR LF)
    } cases[] = {
        {{"validate", "first-steps.gvl"}, {"valid.log"}, true},
        {{"validate", "unfinished.gvl"}, {"valid.log"}, true},
        {{"validate", "--log", "both.log", "first-steps.gvl", "unfinished.json"}, {"both.log"}, true},
        {{"export", "first-steps.gvl"}, {"first-steps.cpp"}, true},
        {{"export", "first-steps.json", "-o", "from json.cpp"}, {"from json.cpp"}, true},
        {{"export", "unfinished.gvl"}, {}, true},
        {{"export", "unfinished.gvl", "--log", "export.log"}, {"export.log"}, true},
        {{"export", "-d", "out", "first-steps.gvl", "unfinished.gvl"}, {"out/first-steps.cpp"},
         true},
        {{"convert", "first-steps.gvl", "converted.json"}, {"converted.json"}, false},
        {{"convert", "unfinished.json", "converted.gvl"}, {"converted.gvl"}, false},
        {{"convert", "first-steps.gvl", "-"}, {}, false},
        {{"info", "first-steps.gvl"}, {}, false},
        {{"info", "--json", "unfinished.gvl"}, {}, false},
        {{"diff", "first-steps.gvl", "first-steps.json"}, {}, false},
        {{"diff", "first-steps.gvl", "unfinished.gvl"}, {}, false},
        {{"export", "first-steps.gvl", "-o", "-"}, {}, false},
        {{"merge", "unfinished.gvl", "first-steps.gvl", "unfinished.json", "-o", "merged.gvl"},
         {"merged.gvl"},
         false},
        {{"merge", "first-steps.gvl", "unfinished.gvl", "edited.gvl", "-o", "merged.json",
          "--conflicts", "conflicts.json"},
         {"merged.json", "conflicts.json"},
         false},
        {{"merge", "first-steps.gvl", "edited.gvl", "unfinished.json", "-o", "-"}, {}, false},
        {{"validate", "--log", "-", "unfinished.gvl"}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        // The Linux folder is new for each case, while the Windows one is used again and gathers
        // the files of the cases before.
        TempFolder onLinux;
        // export -d needs a folder that exists, so both sides get one before either build runs.
        fs::create_directory(folder / "out");
        fs::create_directory(onLinux / "out");
        const RunResult windows = Run(c.arguments);
        const RunResult expected = RunLinux(c.arguments, onLinux);
        EXPECT_EQ(windows.status, expected.status);
        EXPECT_EQ(windows.out, expected.out);
        EXPECT_EQ(windows.err, expected.err);
        for (const std::string& name : c.written) {
            SCOPED_TRACE(name);
            // Without the Linux file there is nothing to compare with. The assertion ends the
            // whole test, not only this case.
            ASSERT_TRUE(fs::exists(onLinux / name));
            if (c.text) {
                // This holds only if ReadText turns CR LF into LF. The raw search below then shows
                // that CR LF was there, which this comparison cannot tell. Comparing inside
                // EXPECT_TRUE keeps a mismatch from printing both files in full.
                EXPECT_TRUE(ReadText(folder / name) == ReadAll((onLinux / name).string()));
                EXPECT_NE(ReadAll((folder / name).string()).find("\r\n"), std::string::npos);
            } else {
                // Levels and JSON are compared byte for byte, so a single added CR fails the case.
                EXPECT_TRUE(ReadAll((folder / name).string()) == ReadAll((onLinux / name).string()));
            }
        }
        std::error_code ec;
        // The first two cases both write valid.log, and the second must not pass on the file of
        // the first. The other outputs have names of their own and can stay. The error code keeps
        // a failed removal from throwing.
        fs::remove_all(folder / "out", ec);
        fs::remove(folder / "valid.log", ec);
    }
}

// A device name is written as the device, never replaced by a file or made
// one; a read-only file is not overwritten.
TEST_F(TesselcWindows, DeviceNamesAndReadOnlyFilesAreNotReplaced) {
    // Windows takes device names in either case and traditionally with an extension too, so
    // nul.cpp means the null device as well. NUL has no extension to show a format, hence --to
    // json.
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"export", "first-steps.gvl", "-o", "NUL"},
                                               {"export", "first-steps.gvl", "-o", "nul.cpp"},
                                               {"validate", "--log", "NUL", "first-steps.gvl"},
                                               {"convert", "first-steps.gvl", "NUL", "--to", "json"}}) {
        const RunResult r = Run(arguments);
        EXPECT_EQ(r.status, 0) << testing::PrintToString(arguments) << r.err;
    }
    // As a level to read, the device is refused, though writing to it succeeds.
    const RunResult level = Run({"info", "NUL"});
    EXPECT_EQ(level.status, 2);
    EXPECT_EQ(level.err,
              "tesselc: NUL: There was an error loading the level! (is not a regular file)\n");
    // Whether these ports can be opened depends on the machine, so the results are dropped. What
    // counts is the listing at the end, where no file may have such a name.
    for (const char* device : {"COM1", "LPT1", "AUX"})
        (void)Run({"export", "first-steps.gvl", "-o", device});

    WriteAll((folder / "kept.cpp").string(), "read-only");
    fs::permissions(folder / "kept.cpp", fs::perms::owner_read | fs::perms::group_read);
    const RunResult readOnly = Run({"export", "first-steps.gvl", "-o", "kept.cpp"});
    EXPECT_EQ(readOnly.status, 2);
    EXPECT_EQ(readOnly.err, "tesselc: kept.cpp: There was an error exporting the level. (Permission "
                            "denied)\n");
    EXPECT_EQ(ReadAll((folder / "kept.cpp").string()), "read-only");
    fs::permissions(folder / "kept.cpp", fs::perms::owner_all);

    // The test itself is a POSIX process, to which a file called NUL or COM1 would be an ordinary
    // entry. Folder iteration has no fixed order, hence the sort. Apart from kept.cpp, the names
    // expected are those Stock put there.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"edited.gvl", "first-steps.gvl", "first-steps.json",
                                               "kept.cpp", "unfinished.gvl", "unfinished.json"}));
}

// export -d of several levels: each is written, different files having
// different identities; an output that is one of the levels, by its own name
// or through a hard link, is refused and nothing is written.
TEST_F(TesselcWindows, ExportToAFolderTellsFilesApart) {
    // All four levels hold the same bytes, so a check by content would take them for one file.
    for (const char* name : {"a.gvl", "b.gvl", "c.gvl"})
        fs::copy_file(folder / "first-steps.gvl", folder / name);
    fs::create_directory(folder / "out");
    // One level at a time, then three at once for four levels, so that the last has to wait for a
    // free place.
    for (const std::string jobs : {"1", "3"}) {
        const RunResult r =
            Run({"export", "-j", jobs, "-d", "out", "a.gvl", "b.gvl", "c.gvl", "first-steps.gvl"});
        EXPECT_EQ(r.status, 0) << r.err;
        for (const char* name : {"a.cpp", "b.cpp", "c.cpp", "first-steps.cpp"})
            EXPECT_TRUE(fs::exists(folder / "out" / name)) << name;
        // The folder is emptied so that the second round cannot pass on the first round's sources.
        fs::remove_all(folder / "out");
        fs::create_directory(folder / "out");
    }

    const std::string level = ReadAll((folder / "b.gvl").string());
    // This is a level in spite of its extension. Exported to its own folder, lvl.cpp would get
    // lvl.cpp as its source and so overwrite itself.
    WriteAll((folder / "lvl.cpp").string(), level);
    // The paths out/b.cpp and b.gvl have nothing in common that shows they are one file; only the
    // identity the system gives the file does.
    fs::create_hard_link(folder / "b.gvl", folder / "out" / "b.cpp");
    // The output is named with the backslash the Windows build joins paths with, the level as it
    // was typed.
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"export", "-d", ".", "a.gvl", "lvl.cpp"},
         ".\\lvl.cpp: is the same file as the level lvl.cpp"},
        {{"export", "-d", "out", "a.gvl", "b.gvl", "c.gvl"},
         "out\\b.cpp: is the same file as the level b.gvl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const RunResult r = Run(c.arguments);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "tesselc: " + c.message + "; nothing was written\n");
        EXPECT_EQ(ReadAll((folder / "lvl.cpp").string()), level);
        EXPECT_EQ(ReadAll((folder / "b.gvl").string()), level);
        // a.gvl comes first in both lists and has nothing wrong with it. A build that checked each
        // level only when its turn came would have left a.cpp behind, in one folder or the other.
        EXPECT_FALSE(fs::exists(folder / "a.cpp"));
        EXPECT_FALSE(fs::exists(folder / "out" / "a.cpp"));
    }
}

// File names outside ASCII and beyond MAX_PATH, given on the command line.
TEST_F(TesselcWindows, UnicodeAndLongNamesWork) {
    // The name is given as UTF-8 bytes, whatever the encoding of the source. A hex escape runs on
    // through any hex digits after it; here a t, a space or a dot ends it, where a letter from a
    // to f would be swallowed.
    const std::string name = "\xC3\xA9tape \xE6\x97\xA5\xE6\x9C\xAC.gvl";
    // Fatal, because info and export below read the file made here.
    ASSERT_EQ(Run({"convert", "first-steps.json", name}).status, 0);
    EXPECT_TRUE(fs::exists(folder / name));
    const RunResult info = Run({"info", name});
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(Run({"export", name}).status, 0);
    EXPECT_TRUE(fs::exists(folder / "\xC3\xA9tape \xE6\x97\xA5\xE6\x9C\xAC.cpp"));

    // The same path is built twice: with slashes for the command line, and in full for the test's
    // own file calls.
    fs::path deep = folder.path;
    std::string relative;
    // Each round adds 39 characters, so the loop ends after eight, at 312. That is past the 260 of
    // MAX_PATH even without the folder in front, while each single name stays short enough for the
    // file system.
    while (relative.size() < 300) {
        relative += "a-folder-name-of-forty-letters-to-fill/";
        deep /= "a-folder-name-of-forty-letters-to-fill";
    }
    fs::create_directories(deep);
    const RunResult longName = Run({"convert", "first-steps.gvl", relative + "level.json"});
    EXPECT_EQ(longName.status, 0) << longName.err;
    // The same conversion sent to standard output gives the expected bytes, so no JSON has to be
    // spelled out here.
    EXPECT_EQ(ReadAll((deep / "level.json").string()),
              Run({"convert", "first-steps.gvl", "-"}).out);
}

// render is not in the Windows build: --help says so, and it answers with
// status 2.
TEST_F(TesselcWindows, RenderIsLeftOutAndSaysSo) {
    const RunResult help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    // Two separate searches leave the layout of the help text free.
    EXPECT_NE(help.out.find("render"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("not in the Windows build"), std::string::npos) << help.out;
    // The command line is complete, with a level, a target and a zoom, so that the refusal is
    // about the command and not about a missing argument.
    const RunResult render = Run({"render", "first-steps.gvl", "-o", "map.png", "--zoom", "2"});
    EXPECT_EQ(render.status, 2);
    EXPECT_EQ(render.out, "");
    EXPECT_EQ(render.err, "tesselc: render is not part of the Windows build of tesselc; draw the "
                          "picture with the Linux tesselc or the editor\n");
    EXPECT_FALSE(fs::exists(folder / "map.png"));
}
