/*
 * Runs the command-line program on small levels in a temporary folder and pins down its exit
 * status, the text on both output streams and the files it leaves or does not leave. The fixture
 * writes one level that passes and one that fails, then a test calls Run with an argument list and
 * compares the fields of the result. Across these tests status 0 is success, 1 means a level has
 * errors, and 2 means bad usage or a file that could not be read, written or accepted. The runs of
 * one test share its folder, so their order matters: a later check can rely on a file an earlier
 * run wrote, or on its absence.
 */
#include "CliSupport.h"
#include "LevelJson.h"
#include "level/LevelFile.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using CliSupport::RunResult;
using CliSupport::RunTesselc;

namespace fs = std::filesystem;

namespace {

// The whole report for a level without errors: both section headings stand with nothing under
// them. It is compared by equality, so the blank lines count too.
constexpr const char* kCleanReport = "Validation of \"New Level\":\n"
                                     "\n"
                                     "Validating map data...\n"
                                     "\n"
                                     "Validating scripts...\n";
// The same report with one error, placed under the map heading and before the blank line. Standard
// error carries the same sentence behind the level's path.
constexpr const char* kMissingStartReport = "Validation of \"New Level\":\n"
                                            "\n"
                                            "Validating map data...\n"
                                            "Player 1 start location must exist for 1-player mode\n"
                                            "\n"
                                            "Validating scripts...\n";

// A temporary current folder holding good.gvl (passes) and bad.gvl (no
// player start).
class TesselcCli : public testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a folder
    // with a level missing.
    void SetUp() override {
        ASSERT_TRUE(LevelFile::Write(CliSupport::ValidLevel(), (folder / "good.gvl").string()));
        LevelData bad = CliSupport::ValidLevel();
        // This cell holds the player 1 start, which info prints as "1, 1". Clearing it makes the
        // one error in kMissingStartReport and nothing else.
        bad.foreground[1][1] = 0;
        ASSERT_TRUE(LevelFile::Write(bad, (folder / "bad.gvl").string()));
    }

    // Tests name levels relative to the folder. Runs pass nothing to each other but the files they
    // leave there.
    RunResult Run(const std::vector<std::string>& arguments) {
        return RunTesselc(folder.path, arguments);
    }

    // GoogleTest builds a new fixture object for each test, so each test has its own folder and
    // sees no files from another.
    TempFolder folder;
};

} // namespace

