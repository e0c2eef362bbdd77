#pragma once

#include <cstddef>
#include <sys/resource.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TESSEL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TESSEL_SANITIZED 1
#endif
#endif

namespace shelltest {

// While alive, this process can map only room bytes more than it maps now:
// its soft address-space limit is lowered, and malloc takes every block of
// 128 KiB or more straight from the system, so that such a block fails at
// once instead of coming from free heap. The sanitizers reserve their memory
// up front, so no limit means anything under them (Available is false).
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(std::size_t room);
    ~AddressSpaceLimit();
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

    static bool Available();

private:
    rlimit previous{};
    bool lowered = false;
};

} // namespace shelltest
