#include "level/AtomicFile.h"

#include "level/Utf16.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#ifdef _WIN32
#include <process.h>
#else
#include <pthread.h>
#include <unistd.h>
#endif

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr int kNameAttempts = 100;

std::string FolderOf(const std::string& path) {
    return Utf16::Utf8Of(Utf16::PathOf(path).parent_path());
}

std::uint64_t ProcessId() {
#ifdef _WIN32
    return std::uint64_t(::_getpid());
#else
    return std::uint64_t(::getpid());
#endif
}

// A short name beside the target, so that it fits in any folder that holds
// the target's own name: ".tessel-" and eight letters or digits.
std::string TemporaryName(const std::string& folder) {
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t x = (std::uint64_t(ProcessId()) << 40) ^ counter.fetch_add(1) ^
                      std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    // splitmix64, so that names of one process differ in every place
    x += 0x9e3779b97f4a7c15u;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9u;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebu;
    x ^= x >> 31;
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = ".tessel-";
    for (int i = 0; i < 8; ++i, x /= 36)
        name += digits[x % 36];
    return folder.empty() ? name : Utf16::Utf8Of(Utf16::PathOf(folder) / name);
}

bool SameFile(const FileStat& a, const FileStat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Holds back every signal that can be held while the complete file goes
// from a temporary name to its own, so that no signal ends the process with
// the temporary name left in the folder.
#ifdef _WIN32
// Windows ends a process without signals that could be held; the rename
// itself is one step.
class SignalsHeld {
public:
    SignalsHeld() = default;
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
};
#else
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &before);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before;
};
#endif

} // namespace

AtomicFile::AtomicFile(std::string targetPath, FileOps& fileOps, Fallback whenNoTemporary,
                       Lines lines)
    : ops(fileOps), fallback(whenNoTemporary), target(std::move(targetPath)) {
#ifdef _WIN32
    crLf = lines == Lines::Text;
#else
    (void)lines;
#endif
}

AtomicFile::~AtomicFile() {
    if (!committed)
        Abandon();
}

