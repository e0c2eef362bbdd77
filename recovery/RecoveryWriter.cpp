/*
 * Keeps one recovery copy up to date on a worker thread, so that callers hand over a snapshot and
 * go on. Start takes the lock file and then starts the worker; Write and Remove fill a single
 * request slot that Run empties, a newer request replacing one still waiting. The busy flag,
 * guarded by mutex like the slot, marks a file operation under way in the worker or in WriteNow,
 * so that the two do not touch the copy at once. Used snapshots come back through TakeSpare for
 * Refill to fill again.
 */
#include "recovery/RecoveryWriter.h"

#include "level/AtomicFile.h"
#include "recovery/CopyTeam.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// The writer's file calls, with every file they create made for the owner
// alone (0600) from the start: the copy never shows another mode, not even
// between its link into place and a chmod.
class PrivateFileOps : public FileOps {
public:
    explicit PrivateFileOps(FileOps& next) : ops(next) {}
    int Open(const std::string& path, int flags, mode_t mode) override {
        // Keeps at most the owner's read and write bits: 0644 becomes 0600. O_TMPFILE includes the
        // O_DIRECTORY bit, so opening a folder matches too, where the mode has no effect.
        return ops.Open(path, flags, (flags & (O_CREAT | O_TMPFILE)) ? (mode & 0600) : mode);
    }
    bool Stat(int fd, struct stat& info) override { return ops.Stat(fd, info); }
    bool StatName(const std::string& path, struct stat& info) override {
        return ops.StatName(path, info);
    }
    std::string PathOf(int fd, const std::string& openedAs) override {
        return ops.PathOf(fd, openedAs);
    }
    long Write(int fd, const void* data, std::size_t size) override {
        return ops.Write(fd, data, size);
    }
    bool Truncate(int fd) override { return ops.Truncate(fd); }
    bool Flush(int fd) override { return ops.Flush(fd); }
    bool Close(int fd) override { return ops.Close(fd); }
    bool Link(int fd, const std::string& path) override { return ops.Link(fd, path); }
    bool Chown(int fd, uid_t owner, gid_t group) override { return ops.Chown(fd, owner, group); }
    // Masked here as well, or a chmod after creation would widen the mode again.
    bool Chmod(int fd, mode_t mode) override { return ops.Chmod(fd, mode & 0600); }
    bool Rename(const std::string& from, const std::string& to) override {
        return ops.Rename(from, to);
    }
    bool Remove(const std::string& path) override { return ops.Remove(path); }
    void SyncFolder(const std::string& folder) override { ops.SyncFolder(folder); }

private:
    FileOps& ops;
};

// Unique among the editors that ever write into the folder: the process id,
// which the system reuses, and when and by chance it started.
std::string NewName() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    std::random_device random;
    return std::to_string(micros) + "-" + std::to_string(::getpid()) + "-" +
           std::to_string(random() % 100000);
}

// An all-zero layer of other's size; unallocated like other.
CellLayer LayerLike(const CellLayer& other) {
    return other.isAllocated() ? CellLayer(other.width(), other.height()) : CellLayer();
}

} // namespace

void RecoveryWriter::Snapshot::Refill(std::shared_ptr<Snapshot>& into, const LevelData& level,
                                      const std::string& levelPath) {
    // Equal sizes let the buffers be reused, and keep the copy below, counted by the source's
    // cells, within the target's memory.
    const auto fits = [](const CellLayer& mine, const CellLayer& theirs) {
        return mine.isAllocated() == theirs.isAllocated() && mine.width() == theirs.width() &&
               mine.height() == theirs.height();
    };
    // Memory another holder still reads (the writer, say) is never written.
    if (!into || into.use_count() != 1 || !fits(into->level.background, level.background) ||
        !fits(into->level.foreground, level.foreground)) {
        auto fresh = std::make_shared<Snapshot>();
        fresh->level.background = LayerLike(level.background);
        fresh->level.foreground = LayerLike(level.foreground);
        into = std::move(fresh);
    }
    LevelData& target = into->level;
    // The fields go one by one into a snapshot that may be reused: a new LevelData field left out
    // here would keep its value from an earlier refill.
    target.width = level.width;
    target.height = level.height;
    target.playersAllowed = level.playersAllowed;
    target.title = level.title;
    target.description = level.description;
    target.filePath = level.filePath;
    target.tileMapPath = level.tileMapPath;
    target.strings = level.strings;
    target.scripts = level.scripts;
    target.isOpen = level.isOpen;
    target.isModified = level.isModified;
    into->levelPath = levelPath;
    // Copy returns once the bytes are in place, so the level may be edited as soon as Refill is
    // back. A cell is one byte, hence cellCount as the size.
    CopyTeam::Shared().Copy({
        {target.background.data(), level.background.data(), level.background.cellCount()},
        {target.foreground.data(), level.foreground.data(), level.foreground.cellCount()},
    });
}

RecoveryWriter::RecoveryWriter(RecoveryStore recoveryStore, FileOps& fileOps)
    : store(std::move(recoveryStore)), ops(fileOps), name(NewName()) {}

