// merge as a user and as git run it: statuses, the conflict lines and their
// JSON, inputs never touched, OUT over OURS by replacement.
#include "CliSupport.h"
#include "LevelJson.h"
#include "level/LevelFile.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using CliSupport::RunResult;
using CliSupport::RunTesselc;

namespace fs = std::filesystem;

namespace {

// Runs tesselc merge on three level files and checks the merged level, the conflict lines, the
// JSON report and what is left in the folder. Every test starts from a valid base written by
// SetUp, from which ours and theirs are derived and stored under fixed names; a merge without -o
// writes over ours.gvl, so a second merge in the same test needs that file written again. Statuses
// are 0 for a clean merge, 1 for conflicts and 2 for input that is refused. The derived fixture
// repeats the main cases through git, which calls tesselc as its merge driver.
class TesselcMerge : public testing::Test {
protected:
    void SetUp() override {
        base = CliSupport::ValidLevel();
        Write(base, "base.gvl");
    }
    RunResult Run(const std::vector<std::string>& arguments) {
        return RunTesselc(folder.path, arguments);
    }
    void Write(const LevelData& level, const std::string& name) {
        ASSERT_TRUE(LevelFile::Write(level, folder.File(name)));
    }
    LevelData Read(const std::string& name) {
        LevelFile::ReadResult read = LevelFile::Read(folder.File(name));
        EXPECT_TRUE(read) << name;
        // After a failed read the test goes on with an empty level, so the checks that follow may
        // fail as well.
        return read ? std::move(*read.level) : LevelData();
    }
    // Ours and theirs from the base, each edited.
    void Edits(const std::function<void(LevelData&)>& editOurs,
               const std::function<void(LevelData&)>& editTheirs) {
        // Both sides start as copies of the same base, so neither edit sees the other.
        LevelData ours = base;
        LevelData theirs = base;
        editOurs(ours);
        editTheirs(theirs);
        Write(ours, "ours.gvl");
        Write(theirs, "theirs.gvl");
    }

    TempFolder folder;
    LevelData base;
};

} // namespace

TEST_F(TesselcMerge, EditsOfDifferentPlacesMergeIntoOurs) {
    Edits(
        [](LevelData& l) {
            l.background[3][5] = 4;
            l.title = "Ours";
            l.scripts[2] = "#\r\ntext 1\r\n";
        },
        [](LevelData& l) {
            l.background[3][6] = 5;
            l.foreground[3][5] = 9;
            l.strings[0] = "theirs";
            l.playersAllowed[1] = 1;
        });
    // No -o is given, so the result goes into ours.gvl. No edit here touches a place the other
    // side changed; cells (3, 5) and (3, 6) are neighbours, and (3, 5) is changed by ours in the
    // background and by theirs in the foreground.
    const RunResult r = Run({"merge", "base.gvl", "ours.gvl", "theirs.gvl"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");
    const LevelData merged = Read("ours.gvl");
    EXPECT_EQ(merged.background[3][5], 4);
    EXPECT_EQ(merged.background[3][6], 5);
    EXPECT_EQ(merged.foreground[3][5], 9);
    EXPECT_EQ(merged.title, "Ours");
    EXPECT_EQ(merged.scripts[2], "#\r\ntext 1\r\n");
    EXPECT_EQ(merged.strings[0], "theirs");
    // The base allows mode 1 only and theirs adds mode 2. The array is merged entry by entry, not
    // taken whole from one side.
    EXPECT_EQ(merged.playersAllowed, (std::array<std::uint8_t, 4>{1, 1, 0, 0}));
    // The list also shows that no temporary file stays behind.
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"base.gvl", "ours.gvl", "theirs.gvl"}));
}

