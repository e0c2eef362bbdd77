#pragma once

#include "level/FileOps.h"

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <string>

// Real file calls with one failure injected: a write that fails once
// failWriteAfter bytes have been written, the write call number
// failWriteCall (counted from 0), or a failing call of another step.
// maxWriteSize makes every write a short one of at most that many bytes.
// noUnnamedFiles makes the system seem to lack unnamed files (O_TMPFILE),
// refuseTemporary makes the folder refuse every temporary file. injected
// tells whether the failure was met.
class FaultyFileOps : public FileOps {
public:
    long failWriteAfter = -1;
    long failWriteCall = -1;
    long maxWriteSize = -1;
    bool failOpenTarget = false;
    bool failStat = false;
    bool failPathOf = false;
    bool failFlush = false;
    bool failClose = false;
    bool failLink = false;
    bool failChown = false;
    bool failChmod = false;
    bool failTruncate = false;
    bool failRename = false;
    bool noUnnamedFiles = false;
    bool refuseTemporary = false;
    long written = 0;
    long writeCalls = 0;
    bool injected = false;

    int Open(const std::string& path, int flags, mode_t mode) override {
        const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
        const bool temporary = unnamed || (flags & O_EXCL) != 0;
        if (temporary && refuseTemporary)
            return Refuse(EACCES);
        if (unnamed && noUnnamedFiles) {
            errno = EOPNOTSUPP; // a road of its own, not a failure
            return -1;
        }
        if (!temporary && (flags & O_ACCMODE) == O_WRONLY && failOpenTarget)
            return Refuse(EIO);
        return FileOps::Open(path, flags, mode);
    }
    bool Stat(int fd, FileStat& info) override {
        return !Injected(failStat) && FileOps::Stat(fd, info);
    }
    std::string PathOf(int fd, const std::string& openedAs) override {
        return Injected(failPathOf) ? std::string() : FileOps::PathOf(fd, openedAs);
    }
    long Write(int fd, const void* data, std::size_t size) override {
        if (writeCalls++ == failWriteCall)
            return Refuse(ENOSPC);
        if (maxWriteSize > 0 && long(size) > maxWriteSize)
            size = std::size_t(maxWriteSize);
        if (failWriteAfter >= 0) {
            long room = failWriteAfter - written;
            if (room <= 0)
                return Refuse(ENOSPC);
            if (long(size) > room)
                size = std::size_t(room); // a short write, then the failure
        }
        long result = FileOps::Write(fd, data, size);
        if (result > 0)
            written += result;
        return result;
    }
    bool Truncate(int fd) override { return !Injected(failTruncate) && FileOps::Truncate(fd); }
    bool Flush(int fd) override { return !Injected(failFlush) && FileOps::Flush(fd); }
    bool Close(int fd) override {
        bool closed = FileOps::Close(fd);
        return !Injected(failClose) && closed;
    }
    bool Link(int fd, const std::string& path) override {
        return !Injected(failLink) && FileOps::Link(fd, path);
    }
    bool Chown(int fd, uid_t owner, gid_t group) override {
        if (failChown) {
            injected = true;
            errno = EPERM;
            return false;
        }
        return FileOps::Chown(fd, owner, group);
    }
    bool Chmod(int fd, mode_t mode) override {
        return !Injected(failChmod) && FileOps::Chmod(fd, mode);
    }
    bool Rename(const std::string& from, const std::string& to) override {
        return !Injected(failRename) && FileOps::Rename(from, to);
    }

private:
    bool Injected(bool fault) {
        if (fault) {
            injected = true;
            errno = EIO;
        }
        return fault;
    }
    int Refuse(int why) {
        injected = true;
        errno = why;
        return -1;
    }
};
