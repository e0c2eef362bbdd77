#pragma once

#include "level/FileOps.h"

#include <cstddef>

// Real file calls with one failure injected: a write that fails once
// failWriteAfter bytes have been written, or a failing flush, close or rename.
class FaultyFileOps : public FileOps {
public:
    long failWriteAfter = -1;
    bool failFlush = false;
    bool failClose = false;
    bool failRename = false;
    long written = 0;

    long Write(int fd, const void* data, std::size_t size) override {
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