TEST_F(TesselcMerge, ConflictsAreToldAsLinesAndAsJson) {
    Edits(
        [](LevelData& l) {
            l.background[3][5] = 3;
            l.background[9][1] = 7;
            l.foreground[0][0] = 2;
            l.title = "Ours";
            l.scripts[1] = "ours";
            l.strings[4] = "ours";
            l.playersAllowed[3] = 1;
        },
        [](LevelData& l) {
            l.background[3][5] = 4;
            // Seven places are edited on both sides, but equal edits agree, which leaves the six
            // conflicts expected below.
            l.background[9][1] = 7; // the same change
            l.foreground[0][0] = 5;
            l.title = "Theirs";
            l.scripts[1] = "theirs";
            l.strings[4] = "theirs";
            l.playersAllowed[3] = 2;
        });
    const RunResult r = Run({"merge", "base.gvl", "ours.gvl", "theirs.gvl", "-o", "merged.gvl",
                             "--conflicts", "conflicts.json"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // The lines count as the user does: playersAllowed[3] is the 4-player mode and scripts[1] is
    // script 2, while strings keep their index. The first four lines are the level's fields, then
    // come the background and the foreground cells.
    EXPECT_EQ(r.err, "merged.gvl: title: changed on both sides\n"
                     "merged.gvl: 4-player mode: ours 1, theirs 2, base 0\n"
                     "merged.gvl: string 4: changed on both sides\n"
                     "merged.gvl: script 2: changed on both sides\n"
                     "merged.gvl: 3, 5: background: ours 3, theirs 4, base 0\n"
                     "merged.gvl: 0, 0: foreground: ours 2, theirs 5, base 0\n");
    // Our side in each conflict, the rest merged.
    const LevelData merged = Read("merged.gvl");
    // A conflict does not stop the merge: the level is still written, with status 1 to tell that
    // someone has to look at it.
    EXPECT_EQ(merged.background[3][5], 3);
    EXPECT_EQ(merged.background[9][1], 7);
    EXPECT_EQ(merged.foreground[0][0], 2);
    EXPECT_EQ(merged.title, "Ours");
    EXPECT_EQ(merged.scripts[1], "ours");

    const nlohmann::json report = nlohmann::json::parse(ReadAll(folder.File("conflicts.json")));
    EXPECT_EQ(report["level"], "merged.gvl");
    const nlohmann::json& list = report["conflicts"];
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[0], nlohmann::json::parse(
                           R"({"field": "title", "message": "title: changed on both sides"})"));
    EXPECT_EQ(list[1], nlohmann::json::parse(R"({"field": "playersAllowed", "mode": 4, "ours": 1,
        "theirs": 2, "base": 0, "message": "4-player mode: ours 1, theirs 2, base 0"})"));
    EXPECT_EQ(list[2], nlohmann::json::parse(R"({"field": "strings", "slot": 4,
        "message": "string 4: changed on both sides"})"));
    // slot is the index into the level's array, here 1, whereas the message says script 2. A tool
    // should go by slot.
    EXPECT_EQ(list[3], nlohmann::json::parse(R"({"field": "scripts", "slot": 1,
        "message": "script 2: changed on both sides"})"));
    EXPECT_EQ(list[4], nlohmann::json::parse(R"({"field": "background", "x": 3, "y": 5,
        "ours": 3, "theirs": 4, "base": 0, "message": "3, 5: background: ours 3, theirs 4, base 0"})"));
}

// --name heads the lines and names the JSON's level instead of OUT (or of
// standard output): git hands its driver temporary files, and the level's
// path in the repository is what a designer knows it by.
TEST_F(TesselcMerge, TheNameGivenHeadsTheConflicts) {
    Edits([](LevelData& l) { l.background[3][5] = 3; },
          [](LevelData& l) { l.background[3][5] = 4; });
    struct Case {
        std::vector<std::string> output;
        std::string name;
        // The text expected at the head of each line and as the report's level: the name if one is
        // given, else OUT as typed, else <stdout> for a dash.
        std::string label;
    };
    const Case cases[] = {
        {{"-o", "merged.gvl"}, "levels/cave 1.gvl", "levels/cave 1.gvl"},
        {{"-o", "-"}, "cave.gvl", "cave.gvl"},
        {{"-o", "merged.gvl"}, "", "merged.gvl"},
        {{"-o", "-"}, "", "<stdout>"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"merge", "base.gvl", "ours.gvl", "theirs.gvl"};
        arguments.insert(arguments.end(), c.output.begin(), c.output.end());
        arguments.insert(arguments.end(), {"--conflicts", "conflicts.json"});
        // An empty name in the table means that --name is left out, not that it is passed empty.
        if (!c.name.empty())
            arguments.insert(arguments.end(), {"--name", c.name});
        const RunResult r = Run(arguments);
        SCOPED_TRACE(c.label);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.label + ": 3, 5: background: ours 3, theirs 4, base 0\n");
        const nlohmann::json report =
            nlohmann::json::parse(ReadAll(folder.File("conflicts.json")));
        EXPECT_EQ(report["level"], c.label);
    }
    // The merged level itself is where -o put it, whatever the name.
    EXPECT_EQ(Read("merged.gvl").background[3][5], 3);
}

