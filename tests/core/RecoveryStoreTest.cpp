// Recovery copies: their file format, the writer that keeps one copy per
// editor behind a lock, and the store that finds, adopts, discards and keeps
// aside the copies of editors that no longer run.

#include "recovery/RecoveryStore.h"
#include "level/LevelFile.h"
#include "recovery/RecoveryCopy.h"
#include "recovery/RecoveryWriter.h"
#include "support/FaultyFileOps.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <sys/stat.h>

namespace {

// The marks sit where a layout mistake would show: an inner background cell, the last foreground
// cell of the 40 by 24 map (39, 23), the script in slot 15, and title bytes above 0x7F that a text
// conversion would alter. The caller's mark tells one level from another after a round trip.
LevelData EditedLevel(std::uint8_t mark) {
    LevelData level;
    level.ApplyNewLevel(NewLevelParameters{40, 24, "tilemap.bmp"});
    level.background[3][5] = mark;
    level.foreground[39][23] = 7;
    level.title = "Caf\xe9 \x80";
    level.scripts[15] = "kept";
    return level;
}

// The snapshot owns copies of level and path, so the caller's level may change or go away while
// the writer thread still works on it.
std::shared_ptr<const RecoveryWriter::Snapshot> SnapshotOf(const LevelData& level,
                                                           const std::string& path) {
    return std::make_shared<RecoveryWriter::Snapshot>(RecoveryWriter::Snapshot{level, path});
}

// A file that cannot be opened reads as an empty string, which RecoveryCopy::Parse refuses, so a
// missing copy shows up as a failed parse in the tests.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The stream is a temporary, so it is flushed and closed at the end of the statement, and the
// bytes can be read back at once. A file already there is replaced.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

TEST(RecoveryCopy, HoldsTheLevelFileItsPathTimeAndWriter) {
    const LevelData level = EditedLevel(9);
    // The empty path stands for a level without a file. The last path holds a line feed and a line
    // that ends in a number, so a parser that looked for line ends instead of using the stored
    // length would cut it short.
    for (const std::string& path : {std::string("/home/d/levels/one.gvl"), std::string(),
                                    std::string("odd\nname 12\n.gvl")}) {
        const std::string bytes = RecoveryCopy::Serialize(level, path, 1766100000, 4321);
        std::string failure;
        const std::optional<RecoveryCopy> copy = RecoveryCopy::Parse(bytes, failure);
        ASSERT_TRUE(copy) << failure;
        EXPECT_EQ(copy->levelPath, path);
        EXPECT_EQ(copy->writtenAt, 1766100000);
        EXPECT_EQ(copy->writerPid, 4321);
        EXPECT_EQ(LevelFile::Serialize(copy->level), LevelFile::Serialize(level));
        // The level lies in the copy as its file would hold it.
        EXPECT_TRUE(bytes.ends_with(LevelFile::Serialize(level)));
    }
}

TEST(RecoveryCopy, DamagedCopiesAreRefusedWithAReason) {
    const std::string good = RecoveryCopy::Serialize(EditedLevel(1), "/a.gvl", 5, 6);
    // The handwritten copies show the layout: a field name with a byte count, then that many
    // bytes. "path 999" promises far more bytes than follow. "time 2" has the right count, but its
    // two bytes "xy" are no number, so a correct length alone must not be enough.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"another file", LevelFile::Serialize(EditedLevel(1))},
        {"cut in the header", good.substr(0, 30)},
        {"path longer than the file", "Tessel recovery copy 1\npath 999\n/a.gvl\n"},
        {"time not a number", "Tessel recovery copy 1\npath 0\n\ntime 2\nxy\nwriter 1\n1\nlevel\n"},
        {"cut in the level", good.substr(0, good.size() - 100)},
    };
    for (const auto& c : cases) {
        std::string failure;
        EXPECT_FALSE(RecoveryCopy::Parse(c.bytes, failure)) << c.name;
        EXPECT_FALSE(failure.empty()) << c.name;
    }
}

