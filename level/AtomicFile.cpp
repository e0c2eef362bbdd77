#include "level/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

// As many links as the system itself follows before it gives up.
constexpr int kMaxLinkHops = 40;

// A symbolic link is kept: the file it names is the one replaced. The chain
// is followed link by link, so that a link to a file that does not exist yet
// still names where the file goes. "" when the chain cannot be followed (a
// circle, an unreadable link), which makes Open fail.
std::string ResolveTarget(const std::string& path) {
    fs::path current(path);
    std::error_code ec;
    for (int hop = 0; fs::is_symlink(current, ec); ++hop) {
        fs::path next = fs::read_symlink(current, ec);
        if (ec || hop == kMaxLinkHops)
            return {};
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return current.string();
}

std::string TemporaryNameFor(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    fs::path targetPath(target);
    fs::path folder = targetPath.parent_path();
    std::string name = "." + targetPath.filename().string() + ".tmp-" + std::to_string(::getpid()) +
                       "-" + std::to_string(counter++);
    return (folder.empty() ? fs::path(name) : folder / name).string();
}

// After a rename the new directory entry is made durable too; failing here
// loses nothing that was not already on disk, so it is not reported.
void SyncFolderOf(const std::string& target) {
    fs::path folder = fs::path(target).parent_path();
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

} // namespace

AtomicFile::AtomicFile(std::string targetPath, FileOps& fileOps)
    : ops(fileOps), target(ResolveTarget(targetPath)) {}

AtomicFile::~AtomicFile() {
    if (!committed)
        Abandon();
}

bool AtomicFile::Open() {
    if (fd >= 0 || committed)
        return false;
    if (target.empty()) {
        hasFailed = true;
        return false;
    }
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = TemporaryNameFor(target);
        fd = ops.Open(temporary, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        temporary.clear();
        hasFailed = true;
        return false;
    }
    struct stat existing;
    if (::stat(target.c_str(), &existing) == 0)
        (void)::fchmod(fd, existing.st_mode & 07777);
    buffer.reserve(kBufferSize);
    return true;
}

void AtomicFile::Write(std::string_view bytes) {
    Write(bytes.data(), bytes.size());
}

void AtomicFile::Put(char c) {
    if (buffer.size() == kBufferSize && !FlushBuffer())
        return;
    if (!hasFailed)
        buffer.push_back(c);
}

void AtomicFile::Write(const void* data, std::size_t size) {
    if (hasFailed || fd < 0) {
        hasFailed = true;
        return;
    }
    const char* bytes = static_cast<const char*>(data);
    if (buffer.size() + size <= kBufferSize) {
        buffer.insert(buffer.end(), bytes, bytes + size);
        return;
    }
    if (!FlushBuffer())
        return;
    if (size < kBufferSize) {
        buffer.insert(buffer.end(), bytes, bytes + size);
        return;
    }
    // Large blocks go straight to the file.
    WriteOut(bytes, size);
}

bool AtomicFile::FlushBuffer() {
    WriteOut(buffer.data(), buffer.size());
    buffer.clear();
    return !hasFailed;
}

void AtomicFile::WriteOut(const char* bytes, std::size_t size) {
    while (size > 0 && !hasFailed) {
        long written = ops.Write(fd, bytes, size);
        if (written <= 0) {
            hasFailed = true;
            return;
        }
        bytes += written;
        size -= std::size_t(written);
    }
}

bool AtomicFile::Commit() {
    if (fd < 0 || hasFailed || committed) {
        Abandon();
        return false;
    }
    bool ok = FlushBuffer() && ops.Flush(fd);
    // The descriptor is gone after close whatever close reports.
    ok = ops.Close(fd) && ok;
    fd = -1;
    if (!ok || !ops.Rename(temporary, target)) {
        hasFailed = true;
        Abandon();
        return false;
    }
    committed = true;
    temporary.clear();
    SyncFolderOf(target);
    return true;
}

void AtomicFile::Abandon() {
    if (fd >= 0) {
        (void)ops.Close(fd);
        fd = -1;
    }
    if (!temporary.empty()) {
        (void)ops.Remove(temporary);
        temporary.clear();
    }
    buffer.clear();
}

bool AtomicFile::WriteWhole(const std::string& targetPath, std::string_view bytes, FileOps& ops) {
    AtomicFile file(targetPath, ops);
    if (!file.Open())
        return false;
    file.Write(bytes);
    return file.Commit();
}
