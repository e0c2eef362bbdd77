#include "level/PageBlock.h"

#include <new>
#include <sys/mman.h>
#include <utility>

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
// Below this the heap is cheaper than a mapping of its own.
constexpr std::size_t kMappedFrom = std::size_t(256) << 10;

} // namespace

PageBlock::PageBlock(std::size_t size) : bytes(size) {
    if (size < kMappedFrom) {
        // Zeroed, and aligned for 64-bit words.
        begin = reinterpret_cast<std::uint8_t*>(new std::uint64_t[(size + 7) / 8]());
        return;
    }
    // Room to place the block on a huge page boundary; the ends outside it
    // go back at once.
    const std::size_t whole = (size + kHugePage - 1) / kHugePage * kHugePage;
    void* base = ::mmap(nullptr, whole + kHugePage, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        throw std::bad_alloc();
    auto* raw = static_cast<std::uint8_t*>(base);
    const std::size_t head = (kHugePage - reinterpret_cast<std::uintptr_t>(raw) % kHugePage) % kHugePage;
    if (head > 0)
        ::munmap(raw, head);
    const std::size_t tail = kHugePage - head;
    if (tail > 0)
        ::munmap(raw + head + whole, tail);
    begin = raw + head;
    mapped = whole;
    // Advice only: without huge pages the block works the same.
    (void)::madvise(begin, mapped, MADV_HUGEPAGE);
}

PageBlock::~PageBlock() {
    Release();
}

PageBlock::PageBlock(PageBlock&& other) noexcept
    : begin(std::exchange(other.begin, nullptr)), bytes(std::exchange(other.bytes, 0)),
      mapped(std::exchange(other.mapped, 0)) {}

PageBlock& PageBlock::operator=(PageBlock&& other) noexcept {
    if (this != &other) {
        Release();
        begin = std::exchange(other.begin, nullptr);
        bytes = std::exchange(other.bytes, 0);
        mapped = std::exchange(other.mapped, 0);
    }
    return *this;
}

void PageBlock::Release() {
    if (mapped != 0)
        ::munmap(begin, mapped);
    else
        delete[] reinterpret_cast<std::uint64_t*>(begin);
    begin = nullptr;
    bytes = 0;
    mapped = 0;
}
