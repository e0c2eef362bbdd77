// The atomic writer against targets a hostile or careless user hands it:
// devices, FIFOs, folders, links planted by others, files the user may not
// write, long names, kills and file-size limits.

#include "level/AtomicFile.h"
#include "level/LevelFile.h"
#include "support/ChildProcess.h"
#include "support/FileFaults.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

struct stat StatOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

// Sets fs.protected_symlinks to 1 for the guard's life, where the process
// may, and puts the old value back.
class ProtectedSymlinks {
public:
    ProtectedSymlinks() {
        std::ifstream("/proc/sys/fs/protected_symlinks") >> before;
        if (before != "1")
            Set("1");
        std::string now;
        std::ifstream("/proc/sys/fs/protected_symlinks") >> now;
        on = now == "1";
    }
    ~ProtectedSymlinks() {
        if (!before.empty() && before != "1")
            Set(before);
    }
    ProtectedSymlinks(const ProtectedSymlinks&) = delete;
    ProtectedSymlinks& operator=(const ProtectedSymlinks&) = delete;

    bool on = false;

private:
    static void Set(const std::string& value) {
        std::ofstream("/proc/sys/fs/protected_symlinks") << value << '\n';
    }
    std::string before;
};

// Refuses to open one path, as the kernel does when its link rules forbid
// following a link there.
class KernelRefusesPath : public FaultyFileOps {
public:
    explicit KernelRefusesPath(std::string path) : refused(std::move(path)) {}
    int Open(const std::string& path, int flags, mode_t mode) override {
        if (path == refused) {
            errno = EACCES;
            return -1;
        }
        return FaultyFileOps::Open(path, flags, mode);
    }

private:
    std::string refused;
};

} // namespace

TEST(AtomicFile, DevicesAndFifosAreWrittenInPlaceAndAFolderIsAnError) {
    TempFolder folder;
    const std::string fifo = folder.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string received = ReadFifoAround(
        fifo, [&] { EXPECT_TRUE(AtomicFile::WriteWhole(fifo, "through the pipe\n")); });
    EXPECT_EQ(received, "through the pipe\n");
    EXPECT_TRUE(S_ISFIFO(StatOf(fifo).st_mode));

    // A device of our own where the system lets us make one; /dev/null
    // itself only where the tests cannot replace it anyway.
    std::string device = folder.File("null");
    if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0 ||
        ::access(device.c_str(), W_OK) != 0) {
        fs::remove(device);
        device = RunningAsRoot() ? "" : "/dev/null";
    }
    if (!device.empty()) {
        EXPECT_TRUE(AtomicFile::WriteWhole(device, std::string(100000, 'x')));
        EXPECT_TRUE(S_ISCHR(StatOf(device).st_mode));
    }

    fs::create_directory(folder / "levels");
    AtomicFile intoFolder(folder.File("levels"));
    EXPECT_FALSE(intoFolder.Open());
    EXPECT_EQ(intoFolder.error(), EISDIR);
    EXPECT_TRUE(fs::is_empty(folder / "levels"));
    Names expected{"levels", "pipe"};
    if (device == folder.File("null"))
        expected.insert(expected.begin() + 1, "null");
    EXPECT_EQ(folder.Entries(), expected);
}

// The save opens the path as given and lets the kernel follow the links, so
// when the kernel refuses to follow one, the file behind it stays as it is.
TEST(AtomicFile, TheKernelDecidesWhetherALinkIsFollowed) {
    TempFolder folder;
    const std::string victim = folder.File("victim.gvl");
    WriteAll(victim, "the victim's level");
    fs::create_symlink(victim, folder / "shared.gvl");
    fs::create_symlink(folder / "created.gvl", folder / "planted.gvl");
    for (const char* link : {"shared.gvl", "planted.gvl"}) {
        KernelRefusesPath ops(folder.File(link));
        AtomicFile file(folder.File(link), ops);
        EXPECT_FALSE(file.Open()) << link;
        EXPECT_EQ(file.error(), EACCES) << link;
    }
    EXPECT_EQ(ReadAll(victim), "the victim's level");
    EXPECT_EQ(folder.Entries(), (Names{"planted.gvl", "shared.gvl", "victim.gvl"}));
    EXPECT_TRUE(fs::is_symlink(folder / "shared.gvl"));
}