void AtomicFile::IgnoreFileSizeSignal() {
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

bool AtomicFile::Open() {
    if (road != Road::None || committed || hasFailed)
        return false;
    if (target.empty()) {
        errno = ENOENT;
        return Fail();
    }
    if (!OpenTarget())
        return Fail();
    if (road != Road::InPlace && !CreateTemporary()) {
        const int why = errno;
        if (fallback != Fallback::InPlace || road != Road::Replace) {
            errno = why;
            return Fail();
        }
        // The folder takes no new file, but the target may be written.
        if (!ops.Truncate(targetFd))
            return Fail();
        road = Road::InPlace;
        inPlaceIsRegular = true;
        fd = targetFd;
        targetFd = -1;
    }
    if (targetFd >= 0) {
        (void)ops.Close(targetFd);
        targetFd = -1;
    }
    buffer.reserve(kBufferSize);
    return true;
}

// Opens the target as the kernel resolves it and chooses the road. A target
// that cannot be opened for writing, other than one not there yet, fails.
bool AtomicFile::OpenTarget() {
    targetFd = ops.Open(target, O_WRONLY | O_NOCTTY, 0);
    FileStat info;
    if (targetFd < 0) {
        if (errno != ENOENT)
            return false;
        FileStat name;
        if (!ops.StatName(target, name) || !S_ISLNK(name.st_mode)) {
            road = Road::Create;
            place = target;
            return true;
        }
        // A link to a file not there yet. The kernel follows it to create
        // the file, which shows where the file goes; the empty file goes
        // again at once, and the complete one is linked there on Commit.
        targetFd = ops.Open(target, O_WRONLY | O_CREAT | O_NOCTTY, 0666);
        if (targetFd < 0 || !ops.Stat(targetFd, info))
            return false;
        if (S_ISREG(info.st_mode) && info.st_size == 0) {
            road = Road::Create;
            place = ops.PathOf(targetFd, target);
            FileStat named;
            if (place.empty() || !ops.StatName(place, named) || !SameFile(named, info)) {
                errno = ESTALE;
                return false;
            }
            return ops.Remove(place);
        }
        // Someone else created it meanwhile: it is an existing file now.
    } else if (!ops.Stat(targetFd, info)) {
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        // A device or a FIFO: written as any program writes to it.
        road = Road::InPlace;
        fd = targetFd;
        targetFd = -1;
        return true;
    }
    road = Road::Replace;
    existing = info;
    place = ops.PathOf(targetFd, target);
    FileStat named;
    // The path must still name the file opened (not one moved or deleted
    // meanwhile) before anything is renamed over it.
    if (place.empty() || !ops.StatName(place, named) || !SameFile(named, info)) {
        errno = ESTALE;
        return false;
    }
    return true;
}

// An unnamed file in the folder where the file goes, else one with a short
// name that no other file has.
bool AtomicFile::CreateTemporary() {
    const std::string folder = FolderOf(place);
    const mode_t mode = road == Road::Create ? 0666 : 0600;
    fd = ops.Open(folder.empty() ? "." : folder, O_TMPFILE | O_WRONLY, mode);
    if (fd >= 0) {
        unnamed = true;
        return true;
    }
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name = TemporaryName(folder);
        fd = ops.Open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY, mode);
        if (fd >= 0) {
            temporary = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

void AtomicFile::Write(std::string_view bytes) {
    Write(bytes.data(), bytes.size());
}

void AtomicFile::Put(char c) {
    if (crLf && c == '\n') {
        Write(&c, 1);
        return;
    }
    if (buffer.size() == kBufferSize && !FlushBuffer())
        return;
    if (!hasFailed)
        buffer.push_back(c);
}

void AtomicFile::Write(const void* data, std::size_t size) {
    if (hasFailed || fd < 0) {
        hasFailed = true;
        return;
    }
    const char* bytes = static_cast<const char*>(data);
    if (crLf) {
        WriteLines(bytes, size);
        return;
    }
    if (buffer.size() + size <= kBufferSize) {
        buffer.insert(buffer.end(), bytes, bytes + size);
        return;
    }
    if (!FlushBuffer())
        return;
    if (size < kBufferSize) {
        buffer.insert(buffer.end(), bytes, bytes + size);
        return;
    }
    // Large blocks go straight to the file.
    WriteOut(bytes, size);
}

// Text lines: the bytes go through the buffer, each line feed with a
// carriage return before it.
void AtomicFile::WriteLines(const char* bytes, std::size_t size) {
    const char* end = bytes + size;
    while (bytes < end && !hasFailed) {
        // Room for at least one byte and a CR LF.
        if (kBufferSize - buffer.size() < 3 && !FlushBuffer())
            return;
        const std::size_t room = kBufferSize - 2 - buffer.size();
        const char* stop = bytes + std::min<std::size_t>(room, std::size_t(end - bytes));
        const char* feed = std::find(bytes, stop, '\n');
        buffer.insert(buffer.end(), bytes, feed);
        bytes = feed;
        if (feed != stop) {
            buffer.push_back('\r');
            buffer.push_back('\n');
            ++bytes;
        }
    }
}

bool AtomicFile::FlushBuffer() {
    WriteOut(buffer.data(), buffer.size());
    buffer.clear();
    return !hasFailed;
}

void AtomicFile::WriteOut(const char* bytes, std::size_t size) {
    while (size > 0 && !hasFailed) {
        const long written = ops.Write(fd, bytes, size);
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            Fail();
            return;
        }
        bytes += written;
        size -= std::size_t(written);
    }
}

bool AtomicFile::Commit() {
    if (committed)
        return false;
    if (fd < 0 || hasFailed) {
        hasFailed = true;
        Abandon();
        return false;
    }
    if (!FlushBuffer())
        return false;
    switch (road) {
    case Road::InPlace: {
        // Devices and FIFOs have nothing to make durable.
        if (inPlaceIsRegular && !ops.Flush(fd))
            return Fail();
        const bool closed = ops.Close(fd);
        fd = -1;
        if (!closed)
            return Fail();
        break;
    }
    case Road::Replace:
        if (!KeepOwnerAndMode() || !ops.Flush(fd) || !PlaceTemporary())
            return Fail();
        break;
    case Road::Create:
        if (!ops.Flush(fd) || !PlaceTemporary())
            return Fail();
        break;
    case Road::None:
        return Fail();
    }
    committed = true;
    return true;
}

// The old file's owner and group where the process may give them, and its
// mode; a set-user-ID or set-group-ID bit goes when the owner or group it
// stood for could not be kept.
bool AtomicFile::KeepOwnerAndMode() {
    mode_t mode = existing.st_mode & 07777;
    if (!ops.Chown(fd, existing.st_uid, existing.st_gid)) {
        mode &= ~mode_t(S_ISUID);
        if (!ops.Chown(fd, uid_t(-1), existing.st_gid))
            mode &= ~mode_t(S_ISGID);
    }
    return ops.Chmod(fd, mode);
}

// Gives the complete, flushed file its place. A new file is linked straight
// to its name, which fails if anything took that name meanwhile; a
// replacement is renamed over the old file.
bool AtomicFile::PlaceTemporary() {
    [[maybe_unused]] SignalsHeld held;
    const std::string folder = FolderOf(place);
    if (unnamed && road == Road::Create) {
        if (!ops.Link(fd, place))
            return false;
        const bool closed = ops.Close(fd);
        fd = -1;
        if (!closed) {
            const int why = errno;
            (void)ops.Remove(place);
            errno = why;
            return false;
        }
        ops.SyncFolder(folder);
        return true;
    }
    for (int attempt = 0; unnamed && temporary.empty(); ++attempt) {
        const std::string name = TemporaryName(folder);
        if (ops.Link(fd, name))
            temporary = name;
        else if (errno != EEXIST || attempt + 1 == kNameAttempts)
            return false;
    }
    const bool closed = ops.Close(fd);
    fd = -1;
    if (!closed || !ops.Rename(temporary, place))
        return false;
    temporary.clear();
    ops.SyncFolder(folder);
    return true;
}

// Notes the first failure's errno and drops whatever the attempt made.
bool AtomicFile::Fail() {
    if (errorNumber == 0)
        errorNumber = errno != 0 ? errno : EIO;
    hasFailed = true;
    Abandon();
    return false;
}

void AtomicFile::Abandon() {
    const int why = errno;
    if (fd >= 0) {
        (void)ops.Close(fd);
        fd = -1;
    }
    if (targetFd >= 0) {
        (void)ops.Close(targetFd);
        targetFd = -1;
    }
    if (!temporary.empty()) {
        (void)ops.Remove(temporary);
        temporary.clear();
    }
    buffer.clear();
    errno = why;
}

bool AtomicFile::WriteWhole(const std::string& targetPath, std::string_view bytes, FileOps& ops,
                            Fallback fallback, Lines lines) {
    AtomicFile file(targetPath, ops, fallback, lines);
    if (!file.Open())
        return false;
    file.Write(bytes);
    return file.Commit();
}
