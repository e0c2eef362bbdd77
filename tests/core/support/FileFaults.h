#pragma once

#include "FaultyFileOps.h"

#include <cstddef>
#include <string>
#include <vector>

// The failures a writer of `size` bytes can meet, one per set of file calls:
// with short writes of `chunk` bytes, each write call in turn; a write that
// fails after each of the first 512 byte offsets, then after every 61st and
// after the last; the flush; the close; the rename.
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
    for (int step = 0; step < 3; ++step) {
        faults.emplace_back();
        faults.back().failFlush = step == 0;
        faults.back().failClose = step == 1;
        faults.back().failRename = step == 2;
    }
    return faults;
}

// Which failure a set of file calls injects, for test messages.
inline std::string FailureName(const FaultyFileOps& ops) {
    if (ops.failWriteCall >= 0)
        return "write call " + std::to_string(ops.failWriteCall) + " failing";
    if (ops.failWriteAfter >= 0)
        return "write failing after " + std::to_string(ops.failWriteAfter) + " bytes";
    if (ops.failFlush)
        return "flush failing";
    if (ops.failClose)
        return "close failing";
    return "rename failing";
}