TEST_F(TesselcCli, HelpVersionAndBadUsage) {
    RunResult help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: tesselc [OPTIONS] COMMAND"), std::string::npos) << help.out;
    // Each command answers --help with its own usage line, on standard output and with status 0.
    for (const char* command : {"validate", "export", "convert", "info", "diff"}) {
        RunResult own = Run({command, "--help"});
        EXPECT_EQ(own.status, 0) << command;
        EXPECT_NE(own.out.find(std::string("Usage: tesselc ") + command), std::string::npos)
            << own.out;
    }
    RunResult version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    // Compares the whole output, so a change of version number has to be made here as well.
    EXPECT_EQ(version.out, "tesselc 1.2.1\n");

    // The messages of our own checks are exact; those of the argument parser
    // only need to name what is wrong.
    const struct {
        std::vector<std::string> arguments;
        std::string message;
        std::string helpOf; // the command whose --help the message points at
        // Rows that leave this out have their message compared in full. The rows with false hold
        // just the option or operand that the parser's message must mention.
        bool exact = true;
    } usage[] = {
        {{}, "no command given", ""},
        {{"frob"}, "unknown command 'frob'", ""},
        {{"--frob", "validate"}, "unknown option '--frob'", ""},
        {{"validate"}, "LEVEL", "validate", false},
        {{"validate", "--bogus", "good.gvl"}, "--bogus", "validate", false},
        {{"validate", "good.gvl", "--log"}, "--log", "validate", false},
        {{"validate", "-j", "0", "good.gvl"}, "--jobs", "validate", false},
        {{"validate", "--from", "txt", "-"}, "--from", "validate", false},
        {{"validate", "-q", "--log", "-", "good.gvl"},
         "-q prints no report; it cannot go with --log -",
         "validate"},
        {{"validate", "-", "good.gvl", "-"},
         "standard input (-) can be read only once",
         "validate"},
        {{"export", "good.gvl", "bad.gvl"},
         "export takes one level, or several with -d DIR",
         "export"},
        {{"export", "-d", ".", "-o", "x.cpp", "good.gvl"},
         "-d exports each level under its own name; -o and --log do not apply",
         "export"},
        {{"export", "-d", ".", "-"},
         "-d names each export after its level; standard input (-) has no name",
         "export"},
        {{"export", "-"},
         "export of standard input needs -o OUT (- for standard output)",
         "export"},
        {{"export", "good.gvl", "-o", "-", "--log", "-"},
         "-o - and --log - cannot both use standard output",
         "export"},
        {{"convert", "good.gvl", "good.txt"}, "good.txt: not a .gvl or .json file", "convert"},
        {{"convert", "good.txt", "good.json"}, "good.txt: not a .gvl or .json file", "convert"},
        {{"convert", "good.gvl", "out.gvl", "--to", "json"},
         "out.gvl: --to json does not match the file's extension",
         "convert"},
        {{"info"}, "LEVEL", "info", false},
        {{"diff", "good.gvl"}, "B", "diff", false},
    };
    for (const auto& c : usage) {
        RunResult r = Run(c.arguments);
        EXPECT_EQ(r.status, 2) << c.message;
        // The space goes in with the command name: an empty helpOf gives "Try 'tesselc --help'",
        // and "export" gives "Try 'tesselc export --help'".
        const std::string tryHelp = "Try 'tesselc " + c.helpOf + (c.helpOf.empty() ? "" : " ") +
                                    "--help' for more information.\n";
        if (c.exact) {
            EXPECT_EQ(r.err, "tesselc: " + c.message + "\n" + tryHelp);
        } else {
            // rfind with position 0 can match only at the start, so this is a prefix test: the
            // program's name must come first.
            EXPECT_EQ(r.err.rfind("tesselc: ", 0), 0u) << r.err;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
            // The line feed in front requires the hint to start a line of its own, after the
            // parser's message.
            EXPECT_NE(r.err.find("\n" + tryHelp), std::string::npos) << r.err;
        }
        // A usage error leaves standard output empty, so a reader of a pipe does not take the
        // message for data.
        EXPECT_EQ(r.out, "");
    }
    // Several refused rows name outputs, such as x.cpp, good.json and out.gvl. The folder still
    // holds just the fixture's two levels, so arguments are checked before anything is written.
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"bad.gvl", "good.gvl"}));
}