TEST_F(TesselcMerge, SizeChangesAndCellsOutsideTheNewMap) {
    // Ours cut the map to 20 x 32; theirs changed a cell inside and one
    // outside it.
    LevelData ours = base;
    ours.width = 20;
    ours.AllocateLayers(20, 32);
    // The background is copied back so that the part of it inside the smaller map holds no edit of
    // ours, and a change by theirs there merges cleanly.
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 32; ++y)
            ours.background[x][y] = base.background[x][y];
    LevelData theirs = base;
    theirs.background[2][2] = 6;
    // Column 25 is gone from a map 20 wide, so the edit has no place to go. It has to be told as a
    // conflict instead of being dropped in silence.
    theirs.foreground[25][3] = 7;
    Write(ours, "ours.gvl");
    Write(theirs, "theirs.gvl");
    const RunResult r =
        Run({"merge", "base.gvl", "ours.gvl", "theirs.gvl", "--conflicts", "c.json"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ours.gvl: 25, 3: foreground: ours none, theirs 7, base 0\n");
    const LevelData merged = Read("ours.gvl");
    EXPECT_EQ(merged.width, 20);
    EXPECT_EQ(merged.background[2][2], 6);
    const nlohmann::json report = nlohmann::json::parse(ReadAll(folder.File("c.json")));
    // Our side has no such cell, which is null in the report and none in the line; a 0 would say
    // that the cell exists and is empty.
    EXPECT_TRUE(report["conflicts"][0]["ours"].is_null());

    // Both changed the size, differently: one conflict, our level whole.
    theirs.width = 32;
    // Theirs is now 32 x 30 against our 20 x 32, and both differ from the base's 32 x 32, so there
    // is no one size to merge the cells in.
    theirs.height = 30;
    theirs.AllocateLayers(32, 30);
    Write(theirs, "theirs.gvl");
    // The first merge went into ours.gvl, so our level has to be put back before the second one.
    Write(ours, "ours.gvl");
    const std::string oursBytes = ReadAll(folder.File("ours.gvl"));
    const RunResult both =
        Run({"merge", "base.gvl", "ours.gvl", "theirs.gvl", "--conflicts", "c.json"});
    EXPECT_EQ(both.status, 1);
    EXPECT_EQ(both.err, "ours.gvl: size: ours 20 x 32, theirs 32 x 30, base 32 x 32\n");
    // Comparing bytes shows more than the size: with the sizes in conflict, the file is still
    // exactly our level.
    EXPECT_EQ(ReadAll(folder.File("ours.gvl")), oursBytes);
    EXPECT_EQ(nlohmann::json::parse(ReadAll(folder.File("c.json")))["conflicts"][0],
              nlohmann::json::parse(R"({"field": "size", "ours": {"width": 20, "height": 32},
                  "theirs": {"width": 32, "height": 30}, "base": {"width": 32, "height": 32},
                  "message": "size: ours 20 x 32, theirs 32 x 30, base 32 x 32"})"));
}

TEST_F(TesselcMerge, NoConflictsStillWritesAnEmptyList) {
    // Ours is left equal to the base, so the one change comes from theirs and is taken without a
    // conflict.
    Edits([](LevelData&) {}, [](LevelData& l) { l.description = "theirs"; });
    const RunResult r =
        Run({"merge", "base.gvl", "ours.gvl", "theirs.gvl", "--conflicts", "c.json"});
    EXPECT_EQ(r.status, 0);
    const nlohmann::json report = nlohmann::json::parse(ReadAll(folder.File("c.json")));
    // empty() is true for a JSON null too, so the list is first checked to be an array.
    EXPECT_TRUE(report["conflicts"].is_array());
    EXPECT_TRUE(report["conflicts"].empty());
    EXPECT_EQ(Read("ours.gvl").description, "theirs");
}

TEST_F(TesselcMerge, BadInputWritesNothing) {
    // The titles are in conflict on purpose: a merge that ran in spite of the bad arguments would
    // end with 1 and not with the 2 expected below.
    Edits([](LevelData& l) { l.title = "Ours"; }, [](LevelData& l) { l.title = "Theirs"; });
    // The first 100 bytes of a real level: the file opens, but ends before all of the level is
    // there.
    WriteAll(folder.File("damaged.gvl"), ReadAll(folder.File("theirs.gvl")).substr(0, 100));
    const std::string oursBytes = ReadAll(folder.File("ours.gvl"));
    const std::vector<std::string> before = folder.Entries();
    struct Case {
        std::vector<std::string> arguments;
        std::string err;
    };
    // Several cases name an input as an output. ./base.gvl is the same file in another spelling,
    // so comparing the names as text would not catch it.
    const std::vector<Case> cases = {
        {{"merge", "base.gvl", "ours.gvl", "damaged.gvl", "--conflicts", "c.json"},
         "tesselc: damaged.gvl: There was an error loading the level! (the file ends after 100 "
         "bytes; a level of this size needs at least "},
        {{"merge", "missing.gvl", "ours.gvl", "theirs.gvl", "-o", "out.gvl"},
         "tesselc: missing.gvl: There was an error loading the level! (No such file or "
         "directory)\n"},
        {{"merge", "base.gvl", "ours.gvl", "theirs.gvl", "-o", "theirs.gvl"},
         "tesselc: theirs.gvl: is the same file as the level theirs.gvl; nothing was written\n"},
        {{"merge", "base.gvl", "ours.gvl", "theirs.gvl", "-o", "./base.gvl"},
         "tesselc: ./base.gvl: is the same file as the level base.gvl; nothing was written\n"},
        {{"merge", "base.gvl", "ours.gvl", "theirs.gvl", "--conflicts", "ours.gvl"},
         "tesselc: ours.gvl: is the same file as the level ours.gvl; nothing was written\n"},
        {{"merge", "base.gvl", "ours.gvl", "theirs.gvl", "-o", "out.gvl", "--conflicts", "out.gvl"},
         "tesselc: out.gvl: is the same file as the merged level; nothing was written\n"},
        {{"merge", "base.gvl", "ours.gvl", "theirs.gvl", "--conflicts", "-"},
         "tesselc: --conflicts writes a file; the conflicts go to standard error as lines\n"},
        {{"merge", "-", "-", "theirs.gvl"}, "tesselc: standard input (-) can be read only once\n"},
        {{"merge", "base.gvl", "ours.gvl"}, ""},
    };
    for (const Case& c : cases) {
        const RunResult r = Run(c.arguments);
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        EXPECT_EQ(r.status, 2);
        // Only the start of the message is compared. That leaves out the byte count at the end of
        // the first case, and an empty text, as in the last case, leaves just the status to check.
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
        // The same list of names means that neither out.gvl nor c.json was begun, not even as an
        // empty file.
        EXPECT_EQ(folder.Entries(), before);
        EXPECT_EQ(ReadAll(folder.File("ours.gvl")), oursBytes);
    }
}

// OUT over OURS replaces the file: a reader that has it open keeps the old
// bytes, and the mode stays.
TEST_F(TesselcMerge, OutOverOursIsReplacedWhole) {
    Edits([](LevelData& l) { l.background[1][1] = 6; }, [](LevelData& l) { l.title = "Theirs"; });
    const std::string ours = folder.File("ours.gvl");
    // With the usual umask a new file gets 0644, so 0640 shows whether the mode was carried over.
    ASSERT_EQ(::chmod(ours.c_str(), 0640), 0);
    const std::string oursBytes = ReadAll(ours);
    // The file is opened before the merge and stays open until after it, as a reader would have
    // it.
    const int old = ::open(ours.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(old, 0);
    struct stat before {};
    ASSERT_EQ(::fstat(old, &before), 0);

    const RunResult r = Run({"merge", "base.gvl", "ours.gvl", "theirs.gvl", "-o", "ours.gvl"});
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat after {};
    ASSERT_EQ(::stat(ours.c_str(), &after), 0);
    // A new inode means that another file took the name, where writing into the old one would have
    // kept the number. The open descriptor holds the old inode in use, so its number cannot have
    // been given out again.
    EXPECT_NE(after.st_ino, before.st_ino);
    // The mask drops the file type, which st_mode holds as well.
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    std::string kept(oursBytes.size(), '\0');
    // Reads through the old descriptor, which still leads to the replaced file, from its start and
    // without depending on a file position.
    EXPECT_EQ(::pread(old, kept.data(), kept.size(), 0), ssize_t(kept.size()));
    EXPECT_EQ(kept, oursBytes);
    ::close(old);
    EXPECT_EQ(Read("ours.gvl").title, "Theirs");
    EXPECT_EQ(Read("ours.gvl").background[1][1], 6);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"base.gvl", "ours.gvl", "theirs.gvl"}));
}

