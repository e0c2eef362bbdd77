#pragma once

#include "level/FileOps.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <map>
#include <memory>
#include <string>

// File calls that keep every file in memory, so that a fuzz target can run a
// writer on each input without touching the disk. Names map to files as a
// folder does: an unnamed file (O_TMPFILE) has no name until linked, a
// rename moves the name. Every folder exists and takes every name.
class MemoryFileOps : public FileOps {
public:
    std::map<std::string, std::string> files;
    int opens = 0;

    int Open(const std::string& path, int flags, mode_t) override {
        ++opens;
        std::shared_ptr<std::string> file;
        if ((flags & O_TMPFILE) == O_TMPFILE) {
            file = std::make_shared<std::string>();
        } else if (auto it = names.find(path); it != names.end()) {
            if ((flags & O_EXCL) != 0)
                return Refuse(EEXIST);
            file = it->second;
        } else if ((flags & O_CREAT) != 0) {
            file = names[path] = std::make_shared<std::string>();
        } else {
            return Refuse(ENOENT);
        }
        if ((flags & O_TRUNC) != 0)
            file->clear();
        const int fd = nextDescriptor++;
        open[fd] = file;
        return fd;
    }
    bool Stat(int fd, struct stat& info) override {
        auto it = open.find(fd);
        return it != open.end() ? Describe(*it->second, info) : Refuse(EBADF) == 0;
    }
    bool StatName(const std::string& path, struct stat& info) override {
        auto it = names.find(path);
        return it != names.end() ? Describe(*it->second, info) : Refuse(ENOENT) == 0;
    }
    std::string PathOf(int fd, const std::string&) override {
        auto it = open.find(fd);
        if (it != open.end())
            for (const auto& [name, file] : names)
                if (file == it->second)
                    return name;
        return {};
    }
    long Write(int fd, const void* data, std::size_t size) override {
        auto it = open.find(fd);
        if (it == open.end())
            return Refuse(EBADF);
        it->second->append(static_cast<const char*>(data), size);
        return long(size);
    }
    bool Truncate(int fd) override {
        auto it = open.find(fd);
        if (it == open.end())
            return Refuse(EBADF) == 0;
        it->second->clear();
        return true;
    }
    bool Flush(int fd) override { return open.count(fd) == 1; }
    bool Close(int fd) override {
        const bool closed = open.erase(fd) == 1;
        Publish();
        return closed;
    }
    bool Link(int fd, const std::string& path) override {
        auto it = open.find(fd);
        if (it == open.end())
            return Refuse(EBADF) == 0;
        if (names.count(path) != 0)
            return Refuse(EEXIST) == 0;
        names[path] = it->second;
        Publish();
        return true;
    }
    bool Chown(int fd, uid_t, gid_t) override { return open.count(fd) == 1; }
    bool Chmod(int fd, mode_t) override { return open.count(fd) == 1; }
    bool Rename(const std::string& from, const std::string& to) override {
        auto it = names.find(from);
        if (it == names.end())
            return Refuse(ENOENT) == 0;
        auto file = it->second;
        names.erase(it);
        names[to] = std::move(file);
        Publish();
        return true;
    }
    bool Remove(const std::string& path) override {
        if (names.erase(path) != 1)
            return Refuse(ENOENT) == 0;
        Publish();
        return true;
    }
    void SyncFolder(const std::string&) override {}

private:
    static bool Describe(const std::string& file, struct stat& info) {
        info = {};
        info.st_mode = S_IFREG | 0644;
        info.st_size = off_t(file.size());
        info.st_ino = ino_t(reinterpret_cast<std::uintptr_t>(&file));
        return true;
    }
    static int Refuse(int why) {
        errno = why;
        return -1;
    }
    // files mirrors the named files' contents for the oracles, from the
    // last close or change of names on.
    void Publish() {
        files.clear();
        for (const auto& [name, file] : names)
            files[name] = *file;
    }

    // Descriptors are numbers no process has open, so that a stray real
    // call on one fails harmlessly.
    int nextDescriptor = 1 << 24;
    std::map<std::string, std::shared_ptr<std::string>> names;
    std::map<int, std::shared_ptr<std::string>> open;
};