// One level and no --log sends the report to valid.log. The three runs build on each other: the
// second replaces the first one's report, and the third must leave the second one's in place.
TEST_F(TesselcCli, ValidateOneLevelWritesValidLog) {
    RunResult good = Run({"validate", "good.gvl"});
    EXPECT_EQ(good.status, 0);
    EXPECT_EQ(good.out + good.err, "");
    EXPECT_EQ(ReadAll(folder / "valid.log"), kCleanReport);

    RunResult bad = Run({"validate", "bad.gvl"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.err, "bad.gvl: Player 1 start location must exist for 1-player mode\n"
                       "tesselc: bad.gvl: There are errors in the level. See 'valid.log' for "
                       "more information.\n");
    // Equality shows that the log was replaced: appending would leave the clean report in front.
    EXPECT_EQ(ReadAll(folder / "valid.log"), kMissingStartReport);

    RunResult missing = Run({"validate", "missing.gvl"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "tesselc: missing.gvl: There was an error loading the level! (No "
                           "such file or directory)\n");
    // Without a report, the older one stays.
    EXPECT_EQ(ReadAll(folder / "valid.log"), kMissingStartReport);
}

// Up to the check that valid.log is absent, each run either names a log or takes several levels. A
// run with one level and no --log placed before that check would create the file and break it.
TEST_F(TesselcCli, ValidateReportDestinations) {
    RunResult printed = Run({"validate", "--log", "-", "bad.gvl"});
    EXPECT_EQ(printed.status, 1);
    EXPECT_EQ(printed.out, kMissingStartReport);
    // With the report on standard output there is no file to point to, so the message ends without
    // "See 'valid.log'".
    EXPECT_EQ(printed.err, "bad.gvl: Player 1 start location must exist for 1-player mode\n"
                           "tesselc: bad.gvl: There are errors in the level.\n");

    // The option may follow the level and may be joined to its value by an equals sign.
    RunResult named = Run({"validate", "good.gvl", "--log=reports.txt"});
    EXPECT_EQ(named.status, 0);
    EXPECT_EQ(ReadAll(folder / "reports.txt"), kCleanReport);

    // Several levels: each report after a line naming its level; an
    // unreadable level does not stop the others and gives the worst status.
    RunResult several = Run({"validate", "good.gvl", "missing.gvl", "bad.gvl"});
    // The three levels alone would give 0, 2 and 1; the run returns the highest.
    EXPECT_EQ(several.status, 2);
    // The first piece must be a std::string, because two character pointers cannot be added. The
    // unreadable level gets no heading, as it has no report.
    EXPECT_EQ(several.out, std::string("==> good.gvl <==\n") + kCleanReport + "==> bad.gvl <==\n" +
                               kMissingStartReport);
    // Messages follow the order of the arguments, so the load failure comes before the errors of
    // bad.gvl.
    EXPECT_EQ(several.err, "tesselc: missing.gvl: There was an error loading the level! (No "
                           "such file or directory)\n"
                           "bad.gvl: Player 1 start location must exist for 1-player mode\n"
                           "tesselc: bad.gvl: There are errors in the level.\n");
    EXPECT_FALSE(fs::exists(folder / "valid.log"));

    // -q drops the headings as well as the reports, while errors still reach standard error and
    // set the status.
    RunResult quiet = Run({"validate", "-q", "good.gvl", "bad.gvl"});
    EXPECT_EQ(quiet.status, 1);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "bad.gvl: Player 1 start location must exist for 1-player mode\n"
                         "tesselc: bad.gvl: There are errors in the level.\n");

    RunResult both = Run({"validate", "--log", "both.log", "good.gvl", "bad.gvl"});
    EXPECT_EQ(both.status, 1);
    EXPECT_EQ(both.out, "");
    // A named log collects the reports of all levels in one file, with the same headings as on
    // standard output.
    EXPECT_EQ(ReadAll(folder / "both.log"), std::string("==> good.gvl <==\n") + kCleanReport +
                                                "==> bad.gvl <==\n" + kMissingStartReport);

    // A report that cannot be written is said, with the reason, and fails
    // the run; the check's messages stand.
    for (const char* level : {"bad.gvl", "good.gvl"}) {
        // bad.gvl alone would give status 1, but the failed report raises it to 2. Its own
        // messages come first, which is why the check below looks at the end of the text.
        RunResult unwritable = Run({"validate", "--log", "no/such/folder.log", level});
        EXPECT_EQ(unwritable.status, 2) << level;
        EXPECT_TRUE(unwritable.err.ends_with("tesselc: no/such/folder.log: The report could not "
                                             "be written. (No such file or directory)\n"))
            << unwritable.err;
    }
}

// Unlike validate, export writes no report unless --log asks for one, though it makes the same
// checks and stops at a level with errors.
TEST_F(TesselcCli, ExportOneLevel) {
    RunResult good = Run({"export", "good.gvl"});
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_EQ(good.out + good.err, "");
    EXPECT_FALSE(fs::exists(folder / "valid.log"));
    const std::string source = ReadAll(folder / "good.cpp");
    // Without -o the source is named after the level, and the file's name also appears in its
    // opening comment.
    EXPECT_EQ(source.rfind("//\n// good.cpp\n//\n", 0), 0u) << source;
    EXPECT_NE(source.find("\nconst level_head good =\n{\n"), std::string::npos);

    fs::create_directory(folder / "out");
    // The declared name comes from the output file and not from the level: "My Level.cpp" gives
    // my_level, in lower case with the space as an underscore.
    RunResult named = Run({"export", "-o", "out/My Level.cpp", "good.gvl", "--log", "x.log"});
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_NE(ReadAll(folder / "out/My Level.cpp").find("const level_head my_level ="),
              std::string::npos);
    EXPECT_EQ(ReadAll(folder / "x.log"), kCleanReport);

    RunResult bad = Run({"export", "bad.gvl", "-o", "bad.cpp"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "bad.gvl: Player 1 start location must exist for 1-player mode\n"
                       "tesselc: bad.gvl: There are errors in the level.\n");
    // A level with errors produces no source file, even when -o names one.
    EXPECT_FALSE(fs::exists(folder / "bad.cpp"));
    // This has to come before the next run, which creates valid.log by naming it.
    EXPECT_FALSE(fs::exists(folder / "valid.log"));

    RunResult logged = Run({"export", "bad.gvl", "--log", "valid.log"});
    EXPECT_EQ(logged.status, 1);
    EXPECT_EQ(logged.err, "bad.gvl: Player 1 start location must exist for 1-player mode\n"
                          "tesselc: bad.gvl: There are errors in the level. See 'valid.log' "
                          "for more information.\n");
    EXPECT_EQ(ReadAll(folder / "valid.log"), kMissingStartReport);

    RunResult unwritable = Run({"export", "good.gvl", "-o", "no/such/good.cpp"});
    EXPECT_EQ(unwritable.status, 2);
    EXPECT_EQ(unwritable.err, "tesselc: no/such/good.cpp: There was an error exporting the "
                              "level. (No such file or directory)\n");

    // A report that cannot be written fails the run, with the reason; the
    // export is still written whole.
    RunResult noLog = Run({"export", "good.gvl", "-o", "again.cpp", "--log", "no/such/x.log"});
    EXPECT_EQ(noLog.status, 2);
    EXPECT_EQ(noLog.err, "tesselc: no/such/x.log: The report could not be written. (No such "
                         "file or directory)\n");
    // The second export keeps the file name again.cpp because that name goes into the source's
    // text; under another name the two files would differ even if both were whole.
    ASSERT_EQ(Run({"export", "good.gvl", "-o", "out/again.cpp"}).status, 0);
    EXPECT_EQ(ReadAll(folder / "again.cpp"), ReadAll(folder / "out/again.cpp"));
}

// With -d, a bad level or a name clash skips that one level and the rest are still exported.
TEST_F(TesselcCli, ExportManyKeepsGoingPastBadLevels) {
    fs::create_directory(folder / "levels");
    fs::create_directory(folder / "other");
    fs::create_directory(folder / "src");
    fs::copy_file(folder / "good.gvl", folder / "levels/first.gvl");
    fs::copy_file(folder / "good.gvl", folder / "levels/Last One.gvl");
    // A second first.gvl in another folder: both would be exported as src/first.cpp.
    fs::copy_file(folder / "good.gvl", folder / "other/first.gvl");

    // The good level stands last, after an invalid one and a clash, so its source proves that the
    // run went on. The clash gives 2, which outranks the 1 for errors.
    RunResult r = Run({"export", "-d", "src", "levels/first.gvl", "bad.gvl", "other/first.gvl",
                       "levels/Last One.gvl"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "bad.gvl: Player 1 start location must exist for 1-player mode\n"
                     "tesselc: bad.gvl: There are errors in the level.\n"
                     "tesselc: other/first.gvl: first.cpp is already the export of "
                     "levels/first.gvl\n");
    EXPECT_NE(ReadAll(folder / "src/first.cpp").find("const level_head first ="),
              std::string::npos);
    EXPECT_NE(ReadAll(folder / "src/Last One.cpp").find("const level_head last_one ="),
              std::string::npos);
    EXPECT_FALSE(fs::exists(folder / "src/bad.cpp"));
    EXPECT_FALSE(fs::exists(folder / "valid.log"));

    // These two have different file names, Last One.cpp and Last-One.cpp, but a space and a hyphen
    // both become an underscore, so each would declare last_one. The later one is refused.
    fs::copy_file(folder / "good.gvl", folder / "other/Last-One.gvl");
    RunResult clash = Run({"export", "-d", "src", "levels/Last One.gvl", "other/Last-One.gvl"});
    EXPECT_EQ(clash.status, 2);
    EXPECT_EQ(clash.err, "tesselc: other/Last-One.gvl: last_one is already declared by the "
                         "export of levels/Last One.gvl\n");
    EXPECT_FALSE(fs::exists(folder / "src/Last-One.cpp"));

    // Without a clash, errors in one level give status 1, and the other level is still written.
    RunResult onlyErrors = Run({"export", "-d", "src", "good.gvl", "bad.gvl"});
    EXPECT_EQ(onlyErrors.status, 1);
    EXPECT_TRUE(fs::exists(folder / "src/good.cpp"));

    // The folder given to -d must exist already; it is not created.
    RunResult noFolder = Run({"export", "-d", "missing", "good.gvl"});
    EXPECT_EQ(noFolder.status, 2);
    EXPECT_EQ(noFolder.err, "tesselc: missing: No such folder.\n");
}

// Takes a level to JSON and back and compares bytes, then converts once more and compares the
// documents, so neither direction may lose or reorder anything. The steps use ASSERT because each
// reads the file of the one before.
TEST_F(TesselcCli, ConvertRoundTripsByteForByte) {
    const std::string file = LevelFile::Serialize(CliSupport::AwkwardLevel());
    WriteAll(folder / "awkward.gvl", file);
    ASSERT_EQ(Run({"convert", "awkward.gvl", "awkward.json"}).status, 0);
    // The capital extension shows that the format is chosen without regard to case.
    RunResult back = Run({"convert", "awkward.json", "back.GVL"});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(ReadAll(folder / "back.GVL"), file);

    const std::string document = ReadAll(folder / "awkward.json");
    ASSERT_EQ(Run({"convert", "back.GVL", "again.json"}).status, 0);
    EXPECT_EQ(ReadAll(folder / "again.json"), document);
}

TEST_F(TesselcCli, ConvertRefusesAndWritesNothing) {
    nlohmann::json document = nlohmann::json::parse(LevelJson::Write(CliSupport::ValidLevel()));
    // One step outside what a byte can hold, while the document stays well-formed JSON. The
    // refusal therefore comes from the range check, whose message gives the path to the value.
    document["background"][1][0] = 300;
    WriteAll(folder / "broken.json", document.dump());
    WriteAll(folder / "old.gvl", "old bytes");

    RunResult refused = Run({"convert", "broken.json", "old.gvl"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "tesselc: broken.json: background[1][0]: expected an integer 0..255\n");
    // The old file keeps its bytes, so a refused input does not cost the user an existing output.
    EXPECT_EQ(ReadAll(folder / "old.gvl"), "old bytes");

    // The length must be given: the text starts with a zero byte, and a constructor without a
    // length would stop there and make an empty string. Four bytes and the five of "title" make
    // the 9 in the message.
    WriteAll(folder / "short.gvl", std::string("\0\0\1\0title", 9));
    RunResult unreadable = Run({"convert", "short.gvl", "short.json"});
    EXPECT_EQ(unreadable.status, 2);
    EXPECT_EQ(unreadable.err, "tesselc: short.gvl: There was an error loading the level! (the "
                              "file ends after 9 bytes; it needs at least 66)\n");
    EXPECT_FALSE(fs::exists(folder / "short.json"));

    RunResult unwritable = Run({"convert", "good.gvl", "no/such/good.json"});
    EXPECT_EQ(unwritable.status, 2);
    EXPECT_EQ(unwritable.err, "tesselc: no/such/good.json: There was an error saving the level! "
                              "(No such file or directory)\n");
    // Nothing but the files written above is left behind.
    std::vector<std::string> names;
    // The iterator gives entries in no fixed order, so the names are sorted before the comparison.
    // Listing the whole folder would also show a partial or temporary file.
    for (const auto& entry : fs::directory_iterator(folder.path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"bad.gvl", "broken.json", "good.gvl", "old.gvl",
                                               "short.gvl"}));
}

TEST_F(TesselcCli, InfoSummarisesALevel) {
    LevelData level = CliSupport::ValidLevel();
    // The level stores this character as the single byte E9, and the summary must print it as
    // UTF-8.
    level.title = "Caf\xE9";
    // One flag for each number of players, from one to four: the first two set give "1-player,
    // 2-player".
    level.playersAllowed = {1, 1, 0, 0};
    // The summary prints the first index and then the second, so this cell appears as "4, 2".
    level.foreground[4][2] = 2;  // player 2
    level.foreground[4][3] = 2;  // a second player 2 start: not counted
    level.foreground[2][7] = 27; // mortar bot facing left
    level.foreground[2][5] = 16; // ant bot facing up, met first
    // Strings are listed by index, so these two appear as 0 and 7, while scripts[2] below appears
    // as 3.
    level.strings[0] = "hello";
    level.strings[7] = "x";
    level.scripts[2] = "#";
    ASSERT_TRUE(LevelFile::Write(level, (folder / "info.gvl").string()));
    WriteAll(folder / "info.json", LevelJson::Write(level));

    const std::string expected = "Title: Caf\u00E9\n"
                                 "Size: 32 x 32\n"
                                 "Players allowed: 1-player, 2-player\n"
                                 "Player 1 start: 1, 1\n"
                                 "Player 2 start: 4, 2\n"
                                 "Player 3 start: none\n"
                                 "Player 4 start: none\n"
                                 "Bot starts: 2\n"
                                 "  2, 5: ANTBOT FACE_UP\n"
                                 "  2, 7: MORTARBOT FACE_LEFT\n"
                                 "Strings in use: 0, 7\n"
                                 "Scripts in use: 3\n";
    // The same level in either format must give the same summary, character for character.
    for (const char* name : {"info.gvl", "info.json"}) {
        RunResult r = Run({"info", name});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, expected) << name;
    }
}