TEST_F(TesselcMerge, FormsFollowTheNamesAndStandardStreams) {
    Edits([](LevelData& l) { l.title = "Ours"; }, [](LevelData& l) { l.description = "Theirs"; });
    // Names without an extension, as git hands them over, are level files,
    // and OUT keeps OURS's form.
    fs::copy_file(folder / "ours.gvl", folder / ".merge_file_a");
    ASSERT_EQ(Run({"convert", "theirs.gvl", "theirs.json"}).status, 0);
    // Three inputs in two forms: the base and ours are level files, theirs is JSON. Reading the
    // result as a level file below shows that it did not take the form of theirs.
    RunResult r = Run({"merge", "base.gvl", ".merge_file_a", "theirs.json"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Read(".merge_file_a").description, "Theirs");

    CliSupport::RunOptions options;
    // The level goes in as its raw bytes; a dash may stand for one of the three inputs, here the
    // base.
    options.input = ReadAll(folder.File("base.gvl"));
    r = RunTesselc(folder.path, {"merge", "-", "ours.gvl", "theirs.json", "-o", "-"}, options);
    EXPECT_EQ(r.status, 0) << r.err;
    // Standard output takes OURS's form too.
    const LevelFile::ReadResult document = LevelFile::Parse(
        std::span(reinterpret_cast<const std::uint8_t*>(r.out.data()), r.out.size()));
    // Parsing the output as a level file succeeds only if it came out in binary form and nothing
    // else was printed with it.
    ASSERT_TRUE(document.level) << document.failure;
    EXPECT_EQ(document.level->title, "Ours");
    EXPECT_EQ(document.level->description, "Theirs");
}

// git with the merge driver as the README shows it, in a repository of its
// own, with no user or system configuration.
class TesselcGitMerge : public TesselcMerge {
protected:
    void SetUp() override {
        TesselcMerge::SetUp();
        // A skip in SetUp also keeps the test's body from running, so the tests need no check of
        // their own.
        if (std::system("command -v git >/dev/null") != 0)
            GTEST_SKIP() << "git is not installed";
        fs::create_directories(folder / "home");
        fs::create_directories(folder / "repo");
        // The first branch is named here because the tests check out main by name, and git's
        // default can differ.
        Git("init -q -b main .");
        Git("config user.email tester@example.com");
        Git("config user.name Tester");
        // The lines the README gives, with the built tesselc first on PATH.
        Git("config merge.tessel.driver \"tesselc merge %O %A %B -o %A --name %P\"");
        // git calls this with a file name behind it. The form is stated with --from so that it
        // does not hang on that name.
        Git("config diff.tessel.textconv 'tesselc convert --from gvl'");
        WriteAll((folder / "repo" / ".gitattributes").string(), "*.gvl merge=tessel diff=tessel\n");
        fs::copy_file(folder / "base.gvl", folder / "repo" / "level.gvl");
        Git("add .gitattributes level.gvl");
        // This commit is the common ancestor: git hands its level to the driver as the base.
        Git("commit -q -m base");
    }

    // Runs git in the repository; its exit status.
    int Git(const std::string& arguments, std::string* output = nullptr) {
        // The log lies beside the repository and not in it, or git status would list it as an
        // untracked file. Each call writes it anew.
        const std::string log = (folder / "git.log").string();
        // env -i empties the environment, so no GIT_ variable of the caller gets through, and HOME
        // and the two GIT_CONFIG settings shut out configuration files. The C locale keeps git's
        // messages in English, which the tests search for. The built tesselc is found first on
        // PATH, as the driver is called by its bare name.
        const std::string command = "cd '" + (folder / "repo").string() + "' && env -i PATH='" +
                                    fs::path(TESSELC_PATH).parent_path().string() +
                                    "':/usr/bin:/bin HOME='" + (folder / "home").string() +
                                    "' GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null "
                                    "LC_ALL=C git " +
                                    arguments + " >'" + log + "' 2>&1";
        const int status = std::system(command.c_str());
        if (output != nullptr)
            *output = ReadAll(log);
        // system() returns a wait status, which has to be decoded. A shell ended by a signal gives
        // -1, which equals no exit status.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void Commit(const std::string& branch, const std::function<void(LevelData&)>& edit) {
        ASSERT_EQ(Git("checkout -q " + branch), 0);
        // The edit is applied to the base and not to what the branch holds, so a second commit on
        // the same branch would undo the first.
        LevelData level = base;
        edit(level);
        ASSERT_TRUE(LevelFile::Write(level, (folder / "repo" / "level.gvl").string()));
        ASSERT_EQ(Git("commit -q -am " + branch), 0);
    }

    // Reads the level from the working tree, where git puts the merge's result even when it is
    // conflicted.
    LevelData Level() {
        LevelFile::ReadResult read = LevelFile::Read((folder / "repo" / "level.gvl").string());
        EXPECT_TRUE(read);
        return read ? std::move(*read.level) : LevelData();
    }
};

TEST_F(TesselcGitMerge, BranchesEditingDifferentCellsMergeCleanly) {
    // The branch is made while both still point at the base commit. Each then gets a commit of its
    // own, so git cannot fast-forward and has to merge the level.
    ASSERT_EQ(Git("branch other"), 0);
    Commit("other", [](LevelData& l) { l.background[10][10] = 5; });
    // main is committed to last and so stays checked out: it is ours in the merge, and other is
    // theirs.
    Commit("main", [](LevelData& l) { l.foreground[20][4] = 8; });
    std::string said;
    EXPECT_EQ(Git("merge -q --no-edit other", &said), 0) << said;
    const LevelData merged = Level();
    EXPECT_EQ(merged.background[10][10], 5);
    EXPECT_EQ(merged.foreground[20][4], 8);
    // An empty status means that the merge was committed and left no conflicted, changed or
    // untracked file.
    EXPECT_EQ(Git("status --porcelain", &said), 0);
    EXPECT_EQ(said, "");
}

TEST_F(TesselcGitMerge, BothBranchesChangingOneCellLeaveTheLevelConflicted) {
    ASSERT_EQ(Git("branch other"), 0);
    Commit("other", [](LevelData& l) { l.background[10][10] = 5; });
    Commit("main", [](LevelData& l) {
        l.background[10][10] = 6;
        // Changed by ours alone, so this cell has to survive next to the conflict.
        l.foreground[1][2] = 3;
    });
    std::string said;
    // git ends with 1 when it stops at conflicts. It learns of them from the driver's own nonzero
    // status.
    EXPECT_EQ(Git("merge --no-edit other", &said), 1);
    // The driver's line, under the level's path in the repository.
    EXPECT_NE(said.find("level.gvl: 10, 10: background: ours 6, theirs 5, base 0\n"),
              std::string::npos)
        << said;
    // git gives the driver temporary files with names of this kind; none may show up where the
    // user expects the level's path.
    EXPECT_EQ(said.find(".merge_file"), std::string::npos) << said;
    EXPECT_NE(said.find("CONFLICT (content): Merge conflict in level.gvl"), std::string::npos)
        << said;
    // The filter U lists unmerged paths only, so git itself has to regard the level as still to be
    // resolved.
    EXPECT_EQ(Git("diff --name-only --diff-filter=U", &said), 0);
    EXPECT_EQ(said, "level.gvl\n");
    // The file holds the merge with our side in the conflict.
    const LevelData merged = Level();
    EXPECT_EQ(merged.background[10][10], 6);
    EXPECT_EQ(merged.foreground[1][2], 3);
}