TEST(RecoveryStore, FolderFollowsXdgStateHomeElseHome) {
    // The values are copied into strings before the first setenv, since changing the environment
    // may invalidate what getenv returned. Afterwards the two pointers serve only to tell whether
    // the variable was set.
    const char* oldState = std::getenv("XDG_STATE_HOME");
    const char* oldHome = std::getenv("HOME");
    const std::string savedState = oldState ? oldState : "";
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", "/home/d", 1);
    setenv("XDG_STATE_HOME", "/s", 1);
    EXPECT_EQ(RecoveryStore::DefaultFolder(), "/s/tessel/recovery");
    setenv("XDG_STATE_HOME", "relative", 1); // not absolute: ignored
    EXPECT_EQ(RecoveryStore::DefaultFolder(), "/home/d/.local/state/tessel/recovery");
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(RecoveryStore::DefaultFolder(), "/home/d/.local/state/tessel/recovery");
    // A variable that was unset is unset again rather than set to an empty text. The checks above
    // are EXPECTs, which do not return early, so the environment shared by the whole test process
    // is put back even when one fails.
    oldState ? setenv("XDG_STATE_HOME", savedState.c_str(), 1) : unsetenv("XDG_STATE_HOME");
    oldHome ? setenv("HOME", savedHome.c_str(), 1) : unsetenv("HOME");
}

TEST(RecoveryWriter, WritesInTheBackgroundWithMode0600AndRemovesOnRequestAndAtTheEnd) {
    TempFolder temp;
    const RecoveryStore store(temp.File("state/tessel/recovery"));
    std::string copyPath;
    {
        // The writer lives in an inner scope so that its destructor has run before the folder is
        // checked for leftovers.
        RecoveryWriter writer(store);
        ASSERT_TRUE(writer.Start());
        copyPath = writer.CopyPath();
        struct stat folder {};
        ASSERT_EQ(::stat(store.Folder().c_str(), &folder), 0);
        // The mask drops the file type bits that st_mode also carries.
        EXPECT_EQ(folder.st_mode & 0777, 0700u);

        const LevelData level = EditedLevel(4);
        writer.Write(SnapshotOf(level, "/x/one.gvl"));
        // Write only queues the snapshot for the background thread, so the file may be read only
        // once the writer is idle. The same holds for Remove further down.
        writer.WaitIdle();
        struct stat file {};
        ASSERT_EQ(::stat(copyPath.c_str(), &file), 0);
        EXPECT_EQ(file.st_mode & 0777, 0600u);
        std::string failure;
        const auto copy = RecoveryCopy::Parse(ReadFile(copyPath), failure);
        ASSERT_TRUE(copy) << failure;
        EXPECT_EQ(copy->levelPath, "/x/one.gvl");
        EXPECT_EQ(copy->writerPid, ::getpid());
        EXPECT_EQ(LevelFile::Serialize(copy->level), LevelFile::Serialize(level));

        // The newest snapshot wins.
        writer.Write(SnapshotOf(EditedLevel(5), "/x/one.gvl"));
        // Whether the writer skips the snapshot with mark 5 or writes it first depends on timing;
        // both are allowed, as long as mark 6 is on disk when the writer is idle.
        writer.Write(SnapshotOf(EditedLevel(6), ""));
        writer.WaitIdle();
        const auto newest = RecoveryCopy::Parse(ReadFile(copyPath), failure);
        ASSERT_TRUE(newest);
        EXPECT_EQ(newest->level.background[3][5], 6);
        EXPECT_EQ(newest->levelPath, "");

        writer.Remove();
        writer.WaitIdle();
        EXPECT_FALSE(std::filesystem::exists(copyPath));
        // Remove deletes the copy but does not stop the writer: the next snapshot makes the file
        // again.
        writer.Write(SnapshotOf(EditedLevel(7), ""));
        writer.WaitIdle();
        EXPECT_TRUE(std::filesystem::exists(copyPath));
    }
    // A clean end leaves nothing behind, lock included.
    EXPECT_TRUE(std::filesystem::is_empty(store.Folder()));
}

