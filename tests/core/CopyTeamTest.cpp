// The copy of large blocks shared between the caller and a few helper
// threads: every byte lands where it belongs, however the blocks cut into
// pieces and threads, and a second caller at the same time still gets a
// whole copy.

#include "recovery/CopyTeam.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace {

std::vector<std::uint8_t> Pattern(std::size_t bytes, unsigned seed) {
    std::vector<std::uint8_t> data(bytes);
    std::uint32_t state = seed * 2654435761u + 1;
    for (std::uint8_t& byte : data) {
        state = state * 1664525u + 1013904223u;
        byte = std::uint8_t(state >> 24);
    }
    return data;
}

// Copies sources into targets of the same sizes, each target first filled
// with a byte no source is made of only.
void ExpectCopied(CopyTeam& team, const std::vector<std::size_t>& sizes, unsigned seed) {
    std::vector<std::vector<std::uint8_t>> sources, targets;
    std::vector<CopyTeam::Block> blocks;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        sources.push_back(Pattern(sizes[i], seed + unsigned(i)));
        targets.emplace_back(sizes[i], 0xA5);
    }
    for (std::size_t i = 0; i < sizes.size(); ++i)
        blocks.push_back({targets[i].data(), sources[i].data(), sizes[i]});
    team.Copy(blocks);
    for (std::size_t i = 0; i < sizes.size(); ++i)
        EXPECT_TRUE(targets[i] == sources[i]) << "block " << i << " of " << sizes[i] << " bytes";
}

constexpr std::size_t kPiece = CopyTeam::kPiece;
constexpr std::size_t kShared = CopyTeam::kSharedFrom;

} // namespace

TEST(CopyTeam, EveryByteLandsWhateverTheSizesAndHelpers) {
    const std::vector<std::vector<std::size_t>> cases = {
        {kShared},                                 // shared exactly from here on
        {kShared - 1},                             // the caller alone
        {kShared / 2 + 1, kShared / 2 + 2},        // two blocks, odd ends
        {5 * kPiece + 3, 0, 1, 3 * kPiece - 1},    // empty and one-byte blocks among them
        {1031 * 2053, 1031 * 2053},                // two odd layers, no whole pieces
        {kShared + 7, kPiece * 3 + 5, kPiece / 3}, // pieces not divisible by the threads
    };
    for (const unsigned helpers : {0u, 1u, 2u, 3u}) {
        CopyTeam team(helpers);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(testing::Message() << helpers << " helpers, case " << i);
            ExpectCopied(team, cases[i], unsigned(10 * i + helpers));
            // Again with the helpers started: each copy is whole, not only the first.
            ExpectCopied(team, cases[i], unsigned(10 * i + helpers + 5));
        }
        EXPECT_LE(team.Helpers(), helpers);
    }
}

TEST(CopyTeam, TwoCallersAtOnceEachGetAWholeCopy) {
    CopyTeam team(2);
    std::thread other([&] {
        for (unsigned round = 0; round < 8; ++round)
            ExpectCopied(team, {kShared + 11, kPiece + 1}, 100 + round);
    });
    for (unsigned round = 0; round < 8; ++round)
        ExpectCopied(team, {kShared * 2 + 3}, 200 + round);
    other.join();
}
