#pragma once

#include "../../core/support/Sanitizers.h"

#include <cstddef>
#include <sys/resource.h>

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