TEST(RecoveryWriter, AFolderThatCannotBeMadeOrWrittenIsReported) {
    TempFolder temp;
    // A plain file stands where a folder would be needed, so the path below it cannot be created,
    // whatever rights the test runs with.
    WriteFile(temp.File("file"), "x");
    RecoveryWriter blocked(RecoveryStore(temp.File("file/tessel/recovery")));
    EXPECT_FALSE(blocked.Start());
    EXPECT_NE(blocked.StartError(), 0);
    blocked.Write(SnapshotOf(EditedLevel(1), "")); // does nothing
    blocked.WaitIdle();

    FaultyFileOps full;
    full.failWriteCall = 0;
    RecoveryWriter writer(RecoveryStore(temp.File("state")), full);
    // The fault hits writing alone, so starting still succeeds. The error then reaches the caller
    // through TakeWriteFailure, because Write itself returns before the disk is touched.
    ASSERT_TRUE(writer.Start());
    writer.Write(SnapshotOf(EditedLevel(1), ""));
    writer.WaitIdle();
    EXPECT_EQ(writer.TakeWriteFailure(), ENOSPC);
    EXPECT_EQ(writer.TakeWriteFailure(), 0); // said once
    EXPECT_FALSE(std::filesystem::exists(writer.CopyPath()));
}

TEST(RecoveryStore, OnlyCopiesOfEditorsThatNoLongerRunAreOrphansNewestFirst) {
    TempFolder temp;
    const RecoveryStore store(temp.File("recovery"));
    // Held by pointer so that the test can end this writer at a chosen moment, before the last
    // look at the folder.
    auto running = std::make_unique<RecoveryWriter>(store);
    ASSERT_TRUE(running->Start());
    running->Write(SnapshotOf(EditedLevel(1), "/running.gvl"));
    running->WaitIdle();
    EXPECT_TRUE(store.FindOrphans().empty()); // its lock is held

    // Two editors that ended without removing their copies (a kill), the
    // older written first.
    std::string olderName;
    for (const char* path : {"/older.gvl", "/newer.gvl"}) {
        RecoveryWriter gone(store);
        ASSERT_TRUE(gone.Start());
        ASSERT_TRUE(gone.WriteNow(SnapshotOf(EditedLevel(2), path)));
        // Without Keep the destructor at the end of this pass would remove the copy, and there
        // would be no orphan to find.
        gone.Keep();
        if (olderName.empty())
            olderName = gone.Name();
    }
    // The copies say their time in seconds; set the older one's back.
    {
        std::string failure;
        const std::string olderPath = store.CopyPath(olderName);
        auto copy = RecoveryCopy::Parse(ReadFile(olderPath), failure);
        ASSERT_TRUE(copy);
        // Both copies may be written within the same second, which would leave their order open.
        // Moving the older one back by 60 seconds makes the expected order certain.
        WriteFile(olderPath, RecoveryCopy::Serialize(copy->level, copy->levelPath,
                                                     copy->writtenAt - 60, copy->writerPid));
    }
    // The returned orphans hold the locks of their copies for as long as they are kept, so this
    // vector must stay alive for the next search to find nothing.
    std::vector<RecoveryStore::Orphan> orphans = store.FindOrphans();
    ASSERT_EQ(orphans.size(), 2u);
    EXPECT_EQ(orphans[0].copy->levelPath, "/newer.gvl");
    EXPECT_EQ(orphans[1].copy->levelPath, "/older.gvl");
    // While one start holds them, another finds none of them.
    EXPECT_TRUE(store.FindOrphans().empty());

    // Adopted: the copy becomes the running writer's, and is its to remove.
    ASSERT_TRUE(store.Adopt(orphans[0], running->Name()));
    std::string failure;
    EXPECT_EQ(RecoveryCopy::Parse(ReadFile(running->CopyPath()), failure)->levelPath, "/newer.gvl");
    // Let go: kept for the next start.
    RecoveryStore::LetGo(orphans[1]);
    // The search runs before the old vector is replaced. Had orphans[1] not been let go, its lock
    // would still be held at this point and the older copy would not be found.
    orphans = store.FindOrphans();
    ASSERT_EQ(orphans.size(), 1u);
    EXPECT_EQ(orphans[0].copy->levelPath, "/older.gvl");
    // Discarded: nothing of it stays.
    EXPECT_TRUE(store.Discard(orphans[0]));
    EXPECT_TRUE(store.FindOrphans().empty());
    // Ending the writer removes the copy it adopted together with its own lock, which leaves the
    // folder empty.
    running.reset();
    EXPECT_TRUE(std::filesystem::is_empty(store.Folder()));
}

