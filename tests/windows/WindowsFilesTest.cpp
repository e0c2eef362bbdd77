// The file layer on Windows: what the POSIX cases of AtomicFileTest and
// LevelFileTest hold, for Windows's own hazards (device names, read-only
// files, files held open, names beyond MAX_PATH and outside ASCII).
#include "check/Validator.h"
#include "level/AtomicFile.h"
#include "level/LevelFile.h"
#include "level/Utf16.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

LevelData SmallLevel() {
    LevelData level;
    level.AllocateLayers(32, 32);
    level.title = "Windows";
    level.background[3][4] = 17;
    return level;
}

// A handle on the file as another program would hold it.
class HeldFile {
public:
    HeldFile(const std::string& path, DWORD access, DWORD share)
        : handle(::CreateFileW(Utf16::Widen(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~HeldFile() {
        if (handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle);
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool held() const { return handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle;
};

std::vector<std::wstring> WideEntries(const TempFolder& folder) {
    std::vector<std::wstring> names;
    for (const auto& entry : fs::directory_iterator(folder.path))
        names.push_back(entry.path().filename().wstring());
    return names;
}

} // namespace

// Lines::Text ends every line with CR LF, through the buffer's edges and in
// blocks larger than it; Binary writes the bytes as given.
TEST(WindowsFiles, TextLinesEndInCrLfAndBinaryStaysAsWritten) {
    TempFolder folder;
    std::string lines;
    for (std::size_t length : {0u, 1u, 65533u, 65534u, 65535u, 65536u, 200000u, 0u, 7u})
        lines += std::string(length, 'x') + '\n';
    lines += "\r\nno line end";
    ASSERT_TRUE(AtomicFile::WriteWhole(folder.File("text"), lines, FileOps::Default(),
                                       AtomicFile::Fallback::None, AtomicFile::Lines::Text));
    EXPECT_TRUE(ReadAll(folder.File("text")) == TextFile(lines));
    EXPECT_NE(TextFile(lines), lines);

    AtomicFile pieces(folder.File("pieces"), FileOps::Default(), AtomicFile::Fallback::None,
                      AtomicFile::Lines::Text);
    ASSERT_TRUE(pieces.Open());
    for (char c : lines)
        pieces.Put(c);
    ASSERT_TRUE(pieces.Commit());
    EXPECT_TRUE(ReadAll(folder.File("pieces")) == TextFile(lines));

    ASSERT_TRUE(AtomicFile::WriteWhole(folder.File("binary"), lines));
    EXPECT_TRUE(ReadAll(folder.File("binary")) == lines);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"binary", "pieces", "text"}));
}

// valid.log and an export are text; the level file is not.
TEST(WindowsFiles, TheLogIsTextAndTheLevelFileBinary) {
    TempFolder folder;
    const LevelData level = SmallLevel();
    ASSERT_TRUE(LevelFile::Write(level, folder.File("level.gvl")));
    EXPECT_TRUE(ReadAll(folder.File("level.gvl")) == LevelFile::Serialize(level));
    const ValidationReport report = ValidateLevelData(level);
    ASSERT_TRUE(WriteValidationLog(report, folder.File("valid.log")));
    const std::string log = ReadAll(folder.File("valid.log"));
    EXPECT_EQ(log, TextFile(ValidationLogText(report)));
    EXPECT_NE(log.find("\r\n"), std::string::npos);
}

// A device name, in any folder and letter case, is the device: written in
// place as on Linux a device is, never replaced by a file or created as
// one, and refused as a level.
TEST(WindowsFiles, DeviceNamesAreNeverFiles) {
    TempFolder folder;
    for (const char* name : {"NUL", "nul", "Nul.gvl", "NUL "}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(AtomicFile::WriteWhole(folder.File(name), "gone\n"));
        EXPECT_TRUE(LevelFile::Write(SmallLevel(), folder.File(name)));
        const LevelFile::ReadResult read = LevelFile::Read(folder.File(name));
        EXPECT_FALSE(read);
        EXPECT_EQ(read.failure, "is not a regular file");
    }
    for (const char* name : {"COM1", "com9.log", "LPT1", "AUX", "PRN", "CON"}) {
        SCOPED_TRACE(name);
        // Whether the device takes the bytes depends on the machine; a file
        // by that name is never made.
        (void)AtomicFile::WriteWhole(folder.File(name), "bytes\n");
        EXPECT_FALSE(LevelFile::Read(folder.File(name)));
    }
    EXPECT_TRUE(folder.Entries().empty());
    FileOps& files = FileOps::Default();
    EXPECT_FALSE(files.Rename(folder.File("x"), folder.File("NUL")));
    EXPECT_FALSE(files.Remove(folder.File("NUL")));
}

// A read-only file is not overwritten, and what failed leaves nothing.
TEST(WindowsFiles, AReadOnlyFileIsNotOverwritten) {
    TempFolder folder;
    const std::string path = folder.File("kept.gvl");
    WriteAll(path, "read-only level");
    ASSERT_TRUE(::SetFileAttributesW(Utf16::Widen(path).c_str(), FILE_ATTRIBUTE_READONLY));
    {
        AtomicFile file(path);
        EXPECT_FALSE(file.Open());
        EXPECT_EQ(file.error(), EACCES);
    }
    EXPECT_FALSE(LevelFile::Write(SmallLevel(), path));
    EXPECT_TRUE(ReadAll(path) == "read-only level");
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"kept.gvl"}));
    ::SetFileAttributesW(Utf16::Widen(path).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A file another program holds without sharing fails the save with the old
// bytes kept. One held by a reader that shares, as Tessel's own reader
// does, is replaced where the system renames over an open file (Windows 10
// on NTFS); elsewhere (Wine) the save fails as a whole.
TEST(WindowsFiles, AFileHeldOpenIsReplacedOnlyWhenTheHolderShares) {
    TempFolder folder;
    const std::string path = folder.File("held.gvl");
    const LevelData level = SmallLevel();
    {
        WriteAll(path, "old");
        HeldFile locked(path, GENERIC_READ | GENERIC_WRITE, 0);
        ASSERT_TRUE(locked.held());
        EXPECT_FALSE(LevelFile::Write(level, path));
        const LevelFile::ReadResult read = LevelFile::Read(path);
        EXPECT_FALSE(read);
        EXPECT_EQ(read.failure, "Permission denied");
    }
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"held.gvl"}));
    {
        HeldFile reader(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
        ASSERT_TRUE(reader.held());
        const bool replaced = LevelFile::Write(level, path);
        EXPECT_TRUE(ReadAll(path) == (replaced ? LevelFile::Serialize(level) : "old"));
    }
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"held.gvl"}));
}