// With fs.protected_symlinks on, a link that another user planted in a
// sticky folder such as /tmp leads no save of root's onto the file it names,
// whether that file exists or not; root's own link there still works.
TEST(AtomicFile, ProtectedSymlinksHoldForLinksInStickyFolders) {
    if (!RunningAsRoot())
        GTEST_SKIP() << "needs root to plant another user's link";
    ProtectedSymlinks setting;
    if (!setting.on)
        GTEST_SKIP() << "fs.protected_symlinks is off and cannot be set here";
    TempFolder folder;
    const fs::path sticky = folder / "sticky";
    fs::create_directory(sticky);
    ASSERT_EQ(::chmod(sticky.c_str(), 01777), 0);
    const std::string victim = folder.File("victim.gvl");
    WriteAll(victim, "root's own level");
    fs::create_symlink(victim, sticky / "shared.gvl");
    fs::create_symlink(folder / "new.gvl", sticky / "dangling.gvl");
    for (const char* link : {"shared.gvl", "dangling.gvl"})
        ASSERT_EQ(::lchown((sticky / link).c_str(), kNobody, kNoGroup), 0);
    fs::create_symlink(folder / "mine.gvl", sticky / "mine.gvl");

    const LevelData level = [] {
        LevelData l;
        l.ApplyNewLevel(NewLevelParameters{});
        return l;
    }();
    EXPECT_FALSE(LevelFile::Write(level, (sticky / "shared.gvl").string()));
    EXPECT_FALSE(LevelFile::Write(level, (sticky / "dangling.gvl").string()));
    EXPECT_EQ(ReadAll(victim), "root's own level");
    EXPECT_TRUE(fs::is_symlink(sticky / "shared.gvl"));
    EXPECT_TRUE(LevelFile::Write(level, (sticky / "mine.gvl").string()));
    EXPECT_EQ(ReadAll(folder.File("mine.gvl")), LevelFile::Serialize(level));
    EXPECT_EQ(folder.Entries(), (Names{"mine.gvl", "sticky", "victim.gvl"}));
}

