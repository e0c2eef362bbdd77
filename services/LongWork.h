#pragma once

#include <new>
#include <utility>

// Work that may take longer than a moment or run out of memory: a check, an
// export, a fill, a load. While it runs the busy cursor shows; when it ends
// the cursor comes back and the heap memory it freed goes back to the
// system. The cursor is set whatever the work's size: for work of a few
// milliseconds it is restored before the screen could show it.
class LongWork {
public:
    LongWork();
    ~LongWork();
    LongWork(const LongWork&) = delete;
    LongWork& operator=(const LongWork&) = delete;

    // Runs work as long work. False when it ran out of memory
    // (std::bad_alloc), which work must leave with nothing changed.
    template <typename Work> static bool Run(Work&& work) {
        LongWork scope;
        try {
            std::forward<Work>(work)();
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
};
