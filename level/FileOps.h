#pragma once

#include <cstddef>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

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
    virtual bool Stat(int fd, struct stat& info);
    // lstat: the name itself, a link not followed.
    virtual bool StatName(const std::string& path, struct stat& info);
    // Where the file open on fd lies, as the kernel recorded it when the
    // path was opened; without /proc, openedAs with its links resolved.
    // "" when unknown. The caller checks that the path names that file.
    virtual std::string PathOf(int fd, const std::string& openedAs);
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
