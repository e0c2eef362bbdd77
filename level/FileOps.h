#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

// The file-system calls that AtomicFile makes. The default forwards to POSIX;
// tests derive from it to inject failures at any step.
class FileOps {
public:
    virtual ~FileOps() = default;
    // Returns a descriptor or -1.
    virtual int Open(const std::string& path, int flags, mode_t mode);
    // Returns the bytes written or -1; may write fewer than asked.
    virtual long Write(int fd, const void* data, std::size_t size);
    virtual bool Flush(int fd);
    virtual bool Close(int fd);
    virtual bool Rename(const std::string& from, const std::string& to);
    virtual bool Remove(const std::string& path);

    // The process-wide POSIX implementation.
    static FileOps& Default();
};
