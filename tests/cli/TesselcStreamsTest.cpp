// Standard input and output, option spellings, and outputs that would
// overwrite an input.
#include "CliSupport.h"
#include "LevelJson.h"
#include "level/LevelFile.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

using CliSupport::RunOptions;
using CliSupport::RunResult;
using CliSupport::RunTesselc;

namespace fs = std::filesystem;

namespace {

// Feeds tesselc through its standard streams and through unusual spellings of its options, and
// compares status, messages and output exactly. Before each test one valid level is prepared in
// three forms: the bytes of a level file, its JSON document, and the C++ source that an export run
// writes. The tests use the first two as input and all three as expected output, so every
// conversion has a known answer. The later tests turn to failing writes, outputs that are the same
// file as an input, and input that does not end.
class TesselcStreams : public testing::Test {
protected:
    void SetUp() override {
        level = CliSupport::ValidLevel();
        level.title = "Streamed";
        // Gives one script a text with line breaks of two characters, which must come through the
        // conversions unchanged for the exact comparisons to hold.
        level.scripts[2] = "#\r\ntext 4\r\n";
        file = LevelFile::Serialize(level);
        document = LevelJson::Write(level);
        WriteAll(folder / "good.gvl", file);
        WriteAll(folder / "good.json", document);
        // The export needs good.gvl, so it comes after the files are written. If it fails,
        // GoogleTest does not run the test's body.
        ASSERT_EQ(Run({"export", "good.gvl"}).status, 0);
        source = ReadAll(folder / "good.cpp");
        // Leaves only the two inputs in the folder, which the tests that list its entries rely on.
        fs::remove(folder / "good.cpp");
    }

    // Without an input text the program finds standard input at its end straight away, rather than
    // waiting for more.
    RunResult Run(const std::vector<std::string>& arguments, const std::string& input = {}) {
        RunOptions options;
        options.input = input;
        return RunTesselc(folder.path, arguments, options);
    }

    LevelData level;
    std::string file;
    std::string document;
    // The text depends on the name of the output file, so it is the expected result only for an
    // export that would be called good.cpp.
    std::string source;
    TempFolder folder;
};

} // namespace

TEST_F(TesselcStreams, DashIsStandardInputOrOutput) {
    const std::string summary = Run({"info", "good.gvl"}).out;
    ASSERT_NE(summary.find("Title: Streamed"), std::string::npos) << summary;
    // Printed from standard input, the source is named as if written to
    // level.cpp.
    ASSERT_EQ(Run({"export", "good.gvl", "-o", "level.cpp"}).status, 0);
    const std::string sourceFromInput = ReadAll(folder / "level.cpp");
    fs::remove(folder / "level.cpp");

    // For convert the first dash is the input and the second the output. Without --from the input
    // is taken as a level file, and without --to what goes to standard output is JSON. An empty
    // expected output for diff means that the two levels are equal.
    const struct {
        std::vector<std::string> arguments;
        std::string input;
        std::string out;
    } cases[] = {
        {{"export", "good.gvl", "-o", "-"}, "", source},
        {{"export", "-o-", "good.json"}, "", source},
        {{"export", "-", "-o", "-"}, file, sourceFromInput},
        {{"convert", "good.gvl"}, "", document},
        {{"convert", "good.gvl", "-"}, "", document},
        {{"convert", "good.json", "-", "--to", "gvl"}, "", file},
        {{"convert", "-", "-"}, file, document},
        {{"convert", "--from", "json", "-", "--to", "gvl"}, document, file},
        {{"info", "-"}, file, summary},
        {{"info", "--from=json", "-"}, document, summary},
        {{"validate", "--log", "-", "-"}, file, Run({"validate", "--log", "-", "good.gvl"}).out},
        {{"diff", "-", "good.json"}, file, ""},
    };
    for (const auto& c : cases) {
        RunResult r = Run(c.arguments, c.input);
        EXPECT_EQ(r.status, 0) << testing::PrintToString(c.arguments) << r.err;
        EXPECT_EQ(r.out, c.out) << testing::PrintToString(c.arguments);
        EXPECT_EQ(r.err, "");
    }
    // None of the runs above may leave a file behind, neither a log nor one whose name is a dash.
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"good.gvl", "good.json"}));

    // With a named output its extension picks the form: .json here and .gvl in the next run,
    // without --to.
    RunResult toFiles = Run({"convert", "-", "in.json"}, file);
    EXPECT_EQ(toFiles.status, 0) << toFiles.err;
    EXPECT_EQ(ReadAll(folder / "in.json"), document);
    EXPECT_EQ(Run({"convert", "--from", "json", "-", "in.gvl"}, document).status, 0);
    EXPECT_EQ(ReadAll(folder / "in.gvl"), file);
    EXPECT_EQ(Run({"export", "-", "-o", "piped.cpp"}, file).status, 0);
    // The name inside the source comes from the output file, as standard input has none to offer.
    EXPECT_NE(ReadAll(folder / "piped.cpp").find("const level_head piped ="), std::string::npos);

    // Standard input is named in messages as <stdin>.
    LevelData bad = level;
    // Clearing this cell takes away player 1's start, which gives an error in a level that can
    // still be read: status 1, not 2.
    bad.foreground[1][1] = 0;
    RunResult failing = Run({"validate", "-"}, LevelFile::Serialize(bad));
    EXPECT_EQ(failing.status, 1);
    EXPECT_EQ(failing.err, "<stdin>: Player 1 start location must exist for 1-player mode\n"
                           "tesselc: <stdin>: There are errors in the level. See 'valid.log' "
                           "for more information.\n");
    RunResult empty = Run({"info", "-"});
    EXPECT_EQ(empty.status, 2);
    EXPECT_EQ(empty.err, "tesselc: <stdin>: There was an error loading the level! (the file "
                         "ends after 0 bytes; it needs at least 66)\n");
}

