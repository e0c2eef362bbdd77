#include "AddressSpaceLimit.h"

#include <fstream>
#include <malloc.h>
#include <unistd.h>

namespace shelltest {

namespace {

constexpr int kMmapThreshold = 128 * 1024;

// The bytes this process maps now.
std::size_t MappedBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * std::size_t(::sysconf(_SC_PAGESIZE));
}

} // namespace

bool AddressSpaceLimit::Available() {
#ifdef TESSEL_SANITIZED
    return false;
#else
    return true;
#endif
}

AddressSpaceLimit::AddressSpaceLimit(std::size_t room) {
    if (!Available() || ::getrlimit(RLIMIT_AS, &previous) != 0)
        return;
    // A fixed threshold also keeps glibc from raising it after a large free.
    (void)::mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    rlimit lower = previous;
    lower.rlim_cur = rlim_t(MappedBytes() + room);
    lowered = ::setrlimit(RLIMIT_AS, &lower) == 0;
}

AddressSpaceLimit::~AddressSpaceLimit() {
    if (lowered)
        (void)::setrlimit(RLIMIT_AS, &previous);
}

} // namespace shelltest