RecoveryWriter::~RecoveryWriter() {
    if (worker.joinable()) {
        {
            std::lock_guard lock(mutex);
            // Without keep, the removal replaces a write still waiting; with keep, that write is
            // carried out before the worker ends.
            if (!keep) {
                request = Request::Remove;
                pending.reset();
            }
            stopping = true;
        }
        wake.notify_all();
        worker.join();
    }
    // Comes after the join: until then the worker may still change the copy, and a free lock would
    // let another editor claim it as an orphan.
    if (lockFd >= 0) {
        if (!keep)
            ::unlink(store.LockPath(name).c_str());
        ::close(lockFd);
    }
}

bool RecoveryWriter::Start() {
    if (Started())
        return true;
    if (!store.MakeFolder()) {
        startError = errno ? errno : EIO;
        return false;
    }
    const int fd =
        ::open(store.LockPath(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Taken before close, which may change errno; EIO stands in for 0.
        startError = errno ? errno : EIO;
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    // The lock is held before the worker exists, so no copy it writes is without a held lock.
    lockFd = fd;
    worker = std::thread([this] { Run(); });
    return true;
}

void RecoveryWriter::Write(std::shared_ptr<const Snapshot> snapshot) {
    if (!Started())
        return;
    {
        std::lock_guard lock(mutex);
        // If two calls come before the worker takes the first, the first snapshot is dropped
        // unwritten.
        request = Request::Write;
        pending = std::move(snapshot);
    }
    wake.notify_all();
}

void RecoveryWriter::Remove() {
    if (!Started())
        return;
    {
        std::lock_guard lock(mutex);
        // Dropping a waiting write keeps it from bringing the copy back after the removal; a write
        // already under way finishes first.
        request = Request::Remove;
        pending.reset();
    }
    wake.notify_all();
}

bool RecoveryWriter::WriteNow(std::shared_ptr<const Snapshot> snapshot) {
    if (!Started())
        return false;
    {
        std::unique_lock lock(mutex);
        // An older request left in the slot could run after this write and replace or remove the
        // newer copy.
        request = Request::None;
        pending.reset();
        idle.wait(lock, [this] { return !busy; });
        busy = true; // the worker stays out while this thread writes
    }
    // Called with the mutex free, because WriteCopy locks it itself to record the outcome.
    const bool done = WriteCopy(*snapshot);
    {
        std::lock_guard lock(mutex);
        busy = false;
    }
    idle.notify_all();
    return done;
}

void RecoveryWriter::WaitIdle() {
    std::unique_lock lock(mutex);
    // Looking at busy alone would miss a request that the worker has not taken yet.
    idle.wait(lock, [this] { return !busy && request == Request::None; });
}

int RecoveryWriter::TakeWriteFailure() {
    std::lock_guard lock(mutex);
    // Reading clears it: after ENOSPC and then EIO, the first call returns ENOSPC and the next 0.
    return std::exchange(writeFailure, 0);
}

std::shared_ptr<RecoveryWriter::Snapshot> RecoveryWriter::TakeSpare() {
    std::lock_guard lock(mutex);
    // A spare that someone else still holds stays here for a later call; the caller gets nothing
    // now.
    if (!spare || spare.use_count() != 1)
        return nullptr;
    // Every snapshot handed over was made as a mutable one (Refill).
    return std::const_pointer_cast<Snapshot>(std::exchange(spare, nullptr));
}

int RecoveryWriter::WrittenCount() {
    std::lock_guard lock(mutex);
    return written;
}

void RecoveryWriter::Run() {
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || (request != Request::None && !busy); });
        if (busy)
            continue;
        // Emptying the slot before the work leaves room for a new request meanwhile.
        const Request now = std::exchange(request, Request::None);
        std::shared_ptr<const Snapshot> snapshot = std::move(pending);
        if (now == Request::None && stopping)
            break;
        // Set before the unlock: WaitIdle would otherwise find the slot empty and return while the
        // work is still to be done.
        busy = true;
        lock.unlock();
        if (now == Request::Write && snapshot)
            WriteCopy(*snapshot);
        else if (now == Request::Remove)
            ::unlink(CopyPath().c_str());
        lock.lock();
        // Done after the write, when the worker no longer reads the snapshot; it takes the place
        // of an earlier spare.
        if (snapshot)
            spare = std::move(snapshot); // its memory serves the next one
        busy = false;
        idle.notify_all();
        // A request that came in during the work, such as the destructor's removal, gets another
        // round first.
        if (stopping && request == Request::None)
            break;
    }
}

bool RecoveryWriter::WriteCopy(const Snapshot& snapshot) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const std::string bytes = RecoveryCopy::Serialize(
        snapshot.level, snapshot.levelPath,
        std::chrono::duration_cast<std::chrono::seconds>(now).count(), ::getpid());
    // Declared before file, which works through it, and so destroyed after it.
    PrivateFileOps privateOps(ops);
    AtomicFile file(CopyPath(), privateOps);
    bool done = file.Open();
    if (done) {
        file.Write(bytes);
        done = file.Commit();
    }
    std::lock_guard lock(mutex);
    // The first failure is kept until TakeWriteFailure fetches it, and it is made nonzero, since 0
    // there means none.
    if (done)
        ++written;
    else if (!writeFailure)
        writeFailure = file.error() ? file.error() : (errno ? errno : EIO);
    return done;
}