TEST(RecoveryStore, ADamagedCopyIsKeptAsideNeverDeletedAndNotOfferedAgain) {
    TempFolder temp;
    const RecoveryStore store(temp.File("recovery"));
    // No writer is started here that would make the folder, so the test makes it before placing
    // the file.
    ASSERT_TRUE(store.MakeFolder());
    const std::string good = RecoveryCopy::Serialize(EditedLevel(1), "/a.gvl", 5, 6);
    WriteFile(store.CopyPath("cut"), good.substr(0, good.size() / 2));
    std::vector<RecoveryStore::Orphan> orphans = store.FindOrphans();
    ASSERT_EQ(orphans.size(), 1u);
    // A copy that cannot be parsed is still returned as an orphan, with no copy and a reason, so
    // the caller can tell the user and keep the bytes.
    EXPECT_FALSE(orphans[0].copy);
    EXPECT_FALSE(orphans[0].failure.empty());
    const std::string aside = store.KeepAside(orphans[0]);
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(ReadFile(aside), good.substr(0, good.size() / 2));
    EXPECT_TRUE(store.FindOrphans().empty());
    EXPECT_EQ(temp.Entries().size(), 1u);
}

TEST(RecoveryWriter, ASnapshotRefillsTheMemoryOfTheOneWrittenBefore) {
    TempFolder temp;
    RecoveryWriter writer{RecoveryStore(temp.File("recovery"))};
    ASSERT_TRUE(writer.Start());
    std::shared_ptr<RecoveryWriter::Snapshot> snapshot;
    RecoveryWriter::Snapshot::Refill(snapshot, EditedLevel(1), "/a.gvl");
    const std::uint8_t* cells = snapshot->level.background.data();
    writer.Write(snapshot);
    // The test gives up its own reference. A snapshot that someone else still holds is not
    // refilled in place, so keeping it would defeat the reuse checked below.
    snapshot.reset();
    writer.WaitIdle();
    std::shared_ptr<RecoveryWriter::Snapshot> spare = writer.TakeSpare();
    ASSERT_TRUE(spare);
    EXPECT_FALSE(writer.TakeSpare()); // handed out once
    const LevelData next = EditedLevel(9);
    RecoveryWriter::Snapshot::Refill(spare, next, "/b.gvl");
    // The same address shows that the cells were copied into the memory already there; the next
    // check shows that the new level replaced the old one.
    EXPECT_EQ(spare->level.background.data(), cells);
    EXPECT_EQ(LevelFile::Serialize(spare->level), LevelFile::Serialize(next));
    EXPECT_EQ(spare->levelPath, "/b.gvl");
    // Another size: fresh memory.
    LevelData other;
    other.ApplyNewLevel(NewLevelParameters{8, 8, "tilemap.bmp"});
    RecoveryWriter::Snapshot::Refill(spare, other, "");
    EXPECT_EQ(LevelFile::Serialize(spare->level), LevelFile::Serialize(other));
}

