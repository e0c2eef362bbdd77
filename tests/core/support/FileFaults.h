#pragma once

#include "FaultyFileOps.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

// Whether the system's temporary folder takes unnamed files (O_TMPFILE),
// which a save then uses; some file systems do not.
inline bool UnnamedFilesWork() {
    static const bool work = [] {
        const int fd = FileOps::Default().Open(std::filesystem::temp_directory_path().string(),
                                               O_TMPFILE | O_WRONLY, 0600);
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    }();
    return work;
}

// The failures a writer of `size` bytes can meet when it replaces a file,
// one per set of file calls: with short writes of `chunk` bytes, each write
// call in turn; a write that fails after each of the first 512 byte offsets,
// then after every 61st and after the last; then each other step of the
// save: opening the target, its status, its path, the mode, the flush,
// linking the unnamed file, the close, the rename.
inline std::vector<FaultyFileOps> EveryFailure(std::size_t size, long chunk) {
    std::vector<FaultyFileOps> faults;
    const long calls = (long(size) + chunk - 1) / chunk;
    for (long n = 0; n < calls; ++n) {
        faults.emplace_back();
        faults.back().maxWriteSize = chunk;
        faults.back().failWriteCall = n;
    }
    for (std::size_t k = 0; k < size; k += k < 512 ? 1 : 61) {
        faults.emplace_back();
        faults.back().failWriteAfter = long(k);
    }
    faults.emplace_back();
    faults.back().failWriteAfter = long(size) - 1;
    bool FaultyFileOps::* const steps[] = {
        &FaultyFileOps::failOpenTarget, &FaultyFileOps::failStat,  &FaultyFileOps::failPathOf,
        &FaultyFileOps::failChmod,      &FaultyFileOps::failFlush, &FaultyFileOps::failLink,
        &FaultyFileOps::failClose,      &FaultyFileOps::failRename};
    for (bool FaultyFileOps::*step : steps) {
        if (step == &FaultyFileOps::failLink && !UnnamedFilesWork())
            continue;
        faults.emplace_back();
        faults.back().*step = true;
    }
    return faults;
}

// Which failure a set of file calls injects, for test messages.
inline std::string FailureName(const FaultyFileOps& ops) {
    std::string name;
    if (ops.failWriteCall >= 0)
        name = "write call " + std::to_string(ops.failWriteCall) + " failing";
    else if (ops.failWriteAfter >= 0)
        name = "write failing after " + std::to_string(ops.failWriteAfter) + " bytes";
    const std::pair<bool, const char*> steps[] = {
        {ops.failOpenTarget, "opening the target failing"},
        {ops.failStat, "stat failing"},
        {ops.failPathOf, "the target's path unknown"},
        {ops.failChmod, "chmod failing"},
        {ops.failChown, "chown failing"},
        {ops.failFlush, "flush failing"},
        {ops.failLink, "link failing"},
        {ops.failClose, "close failing"},
        {ops.failTruncate, "truncate failing"},
        {ops.failRename, "rename failing"},
        {ops.refuseTemporary, "no temporary file allowed"},
    };
    for (const auto& [set, what] : steps)
        if (set)
            name += name.empty() ? what : std::string(", ") + what;
    if (ops.noUnnamedFiles)
        name += name.empty() ? "no unnamed files" : ", no unnamed files";
    return name.empty() ? "no failure" : name;
}
