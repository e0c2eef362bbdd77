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

RegionSweep::RegionSweep(int columnCount, int rows, Word* maskWords, Word* reachedWords,
                         MakeColumn makeColumn)
    : columns(columnCount), words((rows + 63) / 64), mask(maskWords), reached(reachedWords),
      make(std::move(makeColumn)), marked((std::size_t(columnCount) + 63) / 64),
      prepared(make ? marked.size() : 0), full(marked.size()), whole(marked.size()),
      ones(std::size_t(words), ~Word(0)), scratch(std::size_t(words)) {
    if (rows % 64 != 0)
        ones.back() = (Word(1) << (rows % 64)) - 1;
}

void RegionSweep::Run(int column, int row) {
    const Word* m = Mask(column);
    std::fill(scratch.begin(), scratch.end(), Word(0));
    scratch[std::size_t(row / 64)] = Word(1) << (row % 64);
    FillRuns(m, scratch.data(), words);
    Keep(column, TestBit(full, column));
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

const RegionSweep::Word* RegionSweep::Reached(int x) const {
    return TestBit(whole, x) ? ones.data() : reached + std::size_t(x) * std::size_t(words);
}

bool RegionSweep::Visit(int x) {
    ClearBit(marked, x);
    --pending;
    if (TestBit(whole, x))
        return false;
    const Word* m = Mask(x);
    const Word* own = Reached(x);
    const Word* left = x > 0 ? Reached(x - 1) : nullptr;
    const Word* right = x + 1 < columns ? Reached(x + 1) : nullptr;
    if (TestBit(full, x)) {
        // One run spans the column: any reached neighbour bit reaches it all.
        auto touches = [this](const Word* side) {
            return side && std::any_of(side, side + words, [](Word w) { return w != 0; });
        };
        if (!touches(left) && !touches(right))
            return false;
        Grew(x, true);
        return true;
    }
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
    Grew(x, false);
    return true;
}

void RegionSweep::Grew(int x, bool fullColumn) {
    Keep(x, fullColumn);
    first = std::min(first, x);
    last = std::max(last, x);
    Mark(x - 1);
    Mark(x + 1);
}

const RegionSweep::Word* RegionSweep::Mask(int x) {
    Word* bits = mask + std::size_t(x) * std::size_t(words);
    if (!make)
        return bits;
    if (!TestBit(prepared, x)) {
        SetBit(prepared, x);
        if (make(x, scratch.data()) || std::equal(scratch.begin(), scratch.end(), ones.begin()))
            SetBit(full, x);
        else
            std::copy(scratch.begin(), scratch.end(), bits);
    }
    return TestBit(full, x) ? ones.data() : bits;
}

void RegionSweep::Keep(int x, bool fullColumn) {
    // One run spans a full column, so any reached bit of it reached it all.
    if (fullColumn)
        SetBit(whole, x);
    else
        std::copy(scratch.begin(), scratch.end(), ReachedStore(x));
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
