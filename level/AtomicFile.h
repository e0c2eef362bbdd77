#pragma once

#include "level/FileOps.h"

#include <string>
#include <string_view>
#include <vector>

// Writes a file so that the old one survives every failure: the bytes go to
// a temporary file in the target's folder, which replaces the target only
// after every write, the flush and the close succeeded. The target keeps its
// permission bits; a symbolic link keeps pointing at the file it named, which
// is the one replaced. Anything short of a successful Commit removes the
// temporary file.
class AtomicFile {
public:
    explicit AtomicFile(std::string targetPath, FileOps& ops = FileOps::Default());
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file. False when it cannot be created.
    bool Open();
    // Buffers and writes; after the first failure every later call is a no-op
    // and Commit returns false.
    void Write(std::string_view bytes);
    void Write(const void* data, std::size_t size);
    void Put(char c);
    // Writes out the buffer, flushes, closes and renames into place.
    bool Commit();
    bool failed() const { return hasFailed; }

    // Convenience: the whole file in one call.
    static bool WriteWhole(const std::string& targetPath, std::string_view bytes,
                           FileOps& ops = FileOps::Default());

private:
    bool FlushBuffer();
    void WriteOut(const char* bytes, std::size_t size);
    void Abandon();

    FileOps& ops;
    std::string target;
    std::string temporary;
    std::vector<char> buffer;
    int fd = -1;
    bool hasFailed = false;
    bool committed = false;
};
