#include "level/PageBlock.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
// Below this the heap is cheaper than a mapping of its own.
constexpr std::size_t kMappedFrom = std::size_t(256) << 10;
// Each thread that faults pages in gets at least this much, so that
// starting it costs little beside its share; and there are never more than
// a handful, since the system's side of a fault stops scaling soon after.
constexpr std::size_t kFaultShare = std::size_t(16) << 20;
constexpr unsigned kMostFaultThreads = 8;
constexpr std::size_t kSmallPage = 4096;

// Writes a zero into every 4 KiB page of [begin, end), which a block not
// yet written holds already: the store is what makes the system supply the
// page (a load would only map the shared zero page).
void FaultIn(std::uint8_t* begin, std::uint8_t* end) {
    for (volatile std::uint8_t* page = begin; page < end; page += kSmallPage)
        *page = 0;
}

} // namespace

PageBlock::PageBlock(std::size_t size) : bytes(size) {
    if (size < kMappedFrom) {
        // Zeroed, and aligned for 64-bit words.
        begin = reinterpret_cast<std::uint8_t*>(new std::uint64_t[(size + 7) / 8]());
        return;
    }
#ifdef _WIN32
    // Committed pages of the system's own, zeroed; large pages need a
    // privilege a level reader does not have.
    const std::size_t whole = (size + kHugePage - 1) / kHugePage * kHugePage;
    void* base = ::VirtualAlloc(nullptr, whole, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (base == nullptr)
        throw std::bad_alloc();
    begin = static_cast<std::uint8_t*>(base);
    mapped = whole;
#else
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
#endif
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
#ifdef _WIN32
        ::VirtualFree(begin, 0, MEM_RELEASE);
#else
        ::munmap(begin, mapped);
#endif
    else
        delete[] reinterpret_cast<std::uint64_t*>(begin);
    begin = nullptr;
    bytes = 0;
    mapped = 0;
}

void PageBlock::FaultInTogether(std::initializer_list<PageBlock*> blocks) {
    std::size_t total = 0;
    for (const PageBlock* block : blocks)
        total += block->mapped;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t shares =
        std::min<std::size_t>({total / kFaultShare, cores, kMostFaultThreads});
    if (shares < 2)
        return;
    // Cut the mapped bytes of all blocks into equal shares along huge page
    // boundaries, so that no two threads wait on the same huge page.
    const std::size_t pages = total / kHugePage;
    std::vector<std::thread> threads;
    threads.reserve(shares);
    auto block = blocks.begin();
    std::size_t offset = 0; // within *block
    for (std::size_t share = 0; share < shares; ++share) {
        std::size_t left = (pages * (share + 1) / shares - pages * share / shares) * kHugePage;
        std::vector<std::pair<std::uint8_t*, std::uint8_t*>> ranges;
        while (left > 0 && block != blocks.end()) {
            const std::size_t take = std::min(left, (*block)->mapped - offset);
            if (take > 0)
                ranges.emplace_back((*block)->begin + offset, (*block)->begin + offset + take);
            offset += take;
            left -= take;
            if (offset == (*block)->mapped) {
                ++block;
                offset = 0;
            }
        }
        try {
            threads.emplace_back([ranges = std::move(ranges)] {
                for (const auto& [begin, end] : ranges)
                    FaultIn(begin, end);
            });
        } catch (const std::system_error&) {
            break; // the rest faults in on first use
        }
    }
    for (std::thread& thread : threads)
        thread.join();
}
