#pragma once

#include "level/FileOps.h"

#include <cstddef>

// Real file calls with one failure injected: a write that fails once
// failWriteAfter bytes have been written, the write call number
// failWriteCall (counted from 0), or a failing flush, close or rename.
// maxWriteSize makes every write a short one of at most that many bytes.
class FaultyFileOps : public FileOps {
public:
    long failWriteAfter = -1;
    long failWriteCall = -1;
    long maxWriteSize = -1;
    bool failFlush = false;
    bool failClose = false;
    bool failRename = false;
    long written = 0;
    long writeCalls = 0;

    long Write(int fd, const void* data, std::size_t size) override {
        if (writeCalls++ == failWriteCall)
            return -1;
        if (maxWriteSize > 0 && long(size) > maxWriteSize)
            size = std::size_t(maxWriteSize);
        if (failWriteAfter >= 0) {
            long room = failWriteAfter - written;
            if (room <= 0)
                return -1;
            if (long(size) > room)
                size = std::size_t(room); // a short write, then the failure
        }
        long result = FileOps::Write(fd, data, size);
        if (result > 0)
            written += result;
        return result;
    }
    bool Flush(int fd) override { return !failFlush && FileOps::Flush(fd); }
    bool Close(int fd) override {
        bool closed = FileOps::Close(fd);
        return !failClose && closed;
    }
    bool Rename(const std::string& from, const std::string& to) override {
        return !failRename && FileOps::Rename(from, to);
    }
};