namespace {

// A level of the given size whose cells differ from round to round, so
// that a snapshot that kept any cell of an earlier round shows it.
LevelData MarkedLevel(int width, int height, unsigned round) {
    LevelData level;
    level.ApplyNewLevel(NewLevelParameters{width, height, "tilemap.bmp"});
    // The round number enters the seed, so two rounds of the same size get different cells. The
    // arithmetic is unsigned and wraps, which is well defined.
    std::uint32_t state = round * 2654435761u + 7;
    for (CellLayer* layer : {&level.background, &level.foreground})
        for (std::size_t i = 0; i < layer->cellCount(); ++i) {
            // The state runs on from one layer into the next, so the foreground does not repeat
            // the background. The cell takes the top 8 bits, because the low bits of such a
            // generator repeat after short periods.
            state = state * 1664525u + 1013904223u;
            layer->data()[i] = std::uint8_t(state >> 24);
        }
    level.title = "round " + std::to_string(round);
    return level;
}

} // namespace

// Refills across sizes, large enough for the cells to be copied by several
// threads and odd enough that no share divides them evenly: the snapshot
// always holds exactly the level of the last refill.
TEST(RecoveryWriter, ARefilledSnapshotHoldsTheLevelAcrossSizeChanges) {
    // 1031 by 2053 and 2053 by 1031 both have 2116643 cells, yet the switch between them expects
    // fresh memory: the width and height must match, not just the number of cells.
    const struct {
        int width, height;
        bool reused; // the memory of the refill before serves
    } steps[] = {
        {1, 1, false},       {1031, 2053, false}, {1031, 2053, true},
        {2053, 1031, false}, {2053, 1031, true},  {7, 3, false},
        {1031, 2053, false}, {1, 1, false},       {1, 1, true},
    };
    std::shared_ptr<RecoveryWriter::Snapshot> snapshot;
    unsigned round = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message()
                     << step.width << " x " << step.height << ", round " << round);
        const LevelData level = MarkedLevel(step.width, step.height, ++round);
        // Taken before the refill, which may replace the snapshot. In the first round it is null,
        // so no reuse can be reported.
        const std::uint8_t* before = snapshot ? snapshot->level.background.data() : nullptr;
        RecoveryWriter::Snapshot::Refill(snapshot, level, "/r.gvl");
        ASSERT_TRUE(snapshot);
        EXPECT_EQ(snapshot->level.background.data() == before, step.reused);
        EXPECT_TRUE(snapshot->level.background == level.background);
        EXPECT_TRUE(snapshot->level.foreground == level.foreground);
        // Texts and sizes too; compared whole, since a report of two such
        // files would be megabytes long.
        EXPECT_TRUE(LevelFile::Serialize(snapshot->level) == LevelFile::Serialize(level));
    }
}

