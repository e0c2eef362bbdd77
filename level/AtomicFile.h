#pragma once

#include "level/FileOps.h"

#include <string>
#include <string_view>
#include <vector>

// Writes a file so that the old one survives every failure: the bytes go to
// a temporary file in the target's folder, unnamed where the system offers
// it, which takes the target's place only after every write, the flush and
// the close succeeded. Anything short of a successful Commit leaves no
// temporary file behind, and an unnamed one vanishes even when the process
// is killed.
//
// The target is opened through the kernel as given, so links are followed
// under the kernel's rules (fs.protected_symlinks among them) and a file the
// process may not write fails the save. A link keeps pointing at the file it
// names, which is the one replaced; a link to a file not yet there gets the
// file where it points. A replaced file keeps its mode and, where the
// process may set them, its owner and group; a hard link to it is broken,
// as any replacement must. A target that exists and is not a regular file
// (a character device, a FIFO) is written in place; a folder is an error.
class AtomicFile {
public:
    enum class Fallback {
        None,
        // When the folder refuses a temporary file but the target exists and
        // is writable, the target is emptied and written in place.
        InPlace,
    };

    // How lines end in the file. Text ends each line as the system's text
    // files do: every line feed written becomes CR LF on Windows and stays
    // as it is elsewhere. Binary writes the bytes as they are.
    enum class Lines {
        Binary,
        Text,
    };

    explicit AtomicFile(std::string targetPath, FileOps& ops = FileOps::Default(),
                        Fallback fallback = Fallback::None, Lines lines = Lines::Binary);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Opens the target and creates the temporary file. False when either
    // cannot be done; error() says why.
    bool Open();
    // Buffers and writes; after the first failure every later call is a no-op
    // and Commit returns false.
    void Write(std::string_view bytes);
    void Write(const void* data, std::size_t size);
    void Put(char c);
    // Writes out the buffer, flushes, closes and puts the file into place.
    bool Commit();
    bool failed() const { return hasFailed; }
    // The errno of the first failure, 0 while there was none.
    int error() const { return errorNumber; }

    // Convenience: the whole file in one call.
    static bool WriteWhole(const std::string& targetPath, std::string_view bytes,
                           FileOps& ops = FileOps::Default(), Fallback fallback = Fallback::None,
                           Lines lines = Lines::Binary);

    // For a program's start: with SIGXFSZ ignored, a write beyond the
    // file-size limit fails with EFBIG, and the save with it, instead of the
    // signal ending the process with a temporary file left behind.
    static void IgnoreFileSizeSignal();

private:
    // How the bytes reach the target.
    enum class Road {
        None,
        Replace, // a temporary file renamed over an existing regular file
        Create,  // a temporary file that becomes a file not there before
        InPlace, // straight into the target
    };

    bool OpenTarget();
    bool CreateTemporary();
    bool KeepOwnerAndMode();
    bool PlaceTemporary();
    bool Fail();
    bool FlushBuffer();
    void WriteOut(const char* bytes, std::size_t size);
    void WriteLines(const char* bytes, std::size_t size);
    void Abandon();

    FileOps& ops;
    Fallback fallback;
    std::string target;    // as given
    std::string place;     // the file's path once in place
    std::string temporary; // the temporary file's name while it has one
    FileStat existing {};
    std::vector<char> buffer;
    Road road = Road::None;
    int fd = -1;       // what the bytes are written to
    int targetFd = -1; // the open target while the temporary is made
    bool unnamed = false;
    bool inPlaceIsRegular = false;
    bool crLf = false; // line feeds are written as CR LF
    bool hasFailed = false;
    bool committed = false;
    int errorNumber = 0;
};