TEST_F(TesselcStreams, OptionValuesAreNeverOptions) {
    // A value that looks like an option is still the value.
    RunResult output = Run({"export", "good.gvl", "-o", "--help"});
    EXPECT_EQ(output.status, 0) << output.err;
    EXPECT_EQ(output.out, "");
    // Searching backwards from position 0 can match only at the start, so this checks how the file
    // begins. The second line repeats the output's name.
    EXPECT_EQ(ReadAll(folder / "--help").rfind("//\n// --help\n", 0), 0u);

    RunResult log = Run({"validate", "--log", "--version", "good.gvl"});
    EXPECT_EQ(log.status, 0) << log.err;
    EXPECT_EQ(log.out, "");
    EXPECT_EQ(ReadAll(folder / "--version"), Run({"validate", "--log", "-", "good.gvl"}).out);

    // Attached values, and "--" before operands that start with a dash.
    fs::copy_file(folder / "good.gvl", folder / "-x.gvl");
    const struct {
        std::vector<std::string> arguments;
        std::string written;
    } spellings[] = {
        {{"export", "-oattached.cpp", "good.gvl"}, "attached.cpp"},
        {{"export", "--output=long.cpp", "good.gvl"}, "long.cpp"},
        {{"validate", "--log=equals.log", "good.gvl"}, "equals.log"},
        {{"export", "-o", "dashed.cpp", "--", "-x.gvl"}, "dashed.cpp"},
        {{"convert", "--", "-x.gvl", "-y.json"}, "-y.json"},
    };
    for (const auto& c : spellings) {
        RunResult r = Run(c.arguments);
        EXPECT_EQ(r.status, 0) << testing::PrintToString(c.arguments) << r.err;
        EXPECT_TRUE(fs::exists(folder / c.written)) << c.written;
    }
    // The double dash covers both operands, so the output too may start with a dash, and its
    // extension still selects JSON.
    EXPECT_EQ(ReadAll(folder / "-y.json"), document);
}

TEST_F(TesselcStreams, FailedWriteToStandardOutputIsAnError) {
    // Every write to this device fails as if the disk were full. Not every system has it.
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // Some of these outputs are short enough to fit in a buffer, where the failure shows only once
    // the buffer is flushed. The status has to reflect that as well.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"export", "good.gvl", "-o", "-"},
          {"info", "good.gvl"},
          {"convert", "good.gvl"},
          {"validate", "--log", "-", "good.gvl"},
          {"info", "--json", "good.gvl"},
          {"--help"}}) {
        RunOptions options;
        options.outputTo = "/dev/full";
        RunResult r = RunTesselc(folder.path, arguments, options);
        EXPECT_EQ(r.status, 2) << testing::PrintToString(arguments);
        EXPECT_EQ(r.err, "tesselc: standard output: No space left on device\n")
            << testing::PrintToString(arguments);
    }
}