// A file the user may not write is not replaced, even in a folder the user
// may write: read-only, or another user's without write permission.
TEST(AtomicFile, AFileTheUserCannotWriteFailsTheSave) {
    TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directory(home);
    const std::string readOnly = (home / "readonly.gvl").string();
    const std::string others = (home / "others.gvl").string();
    WriteAll(readOnly, "read-only level");
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    if (RunningAsRoot()) {
        // Root's file in nobody's folder, and nobody's read-only one.
        WriteAll(others, "root's level");
        ASSERT_EQ(::chown(home.c_str(), kNobody, kNoGroup), 0);
        ASSERT_EQ(::chown(readOnly.c_str(), kNobody, kNoGroup), 0);
    }
    const std::string report = Unprivileged([&] {
        std::string failures;
        AtomicFile file(readOnly);
        if (file.Open() || file.error() != EACCES)
            failures += "a read-only file opened; ";
        if (RunningAsRoot() && AtomicFile::WriteWhole(others, "new"))
            failures += "another user's file replaced; ";
        return failures;
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(ReadAll(readOnly), "read-only level");
    if (fs::exists(others)) {
        EXPECT_EQ(ReadAll(others), "root's level");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(home), {}), RunningAsRoot() ? 2 : 1);
}

TEST(AtomicFile, AReplacedFileKeepsItsModeOwnerAndGroupAndLosesItsHardLinks) {
    TempFolder folder;
    const std::string target = folder.File("level.gvl");
    WriteAll(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
    fs::create_hard_link(target, folder / "hard.gvl");
    ASSERT_TRUE(AtomicFile::WriteWhole(target, "new"));
    EXPECT_EQ(StatOf(target).st_mode & 07777, 0604u);
    EXPECT_EQ(ReadAll(target), "new");
    EXPECT_EQ(ReadAll(folder.File("hard.gvl")), "old");

    // Special bits stay while the owner and group do; where the process may
    // not give the file its old owner, they go.
    if (RunningAsRoot()) {
        ASSERT_EQ(::chown(target.c_str(), kNobody, kNoGroup), 0);
    }
    ASSERT_EQ(::chmod(target.c_str(), 06750), 0); // after the chown, which clears them
    ASSERT_TRUE(AtomicFile::WriteWhole(target, "newer"));
    struct stat kept = StatOf(target);
    EXPECT_EQ(kept.st_mode & 07777, 06750u);
    if (RunningAsRoot()) {
        EXPECT_EQ(kept.st_uid, kNobody);
        EXPECT_EQ(kept.st_gid, kNoGroup);
    }
    FaultyFileOps noChown;
    noChown.failChown = true;
    ASSERT_TRUE(AtomicFile::WriteWhole(target, "newest", noChown));
    EXPECT_EQ(StatOf(target).st_mode & 07777, 0750u);
    EXPECT_EQ(ReadAll(target), "newest");
    EXPECT_EQ(folder.Entries(), (Names{"hard.gvl", "level.gvl"}));
}

// The temporary name is short, so any name the folder takes saves, with
// unnamed temporary files and with named ones.
TEST(AtomicFile, TheLongestNamesSave) {
    TempFolder folder;
    LevelData level;
    level.ApplyNewLevel(NewLevelParameters{});
    for (std::size_t length : {249u, 255u}) {
        const std::string name = std::string(length - 4, 'n') + ".gvl";
        for (bool unnamed : {true, false}) {
            FaultyFileOps ops;
            ops.noUnnamedFiles = !unnamed;
            EXPECT_TRUE(LevelFile::Write(level, folder.File(name), ops)) << length;
            EXPECT_TRUE(LevelFile::Write(level, folder.File(name), ops)) << length; // replaced
            EXPECT_EQ(folder.Entries(), Names{name});
        }
        fs::remove(folder / name);
    }
}

// A save killed while it writes leaves the old file and nothing else: the
// temporary file has no name until it is complete.
TEST(AtomicFile, AKilledSaveLeavesNoTemporaryFile) {
    if (!UnnamedFilesWork())
        GTEST_SKIP() << "the temporary folder's file system has no unnamed files (O_TMPFILE)";
    struct KilledWhileWriting : FileOps {
        long Write(int fd, const void* data, std::size_t size) override {
            (void)FileOps::Write(fd, data, size / 2);
            std::raise(SIGKILL);
            return -1;
        }
    };
    TempFolder folder;
    const std::string target = folder.File("level.gvl");
    for (bool hadFile : {true, false}) {
        if (hadFile)
            WriteAll(target, "old");
        const ChildEnd end = InChild([&] {
            KilledWhileWriting ops;
            (void)AtomicFile::WriteWhole(target, std::string(1 << 20, 'x'), ops);
            return std::string("not killed");
        });
        EXPECT_FALSE(end.exited);
        EXPECT_EQ(end.status, SIGKILL);
        EXPECT_EQ(folder.Entries(), hadFile ? Names{"level.gvl"} : Names{});
        if (hadFile) {
            EXPECT_EQ(ReadAll(target), "old");
        }
        fs::remove(target);
    }
}

// A signal that arrives while the complete file goes from its temporary
// name to its own waits until it is there.
TEST(AtomicFile, ASignalWaitsWhileTheFileTakesItsPlace) {
    struct SignalledWhileLinking : FileOps {
        bool Link(int fd, const std::string& path) override {
            std::raise(SIGTERM);
            return FileOps::Link(fd, path);
        }
        bool Rename(const std::string& from, const std::string& to) override {
            std::raise(SIGTERM);
            return FileOps::Rename(from, to);
        }
    };
    TempFolder folder;
    const std::string target = folder.File("level.gvl");
    for (bool hadFile : {true, false}) {
        for (bool unnamed : {true, false}) {
            if (hadFile)
                WriteAll(target, "old");
            const ChildEnd end = InChild([&] {
                std::signal(SIGTERM, SIG_DFL);
                struct Ops : SignalledWhileLinking {
                    bool unnamedFiles = true;
                    int Open(const std::string& path, int flags, mode_t mode) override {
                        if ((flags & O_TMPFILE) == O_TMPFILE && !unnamedFiles) {
                            errno = EOPNOTSUPP;
                            return -1;
                        }
                        return FileOps::Open(path, flags, mode);
                    }
                } ops;
                ops.unnamedFiles = unnamed;
                (void)AtomicFile::WriteWhole(target, "complete", ops);
                return std::string("the signal was lost");
            });
            EXPECT_FALSE(end.exited) << hadFile << unnamed;
            EXPECT_EQ(end.status, SIGTERM);
            EXPECT_EQ(ReadAll(target), "complete") << hadFile << unnamed;
            EXPECT_EQ(folder.Entries(), Names{"level.gvl"}) << hadFile << unnamed;
            fs::remove(target);
        }
    }
}

// Beyond the file-size limit a write fails and so does the save, cleanly:
// the program goes on, the old file stays, no temporary file is left.
TEST(AtomicFile, TheFileSizeLimitFailsTheSaveCleanly) {
    TempFolder folder;
    const std::string target = folder.File("level.gvl");
    for (bool unnamed : {true, false}) {
        WriteAll(target, "old");
        const ChildEnd end = InChild([&] {
            const rlimit limit{4096, 4096};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return std::string("no limit set");
            AtomicFile::IgnoreFileSizeSignal();
            FaultyFileOps ops;
            ops.noUnnamedFiles = !unnamed;
            AtomicFile file(target, ops);
            if (!file.Open())
                return std::string("not opened");
            file.Write(std::string(100000, 'x'));
            if (file.Commit())
                return std::string("saved beyond the limit");
            return file.error() == EFBIG ? std::string() : std::string("not EFBIG");
        });
        EXPECT_TRUE(end.exited) << "ended by signal " << end.status;
        EXPECT_EQ(end.report, "") << unnamed;
        EXPECT_EQ(ReadAll(target), "old");
        EXPECT_EQ(folder.Entries(), Names{"level.gvl"});
    }
}

// Where the folder takes no temporary file, a writable target can still be
// written in place when the caller asks for it.
TEST(AtomicFile, InPlaceWhenTheFolderRefusesTemporaryFiles) {
    TempFolder folder;
    const std::string target = folder.File("valid.log");
    const auto write = [&](AtomicFile::Fallback fallback, FaultyFileOps& ops) {
        return AtomicFile::WriteWhole(target, "new report\n", ops, fallback);
    };
    FaultyFileOps refused;
    refused.refuseTemporary = true;
    WriteAll(target, "an older and longer report\n");
    EXPECT_FALSE(write(AtomicFile::Fallback::None, refused));
    EXPECT_EQ(ReadAll(target), "an older and longer report\n");
    EXPECT_TRUE(write(AtomicFile::Fallback::InPlace, refused));
    EXPECT_EQ(ReadAll(target), "new report\n");

    FaultyFileOps noTruncate = refused;
    noTruncate.failTruncate = true;
    WriteAll(target, "old");
    EXPECT_FALSE(write(AtomicFile::Fallback::InPlace, noTruncate));
    EXPECT_EQ(ReadAll(target), "old");

    fs::remove(target);
    EXPECT_FALSE(write(AtomicFile::Fallback::InPlace, refused));
    EXPECT_TRUE(folder.Entries().empty());

    // A folder the user may not write, holding a log the user may.
    const fs::path locked = folder / "locked";
    fs::create_directory(locked);
    const std::string log = (locked / "valid.log").string();
    WriteAll(log, "an older and longer report\n");
    if (RunningAsRoot()) {
        ASSERT_EQ(::chown(locked.c_str(), kNobody, kNoGroup), 0);
        ASSERT_EQ(::chown(log.c_str(), kNobody, kNoGroup), 0);
    }
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    const std::string report = Unprivileged([&] {
        std::string failures;
        if (AtomicFile::WriteWhole(log, "refused\n"))
            failures += "a temporary file was made; ";
        if (!AtomicFile::WriteWhole(log, "in place\n", FileOps::Default(),
                                    AtomicFile::Fallback::InPlace))
            failures += "not written in place; ";
        return failures;
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(ReadAll(log), "in place\n");
    ::chmod(locked.c_str(), 0755);
}
