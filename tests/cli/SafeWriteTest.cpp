// tesselc's outputs against targets that are not plain files and against
// the file-size limit.

#include "CliSupport.h"
#include "level/LevelFile.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

using CliSupport::RunResult;
using CliSupport::RunTesselc;

namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

// Lowers this process's file-size limit, which tesselc inherits, for the
// guard's life.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &before);
        rlimit lower = before;
        lower.rlim_cur = bytes;
        set = ::setrlimit(RLIMIT_FSIZE, &lower) == 0;
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &before); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool set = false;

private:
    rlimit before{};
};

} // namespace

// A save that would pass the file-size limit fails with the save message and
// status 2; no signal ends tesselc and no temporary file is left.
TEST(TesselcSafeWrite, TheFileSizeLimitFailsTheSave) {
    TempFolder folder;
    LevelData level;
    level.AllocateLayers(200, 200);
    ASSERT_TRUE(LevelFile::Write(level, folder.File("big.gvl")));
    WriteAll(folder.File("out.gvl"), "old");
    RunResult run;
    {
        FileSizeLimit limit(16384);
        ASSERT_TRUE(limit.set);
        run = RunTesselc(folder.path, {"convert", "big.gvl", "out.json"});
    }
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "tesselc: out.json: There was an error saving the level! (File too large)\n");
    EXPECT_EQ(folder.Entries(), (Names{"big.gvl", "out.gvl"}));
}

// A device or FIFO given as an output is written through, never replaced.
TEST(TesselcSafeWrite, DevicesAndFifosAreWrittenThrough) {
    TempFolder folder;
    ASSERT_TRUE(LevelFile::Write(CliSupport::ValidLevel(), folder.File("good.gvl")));
    const std::string fifo = folder.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    RunResult exported;
    const std::string received = ReadFifoAround(fifo, [&] {
        exported = RunTesselc(folder.path, {"export", "good.gvl", "-o", "pipe"});
    });
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(received.rfind("//\n// pipe\n", 0), 0u) << received.substr(0, 100);
    struct stat info {};
    ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));

    // A null device of our own, where the system lets us make one.
    const std::string device = folder.File("null");
    if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
        GTEST_SKIP() << "cannot make a device node here";
    const RunResult validated = RunTesselc(folder.path, {"validate", "--log", "null", "good.gvl"});
    EXPECT_EQ(validated.status, 0) << validated.err;
    ASSERT_EQ(::lstat(device.c_str(), &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    EXPECT_EQ(folder.Entries(), (Names{"good.gvl", "null", "pipe"})); // export writes no log
}

// A report that cannot be written whole, once its temporary file is made (a
// disk that fills up, here the file-size limit), does not leave the older
// report in place looking like this one: it is emptied, and the run says so
// and fails. (The limit holds for the captured standard error too, which
// only the one message reaches.)
TEST(TesselcSafeWrite, AReportThatCannotBeWrittenLeavesNoOlderOne) {
    TempFolder folder;
    LevelData level = CliSupport::ValidLevel();
    level.title.assign(99, 'T'); // a report longer than the limit
    ASSERT_TRUE(LevelFile::Write(level, folder.File("good.gvl")));
    const std::string older = "Validation of \"Older\":\n";
    const std::string failed = "The report could not be written. (File too large) The older "
                               "report in it was removed.\n";
    const struct {
        Names arguments;
        std::string log;
    } cases[] = {
        {{"validate", "good.gvl"}, "valid.log"},
        {{"validate", "--log", "x.log", "good.gvl", "good.gvl"}, "x.log"},
        {{"export", "good.gvl", "-o", "/dev/null", "--log", "x.log"}, "x.log"},
    };
    for (const auto& c : cases) {
        WriteAll(folder.File(c.log), older);
        RunResult run;
        {
            FileSizeLimit limit(140);
            ASSERT_TRUE(limit.set);
            run = RunTesselc(folder.path, c.arguments);
        }
        EXPECT_EQ(run.status, 2) << testing::PrintToString(c.arguments);
        EXPECT_EQ(run.err, "tesselc: " + c.log + ": " + failed);
        EXPECT_EQ(ReadAll(folder.File(c.log)), "") << testing::PrintToString(c.arguments);
        fs::remove(folder.File(c.log));
        EXPECT_EQ(folder.Entries(), (Names{"good.gvl"}));
    }
}