TEST_F(TesselcStreams, AnOutputThatIsAnInputIsRefused) {
    // A relative link target is taken from the folder the link is in, so the bare name is enough.
    fs::create_symlink("good.gvl", folder / "link.gvl");
    fs::create_hard_link(folder / "good.gvl", folder / "hard.gvl");
    fs::create_directory(folder / "sub");
    WriteAll(folder / "lvl.cpp", file); // a level whose export has its own name
    // Each output is an input under the same name, another spelling, a symbolic link or a hard
    // link. The message names both files as the arguments do: with the log at link.gvl and
    // hard.gvl among the levels, it is hard.gvl that is reported.
    const struct {
        std::vector<std::string> arguments;
        std::string output; // as the message names it
        std::string input;
    } cases[] = {
        {{"export", "good.gvl", "-o", "good.gvl"}, "good.gvl", "good.gvl"},
        {{"export", "good.gvl", "-o", "link.gvl"}, "link.gvl", "good.gvl"},
        {{"export", "good.gvl", "-o", "sub/../hard.gvl"}, "sub/../hard.gvl", "good.gvl"},
        {{"export", "lvl.cpp"}, "lvl.cpp", "lvl.cpp"},
        {{"export", "good.gvl", "--log", "./good.gvl"}, "./good.gvl", "good.gvl"},
        {{"validate", "--log", "good.gvl", "good.gvl"}, "good.gvl", "good.gvl"},
        {{"validate", "--log", "link.gvl", "good.json", "hard.gvl"}, "link.gvl", "hard.gvl"},
        {{"convert", "good.json", "./good.json"}, "./good.json", "good.json"},
        {{"export", "-d", ".", "good.gvl", "lvl.cpp"}, "./lvl.cpp", "lvl.cpp"},
    };
    for (const auto& c : cases) {
        RunResult r = Run(c.arguments);
        EXPECT_EQ(r.status, 2) << testing::PrintToString(c.arguments);
        EXPECT_EQ(r.err, "tesselc: " + c.output + ": is the same file as the level " + c.input +
                             "; nothing was written\n");
        // Reading good.gvl also covers link.gvl and hard.gvl, since all three names lead to the
        // same data.
        EXPECT_EQ(ReadAll(folder / "good.gvl"), file);
        EXPECT_EQ(ReadAll(folder / "lvl.cpp"), file);
        EXPECT_EQ(ReadAll(folder / "good.json"), document);
    }
    // In the last case only the second level's output collides, yet good.cpp is missing here as
    // well: the first level was not exported before the refusal.
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"good.gvl", "good.json", "hard.gvl",
                                                          "link.gvl", "lvl.cpp", "sub"}));

    // validate's own valid.log counts as an output too.
    WriteAll(folder / "valid.log", file);
    // No log is named, so the log would go to valid.log in the current folder, which here is the
    // level being checked.
    RunResult log = Run({"validate", "valid.log"});
    EXPECT_EQ(log.status, 2);
    EXPECT_EQ(ReadAll(folder / "valid.log"), file);
}

