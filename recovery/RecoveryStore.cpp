/*
 * Manages a folder of recovery copies shared by several editor processes, where an flock on the
 * file beside each copy tells whether its owner still runs. FindOrphans takes the locks it can get
 * and hands them out inside the orphans; KeepAside, Discard, Adopt and LetGo each end by closing
 * that descriptor. The first three deal with the copy first, then the lock file, then the
 * descriptor, so the lock is held until the files are settled.
 */
#include "recovery/RecoveryStore.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kCopySuffix = ".copy";
constexpr const char* kLockSuffix = ".lock";
constexpr const char* kDamagedSuffix = ".damaged";

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool ReadWhole(const std::string& path, std::string& bytes, std::string& failure) {
    // O_NOFOLLOW makes the open fail when a symbolic link lies in place of the copy.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        failure = "it cannot be read";
        return false;
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            failure = "it cannot be read";
            ::close(fd);
            return false;
        }
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return true;
}

} // namespace

std::string RecoveryStore::DefaultFolder() {
    std::string state = Environment("XDG_STATE_HOME");
    if (state.empty() || state.front() != '/') {
        const std::string home = Environment("HOME");
        if (home.empty())
            return {};
        state = home + "/.local/state";
    }
    return state + "/tessel/recovery";
}

RecoveryStore::RecoveryStore(std::string path) : folder(std::move(path)) {}

bool RecoveryStore::MakeFolder() const {
    if (folder.empty()) {
        // RecoveryWriter::Start reports errno after a failure, so this early return sets one too.
        errno = ENOENT;
        return false;
    }
    // Makes each prefix in turn, searching from 1 to pass over the leading slash: "/a/b" gives
    // "/a" and then, with slash at npos, the whole path.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    // mkdir gives EEXIST for a plain file of that name too, so the type is checked here.
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::string RecoveryStore::CopyPath(const std::string& name) const {
    return folder + "/" + name + kCopySuffix;
}

std::string RecoveryStore::LockPath(const std::string& name) const {
    return folder + "/" + name + kLockSuffix;
}

std::vector<RecoveryStore::Orphan> RecoveryStore::FindOrphans() const {
    std::vector<Orphan> orphans;
    DIR* dir = folder.empty() ? nullptr : ::opendir(folder.c_str());
    if (!dir)
        return orphans;
    std::vector<std::string> names;
    std::vector<std::string> locks;
    const auto stem = [](const std::string& file, const std::string& suffix) {
        // A file named exactly like the suffix yields "", which the loop below passes over just as
        // it does a file with neither suffix.
        return file.size() > suffix.size() && file.ends_with(suffix)
                   ? file.substr(0, file.size() - suffix.size())
                   : std::string();
    };
    while (const dirent* entry = ::readdir(dir)) {
        const std::string file = entry->d_name;
        if (std::string name = stem(file, kCopySuffix); !name.empty())
            names.push_back(std::move(name));
        else if (std::string lock = stem(file, kLockSuffix); !lock.empty())
            locks.push_back(std::move(lock));
    }
    ::closedir(dir);
    // The lock of an editor that ended without a copy to leave (killed
    // after a save): nothing to offer, so it goes once nobody holds it.
    for (const std::string& name : locks) {
        // A lock with a copy beside it is left to the second loop.
        if (std::find(names.begin(), names.end(), name) != names.end())
            continue;
        const int fd = ::open(LockPath(name).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(LockPath(name).c_str());
        ::close(fd);
    }
    std::vector<std::int64_t> times;
    for (const std::string& name : names) {
        // O_CREAT because a copy may have lost its lock file; it still needs one to be claimed by.
        const int lockFd =
            ::open(LockPath(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (lockFd < 0)
            continue;
        if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
            ::close(lockFd); // its editor runs
            continue;
        }
        Orphan orphan;
        orphan.name = name;
        // The open descriptor is the lock. Orphan has no destructor, so whoever receives it must
        // end with one of the calls that let go.
        orphan.lockFd = lockFd;
        std::string bytes;
        std::int64_t time = 0;
        // Whichever of the two steps fails says why in failure, so an unreadable copy is offered
        // as a damaged one.
        if (ReadWhole(CopyPath(name), bytes, orphan.failure))
            orphan.copy = RecoveryCopy::Parse(bytes, orphan.failure);
        if (orphan.copy) {
            time = orphan.copy->writtenAt;
        } else {
            // If stat fails as well, time stays 0 and the orphan sorts behind those with later
            // times.
            struct stat info {};
            if (::stat(CopyPath(name).c_str(), &info) == 0)
                time = info.st_mtime;
        }
        orphans.push_back(std::move(orphan));
        times.push_back(time);
    }
    // Sorts indices, since times runs parallel to orphans: times 100, 300, 200 give the order 1,
    // 2, 0, and equal times keep the order found.
    std::vector<std::size_t> order(orphans.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return times[a] > times[b]; });
    std::vector<Orphan> sorted;
    for (const std::size_t i : order)
        sorted.push_back(std::move(orphans[i]));
    return sorted;
}

std::string RecoveryStore::KeepAside(Orphan& orphan) const {
    const std::string aside = folder + "/" + orphan.name + kDamagedSuffix;
    // After a failed rename the copy and its lock file stay, so a later FindOrphans can meet them
    // again.
    const bool moved = ::rename(CopyPath(orphan.name).c_str(), aside.c_str()) == 0;
    if (moved)
        ::unlink(LockPath(orphan.name).c_str());
    LetGo(orphan);
    return moved ? aside : std::string();
}

bool RecoveryStore::Discard(Orphan& orphan) const {
    // A copy already gone counts as removed; errno is looked at only when unlink failed.
    const bool removed = ::unlink(CopyPath(orphan.name).c_str()) == 0 || errno == ENOENT;
    if (removed)
        ::unlink(LockPath(orphan.name).c_str());
    LetGo(orphan);
    return removed;
}

bool RecoveryStore::Adopt(Orphan& orphan, const std::string& name) const {
    // The rename replaces a copy that name already has. The bytes still carry the orphan's level
    // path and process id until the writer's next copy.
    const bool moved = ::rename(CopyPath(orphan.name).c_str(), CopyPath(name).c_str()) == 0;
    if (moved)
        ::unlink(LockPath(orphan.name).c_str());
    LetGo(orphan);
    return moved;
}

void RecoveryStore::LetGo(Orphan& orphan) {
    if (orphan.lockFd >= 0)
        ::close(orphan.lockFd);
    // With -1 a second call does nothing, instead of closing a number that may by then belong to
    // another file.
    orphan.lockFd = -1;
}
