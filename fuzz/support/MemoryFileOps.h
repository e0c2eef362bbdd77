#pragma once

#include "level/FileOps.h"

#include <map>
#include <string>

// File calls that keep every file in memory, so that a fuzz target can run a
// writer on each input without touching the disk. Descriptors are numbers no
// process has open, so that the writer's own calls on them (fchmod) fail
// harmlessly.
class MemoryFileOps : public FileOps {
public:
    std::map<std::string, std::string> files;
    int opens = 0;

    int Open(const std::string& path, int, mode_t) override {
        ++opens;
        const int fd = kFirstDescriptor + int(open.size());
        open[fd] = path;
        files[path].clear();
        return fd;
    }
    long Write(int fd, const void* data, std::size_t size) override {
        auto it = open.find(fd);
        if (it == open.end())
            return -1;
        files[it->second].append(static_cast<const char*>(data), size);
        return long(size);
    }
    bool Flush(int fd) override { return open.count(fd) == 1; }
    bool Close(int fd) override { return open.erase(fd) == 1; }
    bool Rename(const std::string& from, const std::string& to) override {
        auto it = files.find(from);
        if (it == files.end())
            return false;
        files[to] = std::move(it->second);
        files.erase(from);
        return true;
    }
    bool Remove(const std::string& path) override { return files.erase(path) == 1; }

private:
    static constexpr int kFirstDescriptor = 1 << 24;
    std::map<int, std::string> open;
};
