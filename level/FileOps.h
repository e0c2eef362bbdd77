#pragma once

#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
// What a file is, as far as saving and reading ask: the POSIX fields that
// AtomicFile and the readers look at. The identity is the volume's serial
// number and the file's 64-bit index; the owner and group are always 0.
struct FileStat {
    std::uint64_t st_dev = 0;
    std::uint64_t st_ino = 0;
    unsigned st_mode = 0;
    std::int64_t st_size = 0;
    unsigned st_uid = 0;
    unsigned st_gid = 0;
};
using uid_t = unsigned;
using gid_t = unsigned;
// Flags that Windows has no counterpart for: an unnamed file is never
// offered (Open fails with EOPNOTSUPP), and the rest change nothing.
#define O_TMPFILE 0x40000000
#define O_CLOEXEC 0
#define O_NOCTTY 0
#define O_NONBLOCK 0
#define O_DIRECTORY 0x20000000
// The file at the path changed while it was being opened: try again.
#define ESTALE EAGAIN
#define S_ISUID 04000
#define S_ISGID 02000
#ifndef S_IFLNK
#define S_IFLNK 0xA000 // a reparse point (a symbolic link, a junction)
#endif
#ifndef S_ISLNK
#define S_ISLNK(m) (((m)&S_IFMT) == S_IFLNK)
#endif
#else
using FileStat = struct stat;
#endif

// The file-system calls that AtomicFile makes, one virtual call per step, so
// that tests can inject a failure at any of them. The default forwards to
// POSIX and Linux. Calls that fail leave errno set.
class FileOps {
public:
    virtual ~FileOps() = default;
    // Returns a descriptor (close-on-exec) or -1. Paths are handed to the
    // kernel as they are, so that it follows links under its own rules.
    // O_TMPFILE fails with EOPNOTSUPP where an unnamed file could not be
    // linked into place afterwards (no /proc).
    virtual int Open(const std::string& path, int flags, mode_t mode);
    // fstat of an open file.
    virtual bool Stat(int fd, FileStat& info);
    // lstat: the name itself, a link not followed.
    virtual bool StatName(const std::string& path, FileStat& info);
    // stat: the file the path leads to, links followed.
    virtual bool StatTarget(const std::string& path, FileStat& info);
    // Where the file open on fd lies, as the kernel recorded it when the
    // path was opened; without /proc, openedAs with its links resolved.
    // "" when unknown. The caller checks that the path names that file.
    virtual std::string PathOf(int fd, const std::string& openedAs);
    // Opens a file to read, never blocking on a FIFO or device; a
    // descriptor or -1.
    virtual int OpenToRead(const std::string& path);
    // Returns the bytes read, 0 at the end, or -1.
    virtual long Read(int fd, void* data, std::size_t size);
    // Returns the bytes written or -1; may write fewer than asked.
    virtual long Write(int fd, const void* data, std::size_t size);
    // Cuts the file to no bytes.
    virtual bool Truncate(int fd);
    virtual bool Flush(int fd);
    virtual bool Close(int fd);
    // Gives the unnamed file open on fd (O_TMPFILE) the name path; fails
    // with EEXIST when the name is taken, whatever it names.
    virtual bool Link(int fd, const std::string& path);
    virtual bool Chown(int fd, uid_t owner, gid_t group);
    virtual bool Chmod(int fd, mode_t mode);
    virtual bool Rename(const std::string& from, const std::string& to);
    virtual bool Remove(const std::string& path);
    // Makes the folder's entries durable; a failure loses nothing that was
    // not already on disk, so there is no result.
    virtual void SyncFolder(const std::string& folder);

    // The process-wide POSIX implementation.
    static FileOps& Default();
};
