#include "level/PageBlock.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// How many of the block's pages the system holds in memory right now.
std::size_t ResidentPages(const PageBlock& block) {
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((block.size() + page - 1) / page);
    if (::mincore(block.data(), block.size(), resident.data()) != 0)
        return 0;
    return std::size_t(std::count_if(resident.begin(), resident.end(),
                                     [](unsigned char bits) { return (bits & 1) != 0; }));
}

bool AllZero(const PageBlock& block) {
    return std::all_of(block.data(), block.data() + block.size(),
                       [](std::uint8_t byte) { return byte == 0; });
}

} // namespace

// Sizes that are not whole huge pages and shares that cross from one block
// into the next: every page of both ends up resident, and still zero.
TEST(PageBlock, FaultInTogetherTouchesEveryPageOfEveryBlock) {
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "one core: the pages are left to first use";
    PageBlock first((std::size_t(37) << 20) + 12345);
    PageBlock second((std::size_t(29) << 20) + 1);
    PageBlock::FaultInTogether({&first, &second});
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    EXPECT_EQ(ResidentPages(first), (first.size() + page - 1) / page);
    EXPECT_EQ(ResidentPages(second), (second.size() + page - 1) / page);
    EXPECT_TRUE(AllZero(first));
    EXPECT_TRUE(AllZero(second));
}

// Small and heap blocks are left to first use, and nothing breaks.
TEST(PageBlock, FaultInTogetherLeavesSmallBlocksAlone) {
    PageBlock heap(1000);
    PageBlock mapped(std::size_t(1) << 20);
    PageBlock empty;
    PageBlock::FaultInTogether({&heap, &mapped, &empty});
    EXPECT_TRUE(AllZero(heap));
    EXPECT_TRUE(AllZero(mapped));
}
