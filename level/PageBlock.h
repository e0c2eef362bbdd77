#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

// A block of zeroed memory for cells and bitmaps. Large blocks come straight
// from the system, already zero, aligned to 2 MiB and marked for huge pages
// where the system offers them, so that touching them first costs one fault
// per 2 MiB instead of one per 4 KiB, and they go back to the system as soon
// as they are freed. Small blocks come from the heap.
class PageBlock {
public:
    PageBlock() = default;
    // Throws std::bad_alloc when the memory cannot be had.
    explicit PageBlock(std::size_t bytes);
    ~PageBlock();
    PageBlock(PageBlock&& other) noexcept;
    PageBlock& operator=(PageBlock&& other) noexcept;
    PageBlock(const PageBlock&) = delete;
    PageBlock& operator=(const PageBlock&) = delete;

    std::uint8_t* data() const { return begin; }
    std::size_t size() const { return bytes; }
    bool isAllocated() const { return begin != nullptr; }

    template <typename T> T* as() const { return reinterpret_cast<T*>(begin); }

    void Release();

    // Touches every page of blocks not yet written, a share of them on each
    // of a few threads, for a caller about to write every byte anyway: the
    // first touch of fresh memory waits on the system page by page, and
    // those waits overlap across cores where one writer would take them in
    // turn. The blocks stay zero. Blocks too small to gain are left alone,
    // and where a thread cannot start, its share is left to first use.
    static void FaultInTogether(std::initializer_list<PageBlock*> blocks);

private:
    std::uint8_t* begin = nullptr;
    std::size_t bytes = 0;
    std::size_t mapped = 0; // 0 for a heap block
};