// Names outside ASCII reach the system as the UTF-16 they stand for, and
// paths beyond MAX_PATH work as any other.
TEST(WindowsFiles, UnicodeAndLongPathsWork) {
    TempFolder folder;
    const LevelData level = SmallLevel();
    const std::string name = "\xC3\xA9t\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xAE.gvl";
    const std::string path = Utf16::Utf8Of(folder.path) + "\\" + name;
    ASSERT_TRUE(LevelFile::Write(level, path));
    EXPECT_EQ(WideEntries(folder), (std::vector<std::wstring>{L"\u00E9t\u00E9 \u65E5\u672C "
                                                              L"\U0001F3AE.gvl"}));
    const LevelFile::ReadResult read = LevelFile::Read(path);
    ASSERT_TRUE(read) << read.failure;
    EXPECT_EQ(read->title, "Windows");

    std::string deep = Utf16::Utf8Of(folder.path);
    for (int i = 0; deep.size() < 400; ++i) {
        deep += "\\a-folder-name-of-forty-letters-" + std::to_string(100000 + i);
        ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + Utf16::Widen(deep)).c_str(), nullptr))
            << deep;
    }
    const std::string longPath = deep + "\\level.gvl";
    ASSERT_GT(longPath.size(), std::size_t(MAX_PATH));
    for (int road = 0; road < 2; ++road) { // a new file, then a replacement
        AtomicFile file(longPath);
        ASSERT_TRUE(file.Open()) << "road " << road << ": " << file.error();
        file.Write(LevelFile::Serialize(level));
        ASSERT_TRUE(file.Commit()) << file.error();
    }
    const LevelFile::ReadResult longRead = LevelFile::Read(longPath);
    ASSERT_TRUE(longRead) << longRead.failure;
    const ValidationReport report = ValidateLevelData(level);
    EXPECT_TRUE(WriteValidationLog(report, deep + "\\valid.log"));
    std::error_code ec;
    fs::remove_all(L"\\\\?\\" + folder.path.wstring() + L"\\a-folder-name-of-forty-letters-100000",
                   ec);
}

