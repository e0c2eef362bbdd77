/*
 * Wraps the system's file calls one by one, turning their results into descriptors, byte counts or
 * booleans and leaving errno for the caller. Open, Read and Write repeat a call that a signal
 * interrupted. Link depends on /proc, so Open turns down unnamed files without it, while PathOf
 * can fall back on the path that was opened.
 */
#include "level/FileOps.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The kernel's name for an open descriptor, through which an unnamed file is
// linked and an open file's path is read.
std::string ProcPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

bool HaveProc() {
    // Search permission on the folder is what resolving a name inside it takes. The answer is
    // found once and kept for the life of the process.
    static const bool present = ::access("/proc/self/fd", X_OK) == 0;
    return present;
}

} // namespace

int FileOps::Open(const std::string& path, int flags, mode_t mode) {
    // On Linux O_TMPFILE includes the O_DIRECTORY bit, so the whole mask is compared; testing for
    // any shared bit would also catch the plain folder open in SyncFolder.
    if ((flags & O_TMPFILE) == O_TMPFILE && !HaveProc()) {
        errno = EOPNOTSUPP;
        return -1;
    }
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool FileOps::Stat(int fd, FileStat& info) {
    return ::fstat(fd, &info) == 0;
}

bool FileOps::StatName(const std::string& path, FileStat& info) {
    return ::lstat(path.c_str(), &info) == 0;
}

bool FileOps::StatTarget(const std::string& path, FileStat& info) {
    return ::stat(path.c_str(), &info) == 0;
}

std::string FileOps::PathOf(int fd, const std::string& openedAs) {
    if (HaveProc()) {
        char buffer[PATH_MAX + 1];
        // readlink adds no terminating zero, so the string is built from the returned length.
        const ssize_t length = ::readlink(ProcPath(fd).c_str(), buffer, PATH_MAX);
        if (length <= 0 || buffer[0] != '/')
            return {}; // not a path of this file system (a pipe, a socket)
        return std::string(buffer, std::size_t(length));
    }
    // Given a null buffer, realpath allocates the result, which has to be freed here.
    char* resolved = ::realpath(openedAs.c_str(), nullptr);
    if (resolved == nullptr)
        return {};
    std::string path(resolved);
    std::free(resolved);
    return path;
}

int FileOps::OpenToRead(const std::string& path) {
    // Non-blocking, so that a FIFO or device is refused by its reader
    // instead of waiting for a writer; regular files ignore the flag.
    return Open(path, O_RDONLY | O_NONBLOCK, 0);
}

long FileOps::Read(int fd, void* data, std::size_t size) {
    ssize_t got;
    do {
        got = ::read(fd, data, size);
    } while (got < 0 && errno == EINTR);
    return long(got);
}

// A short count is passed on as it is, so the caller has to loop until all bytes are written.
long FileOps::Write(int fd, const void* data, std::size_t size) {
    ssize_t written;
    do {
        written = ::write(fd, data, size);
    } while (written < 0 && errno == EINTR);
    return long(written);
}

bool FileOps::Truncate(int fd) {
    return ::ftruncate(fd, 0) == 0;
}

bool FileOps::Flush(int fd) {
    return ::fsync(fd) == 0;
}

// Not repeated on EINTR: Linux has released the descriptor by then, and a second close could hit a
// file another thread has just opened under the same number.
bool FileOps::Close(int fd) {
    return ::close(fd) == 0;
}

bool FileOps::Link(int fd, const std::string& path) {
    // The /proc entry is itself a symbolic link; without AT_SYMLINK_FOLLOW the call would try to
    // link that entry instead of the open file.
    return ::linkat(AT_FDCWD, ProcPath(fd).c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Changing the owner can clear the set-user-ID and set-group-ID bits, so a mode that carries them
// has to be set afterwards.
bool FileOps::Chown(int fd, uid_t owner, gid_t group) {
    return ::fchown(fd, owner, group) == 0;
}

bool FileOps::Chmod(int fd, mode_t mode) {
    return ::fchmod(fd, mode) == 0;
}

// Replaces an existing file at the target in one step, unlike Link, which fails when the name is
// taken.
bool FileOps::Rename(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool FileOps::Remove(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

void FileOps::SyncFolder(const std::string& folder) {
    // An empty folder means the current one.
    const int fd = Open(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY, 0);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

FileOps& FileOps::Default() {
    static FileOps ops;
    return ops;
}
