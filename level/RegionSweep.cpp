#include "level/RegionSweep.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace {

using Word = RegionSweep::Word;

bool TestBit(const std::vector<Word>& bits, int i) {
    return (bits[std::size_t(i) / 64] >> (i % 64) & 1) != 0;
}

void SetBit(std::vector<Word>& bits, int i) {
    bits[std::size_t(i) / 64] |= Word(1) << (i % 64);
}

void ClearBit(std::vector<Word>& bits, int i) {
    bits[std::size_t(i) / 64] &= ~(Word(1) << (i % 64));
}

// Replaces seeds (a subset of mask) by every run of mask that holds one of
// them. Upwards an addition carries a seed through its run; downwards a
// shift fill in six doubling steps does, word by word from the top.
void FillRuns(const Word* mask, Word* seeds, int words) {
    Word carry = 0;
    for (int w = 0; w < words; ++w) {
        const Word m = mask[w];
        const Word s = seeds[w];
        if ((s | carry) == 0)
            continue;
        const Word sum = m + s;
        const Word total = sum + carry;
        // The run from the lowest seed up to its top, and the bit above.
        seeds[w] = ((total ^ m) | s) & m;
        carry = Word(sum < m) | Word(total < sum);
    }
    Word below = 0;
    for (int w = words - 1; w >= 0; --w) {
        Word p = mask[w];
        Word g = seeds[w] | ((below << 63) & p);
        // Most words cannot grow downwards at all: a full run, or runs
        // already reached down to their bottoms.
        if ((p & (g >> 1) & ~g) == 0) {
            seeds[w] = g;
            below = g & 1;
            continue;
        }
        g |= p & (g >> 1);
        p &= p >> 1;
        g |= p & (g >> 2);
        p &= p >> 2;
        g |= p & (g >> 4);
        p &= p >> 4;
        g |= p & (g >> 8);
        p &= p >> 8;
        g |= p & (g >> 16);
        p &= p >> 16;
        g |= p & (g >> 32);
        seeds[w] = g;
        below = g & 1;
    }
}

} // namespace

RegionSweep::RegionSweep(int columnCount, int rows, const Word* maskWords, Word* reachedWords,
                         std::function<void(int)> prepareColumn)
    : columns(columnCount), words((rows + 63) / 64), mask(maskWords), reached(reachedWords),
      prepare(std::move(prepareColumn)), marked((std::size_t(columnCount) + 63) / 64),
      prepared(prepare ? marked.size() : 0), scratch(std::size_t(words)) {}

void RegionSweep::Run(int column, int row) {
    Prepare(column);
    Word* own = reached + std::size_t(column) * std::size_t(words);
    own[row / 64] |= Word(1) << (row % 64);
    FillRuns(mask + std::size_t(column) * std::size_t(words), own, words);
    first = last = column;
    Mark(column - 1);
    Mark(column + 1);
    for (bool rightwards = true; pending > 0; rightwards = !rightwards) {
        if (rightwards) {
            for (int x = NextMarked(0); x < columns; x = NextMarked(x + 1))
                Visit(x);
        } else {
            for (int x = PreviousMarked(columns - 1); x >= 0; x = PreviousMarked(x - 1))
                Visit(x);
        }
    }
}

bool RegionSweep::Visit(int x) {
    ClearBit(marked, x);
    --pending;
    Prepare(x);
    const std::size_t at = std::size_t(x) * std::size_t(words);
    const Word* m = mask + at;
    Word* own = reached + at;
    const Word* left = x > 0 ? own - words : nullptr;
    const Word* right = x + 1 < columns ? own + words : nullptr;
    Word fresh = 0;
    for (int w = 0; w < words; ++w) {
        const Word next = (left ? left[w] : 0) | (right ? right[w] : 0);
        const Word seeds = m[w] & next & ~own[w];
        fresh |= seeds;
        scratch[std::size_t(w)] = own[w] | seeds;
    }
    if (fresh == 0)
        return false;
    FillRuns(m, scratch.data(), words);
    std::copy(scratch.begin(), scratch.end(), own);
    first = std::min(first, x);
    last = std::max(last, x);
    Mark(x - 1);
    Mark(x + 1);
    return true;
}

void RegionSweep::Prepare(int x) {
    if (prepare && !TestBit(prepared, x)) {
        prepare(x);
        SetBit(prepared, x);
    }
}

void RegionSweep::Mark(int x) {
    if (x >= 0 && x < columns && !TestBit(marked, x)) {
        SetBit(marked, x);
        ++pending;
    }
}

int RegionSweep::NextMarked(int from) const {
    for (std::size_t w = std::size_t(from) / 64; from < columns && w < marked.size(); ++w) {
        const Word bits = marked[w] & (~Word(0) << (from % 64));
        if (bits != 0)
            return int(w * 64) + std::countr_zero(bits);
        from = int(w + 1) * 64;
    }
    return columns;
}

int RegionSweep::PreviousMarked(int from) const {
    while (from >= 0) {
        const std::size_t w = std::size_t(from) / 64;
        const int shift = 63 - from % 64;
        const Word bits = marked[w] << shift;
        if (bits != 0)
            return from - std::countl_zero(bits);
        from = int(w) * 64 - 1;
    }
    return -1;
}