// While the writer still writes a snapshot, a refill leaves it alone: the
// copy on disk is the level handed over, and the refill a whole new one.
TEST(RecoveryWriter, ARefillWhileTheWriterHoldsTheSnapshotLeavesItAlone) {
    // Holds the writer thread inside its first Write call until the test opens the gate. Waiting
    // releases the mutex, so the test can look at writing and set open meanwhile. Since open stays
    // true, later writes pass straight through. It is declared before the writer and so is
    // destroyed after it.
    struct Gated : FileOps {
        std::mutex mutex;
        std::condition_variable changed;
        bool writing = false;
        bool open = false;
        long Write(int fd, const void* data, std::size_t size) override {
            std::unique_lock lock(mutex);
            writing = true;
            changed.notify_all();
            changed.wait(lock, [this] { return open; });
            return FileOps::Write(fd, data, size);
        }
    } gated;
    TempFolder temp;
    RecoveryWriter writer(RecoveryStore(temp.File("recovery")), gated);
    ASSERT_TRUE(writer.Start());
    const LevelData first = MarkedLevel(1031, 2053, 1);
    std::shared_ptr<RecoveryWriter::Snapshot> snapshot;
    RecoveryWriter::Snapshot::Refill(snapshot, first, "/a.gvl");
    // A second reference to the object handed over, so its cells can still be checked after
    // snapshot points elsewhere.
    const std::shared_ptr<const RecoveryWriter::Snapshot> handed = snapshot;
    writer.Write(handed);
    {
        std::unique_lock lock(gated.mutex);
        // The predicate also covers a writer that reached the gate before this wait began and
        // whose notification nobody heard.
        gated.changed.wait(lock, [&] { return gated.writing; });
    }
    const LevelData second = MarkedLevel(1031, 2053, 2);
    // From here until the gate opens only EXPECTs are used. An ASSERT that returned early would
    // leave the writer thread blocked in Write.
    EXPECT_FALSE(writer.TakeSpare()); // still being written
    RecoveryWriter::Snapshot::Refill(snapshot, second, "/b.gvl");
    EXPECT_NE(snapshot.get(), handed.get());
    EXPECT_TRUE(snapshot->level.background == second.background);
    EXPECT_TRUE(snapshot->level.foreground == second.foreground);
    EXPECT_TRUE(handed->level.background == first.background);
    EXPECT_TRUE(handed->level.foreground == first.foreground);
    {
        std::lock_guard lock(gated.mutex);
        // Set under the mutex, so the change cannot fall between the writer's test of open and its
        // going to sleep, which would lose the wake-up.
        gated.open = true;
    }
    gated.changed.notify_all();
    writer.WaitIdle();
    std::string failure;
    const auto copy = RecoveryCopy::Parse(ReadFile(writer.CopyPath()), failure);
    ASSERT_TRUE(copy) << failure;
    EXPECT_EQ(copy->levelPath, "/a.gvl");
    EXPECT_TRUE(LevelFile::Serialize(copy->level) == LevelFile::Serialize(first));
}

TEST(RecoveryStore, TheLockOfAnEditorGoneWithoutACopyIsCleanedAway) {
    TempFolder temp;
    const RecoveryStore store(temp.File("recovery"));
    RecoveryWriter running(store);
    ASSERT_TRUE(running.Start());
    ASSERT_TRUE(store.MakeFolder());
    // The file exists but nobody holds a lock on it, as after an editor that ended abruptly. The
    // running writer has no copy either, so the held lock alone tells the two apart.
    WriteFile(store.LockPath("gone"), "");
    EXPECT_TRUE(store.FindOrphans().empty());
    EXPECT_FALSE(std::filesystem::exists(store.LockPath("gone")));
    EXPECT_TRUE(std::filesystem::exists(store.LockPath(running.Name()))); // still held
}

// The copy is made for its owner alone from its creation on, never linked
// into place with a wider mode first.
TEST(RecoveryWriter, EveryFileItCreatesIsTheOwnersAlone) {
    struct Recording : FileOps {
        std::vector<mode_t> created;
        int Open(const std::string& path, int flags, mode_t mode) override {
            // O_TMPFILE consists of several bits, one of them shared with O_DIRECTORY, so all of
            // them must match; a plain test for any bit would also count opening a folder.
            if (flags & O_CREAT || (flags & O_TMPFILE) == O_TMPFILE)
                created.push_back(mode);
            return FileOps::Open(path, flags, mode);
        }
    } recording;
    TempFolder temp;
    RecoveryWriter writer(RecoveryStore(temp.File("recovery")), recording);
    ASSERT_TRUE(writer.Start());
    writer.Write(SnapshotOf(EditedLevel(1), ""));
    writer.WaitIdle();
    // The second write covers replacing a copy that already exists, which may take another path
    // than creating the first.
    writer.Write(SnapshotOf(EditedLevel(2), ""));
    writer.WaitIdle();
    ASSERT_FALSE(recording.created.empty());
    // 0177 covers every permission except reading and writing by the owner. Mode 0600 leaves 0,
    // while 0644 would leave 044 and fail.
    for (const mode_t mode : recording.created)
        EXPECT_EQ(mode & 0177, 0u) << std::oct << mode;
}