// export -d of many levels on several threads: an output that is one of
// the inputs, reached through a symbolic link, a hard link or a folder
// named by two paths, is found wherever it lies among them, and nothing at
// all is written.
TEST_F(TesselcStreams, ExportToAFolderRefusesAnOutputThatIsAnyOfManyInputs) {
    constexpr int kLevels = 300;
    fs::create_directory(folder / "levels");
    std::vector<std::string> inputs;
    for (int i = 0; i < kLevels; ++i) {
        inputs.push_back("levels/l" + std::to_string(i) + ".gvl");
        WriteAll(folder / inputs.back(), file);
    }
    WriteAll(folder / "levels" / "lvl.cpp", file); // a level whose export has its own name
    fs::create_directory(folder / "src");
    // A second path to the levels folder, so that a file in it can be named in two ways that share
    // no text but the last part.
    fs::create_directory_symlink("levels", folder / "alias");
    const auto entries = [&](const char* sub) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder / sub))
            names.push_back(entry.path().filename().string());
        // A directory is listed in no particular order, so the names are sorted to make two
        // listings comparable.
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> levelsBefore = entries("levels");

    // The symbolic link makes a level's output its own input. The hard link makes the output of
    // level 77 the input of level 3, so comparing each output only with the level it comes from
    // would not find it. In the last two cases lvl.cpp is exported under its own name into its own
    // folder, reached by another path.
    const struct {
        const char* how;
        std::string folderOption;
        std::vector<std::string> extra; // inputs after the 300
        std::string output;
        std::string input;
    } cases[] = {
        {"symbolic link", "src", {}, "src/l250.cpp", "levels/l250.gvl"},
        {"hard link", "src", {}, "src/l77.cpp", "levels/l3.gvl"},
        {"folder by two paths", "alias", {"levels/lvl.cpp"}, "alias/lvl.cpp", "levels/lvl.cpp"},
        {"folder by two paths", "levels/../src/../levels", {"levels/lvl.cpp"},
         "levels/../src/../levels/lvl.cpp", "levels/lvl.cpp"},
    };
    // One job and eight have to give the same message, whatever order the threads work in.
    for (const std::string jobs : {"1", "8"})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.how) + ", -j " + jobs);
            // Clears the links of the case before. Removing a link takes away only that name, so
            // the levels behind it stay.
            for (const auto& entry : fs::directory_iterator(folder / "src"))
                fs::remove(entry.path());
            if (std::string(c.how) == "symbolic link")
                fs::create_symlink("../levels/l250.gvl", folder / "src" / "l250.cpp");
            if (std::string(c.how) == "hard link")
                fs::create_hard_link(folder / "levels" / "l3.gvl", folder / "src" / "l77.cpp");
            // Listed after the link is made, as the link itself belongs to what must be unchanged
            // afterwards.
            const std::vector<std::string> srcBefore = entries("src");
            std::vector<std::string> arguments = {"export", "-j", jobs, "-d", c.folderOption};
            arguments.insert(arguments.end(), inputs.begin(), inputs.end());
            arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
            RunResult r = Run(arguments);
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err, "tesselc: " + c.output + ": is the same file as the level " +
                                 c.input + "; nothing was written\n");
            EXPECT_EQ(entries("src"), srcBefore);
            EXPECT_EQ(entries("levels"), levelsBefore);
            // The listings compare names only, so the files that the links and the second paths
            // lead to are read as well.
            EXPECT_EQ(ReadAll(folder / "levels" / "l250.gvl"), file);
            EXPECT_EQ(ReadAll(folder / "levels" / "l3.gvl"), file);
            EXPECT_EQ(ReadAll(folder / "levels" / "lvl.cpp"), file);
        }

    // Without such an output every level is exported.
    for (const auto& entry : fs::directory_iterator(folder / "src"))
        fs::remove(entry.path());
    std::vector<std::string> arguments = {"export", "-j", "8", "-d", "src"};
    arguments.insert(arguments.end(), inputs.begin(), inputs.end());
    RunResult r = Run(arguments);
    EXPECT_EQ(r.status, 0) << r.err;
    // One source for each of the 300 levels, none lost or written over by another thread.
    EXPECT_EQ(entries("src").size(), std::size_t(kLevels));
}

// A stream that never ends and never holds a level: the read stops at the
// longest a level file can be, and says so.
TEST_F(TesselcStreams, AnEndlessStreamWithoutALevelEndsTheRead) {
    RunOptions options;
    options.input = "y\n";
    // The two bytes are given again and again, so the program has to end the read by its own limit
    // and not by the end of the input.
    options.repeatInput = true;
    const RunResult r = RunTesselc(folder.path, {"info", "-"}, options);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tesselc: <stdin>: There was an error loading the level! (no level in the "
                     "first " +
                         std::to_string(LevelFile::kLongestFile) +
                         " bytes, the longest a level file can be)\n");
    // What follows a whole level is never read.
    options.input = file;
    // The input still repeats, now with a whole level, so this run ends only if reading stops once
    // the first level is complete.
    const RunResult first = RunTesselc(folder.path, {"info", "-"}, options);
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, Run({"info", "good.gvl"}).out);
}