// Two names of one file have one identity; two files have two.
TEST(WindowsFiles, IdentityTellsFilesApart) {
    TempFolder folder;
    WriteAll(folder.File("one"), "1");
    WriteAll(folder.File("two"), "2");
    FileStat a, b, c;
    FileOps& files = FileOps::Default();
    ASSERT_TRUE(files.StatName(folder.File("one"), a));
    ASSERT_TRUE(files.StatName(Utf16::Utf8Of(folder.path) + "/./ONE", b));
    ASSERT_TRUE(files.StatName(folder.File("two"), c));
    EXPECT_TRUE(S_ISREG(a.st_mode));
    EXPECT_EQ(a.st_dev, b.st_dev);
    EXPECT_EQ(a.st_ino, b.st_ino);
    EXPECT_FALSE(a.st_dev == c.st_dev && a.st_ino == c.st_ino);
    FileStat dir;
    ASSERT_TRUE(files.StatName(Utf16::Utf8Of(folder.path), dir));
    EXPECT_TRUE(S_ISDIR(dir.st_mode));
}

// A symbolic link keeps pointing at the file it names, which is the one
// replaced: the link itself is never replaced.
TEST(WindowsFiles, ALinkIsFollowedAndKept) {
    TempFolder folder;
    WriteAll(folder.File("real.gvl"), "old");
    const std::wstring link = Utf16::Widen(folder.File("link.gvl"));
    if (!::CreateSymbolicLinkW(link.c_str(), L"real.gvl",
                               SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
        GTEST_SKIP() << "this system makes no symbolic links (error " << ::GetLastError() << ")";
    FileStat named;
    if (!FileOps::Default().StatName(folder.File("link.gvl"), named) || !S_ISLNK(named.st_mode))
        GTEST_SKIP() << "this system says it made a symbolic link, but shows no reparse point";
    const LevelData level = SmallLevel();
    ASSERT_TRUE(LevelFile::Write(level, folder.File("link.gvl")));
    ASSERT_TRUE(FileOps::Default().StatName(folder.File("link.gvl"), named));
    EXPECT_TRUE(S_ISLNK(named.st_mode));
    EXPECT_TRUE(ReadAll(folder.File("real.gvl")) == LevelFile::Serialize(level));
}

// A save killed before it is complete leaves the old file and no temporary
// file: the temporary goes with the process's handles. The temporary is
// there, under its name, while the save runs.
TEST(WindowsFilesDeathTest, AKilledSaveLeavesNoTemporaryFile) {
    TempFolder folder;
    // The child that dies runs this test again from its start: it saves
    // where the parent looks, not into a folder of its own.
    if (std::getenv("TESSEL_KILLED_SAVE") == nullptr)
        ASSERT_EQ(::_putenv_s("TESSEL_KILLED_SAVE", folder.File("level.gvl").c_str()), 0);
    const std::string path = std::getenv("TESSEL_KILLED_SAVE");
    WriteAll(path, "old");
    {
        AtomicFile running(folder.File("running.gvl"));
        ASSERT_TRUE(running.Open());
        running.Write(std::string(100000, 'x'));
        EXPECT_EQ(folder.Entries().size(), std::size_t(2)); // level.gvl and the temporary
    }
    EXPECT_EXIT(
        {
            AtomicFile file(path);
            if (!file.Open())
                std::_Exit(1);
            file.Write(std::string(200000, 'x')); // more than the buffer: on disk
            ::TerminateProcess(::GetCurrentProcess(), 7);
        },
        testing::ExitedWithCode(7), "");
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"level.gvl"}));
    EXPECT_EQ(ReadAll(path), "old");
    ::_putenv_s("TESSEL_KILLED_SAVE", "");
}
