// The real file operations make a written file durable before it replaces
// the old one: the temporary file is synced to disk, then renamed into
// place. This program's own fsync, fdatasync and rename note each call and
// hand it on to the C library, so the order of the real calls shows.

#include "check/Exporter.h"
#include "check/Validator.h"
#include "level/AtomicFile.h"
#include "level/LevelFile.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <dlfcn.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// One noted call: a sync of a regular file, or a rename of one.
struct FileCall {
    enum Kind { Sync, Rename } kind;
    ino_t inode = 0;
    std::string renamedTo;
};

bool noting = false;

std::vector<FileCall>& Calls() {
    static std::vector<FileCall> calls;
    return calls;
}

template <typename Function> Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void NoteSync(int fd) {
    struct stat info;
    if (noting && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        Calls().push_back({FileCall::Sync, info.st_ino, {}});
}

} // namespace

extern "C" int fsync(int fd) {
    NoteSync(fd);
    static const auto next = Next<int (*)(int)>("fsync");
    return next(fd);
}

extern "C" int fdatasync(int fd) {
    NoteSync(fd);
    static const auto next = Next<int (*)(int)>("fdatasync");
    return next(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
    struct stat info;
    if (noting && ::lstat(from, &info) == 0)
        Calls().push_back({FileCall::Rename, info.st_ino, to});
    static const auto next = Next<int (*)(const char*, const char*)>("rename");
    return next(from, to);
}

namespace {

LevelData ExportableLevel() {
    LevelData level;
    level.ApplyNewLevel(NewLevelParameters{});
    level.foreground[1][1] = 1; // player 1
    return level;
}

// Each writer the editor and tesselc save through, with the default file
// operations.
const struct {
    const char* name;
    std::function<bool(const std::string& path)> write;
} kWriters[] = {
    {"AtomicFile::WriteWhole",
     [](const std::string& path) { return AtomicFile::WriteWhole(path, "some bytes\n"); }},
    {"LevelFile::Write",
     [](const std::string& path) { return LevelFile::Write(ExportableLevel(), path); }},
    {"ExportLevel",
     [](const std::string& path) { return ExportLevel(ExportableLevel(), path, "level.cpp"); }},
    {"WriteValidationLog",
     [](const std::string& path) {
         return WriteValidationLog(ValidateLevelData(ExportableLevel()), path);
     }},
};

} // namespace

TEST(DefaultFileOps, TheNewFileIsSyncedBeforeItReplacesTheOld) {
    for (const auto& writer : kWriters) {
        TempFolder folder;
        const std::string target = folder.File("target");
        WriteAll(target, "the old file");
        Calls().clear();
        noting = true;
        const bool written = writer.write(target);
        noting = false;
        ASSERT_TRUE(written) << writer.name;

        // The file now at the target is the one that was renamed there, and
        // it was synced before that rename.
        struct stat info;
        ASSERT_EQ(::stat(target.c_str(), &info), 0) << writer.name;
        std::size_t renamed = Calls().size();
        for (std::size_t i = 0; i < Calls().size(); ++i)
            if (Calls()[i].kind == FileCall::Rename && Calls()[i].renamedTo == target)
                renamed = i;
        ASSERT_LT(renamed, Calls().size()) << writer.name << ": no rename into place";
        EXPECT_EQ(Calls()[renamed].inode, info.st_ino) << writer.name;
        bool syncedBefore = false;
        for (std::size_t i = 0; i < renamed; ++i)
            syncedBefore = syncedBefore ||
                           (Calls()[i].kind == FileCall::Sync && Calls()[i].inode == info.st_ino);
        EXPECT_TRUE(syncedBefore) << writer.name
                                  << ": the new file was not synced before the rename";
    }
}
