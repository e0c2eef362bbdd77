#include "level/RegionSweep.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace {

using Word = RegionSweep::Word;

bool TestBit(const std::vector<Word>& bits, std::size_t i) {
    return (bits[i / 64] >> (i % 64) & 1) != 0;
}

void SetBit(std::vector<Word>& bits, std::size_t i) {
    bits[i / 64] |= Word(1) << (i % 64);
}

// The runs of mask m that hold one of seeds (a subset of m), within one
// word. Upwards an addition carries each seed to the top of its run;
// downwards a shift fill in six doubling steps carries it to the bottom.
inline Word FillRuns(Word m, Word seeds) {
    Word g = (((m + seeds) ^ m) | seeds) & m;
    Word p = m;
    g |= p & (g >> 1);
    p &= p >> 1;
    g |= p & (g >> 2);
    p &= p >> 2;
    g |= p & (g >> 4);
    p &= p >> 4;
    // Most runs are short: done once nothing below can join. Up to here no
    // branch, as whether a seed lies at the bottom of its run is a toss-up
    // where the region is ragged.
    if ((m & (g >> 1) & ~g) == 0)
        return g;
    g |= p & (g >> 8);
    p &= p >> 8;
    g |= p & (g >> 16);
    p &= p >> 16;
    g |= p & (g >> 32);
    return g;
}

} // namespace

RegionSweep::RegionSweep(int columnCount, int rows, Word* maskWords, Word* reachedWords,
                         MakeColumn makeColumn)
    : columns(columnCount), words((rows + 63) / 64), tiles((columnCount + kTile - 1) / kTile),
      mask(maskWords), reached(reachedWords), make(std::move(makeColumn)),
      prepared(std::size_t(tiles)), full(prepared.size()), whole(prepared.size()),
      entries(std::size_t(tiles) * std::size_t(words)), ones(std::size_t(words), ~Word(0)),
      scratch(std::size_t(words)) {
    if (rows % 64 != 0)
        ones.back() = (Word(1) << (rows % 64)) - 1;
}

void RegionSweep::Run(int column, int row) {
    Prepare(column);
    first = last = column;
    if (IsFull(column))
        ReachWhole(column);
    else
        WorkOnTile(column / kTile, row / 64, 0, column, Word(1) << (row % 64));
    // Whole columns first: they reach the most at once.
    while (!work.empty() || !wholeColumns.empty()) {
        if (!wholeColumns.empty()) {
            const int x = wholeColumns.back();
            wholeColumns.pop_back();
            WorkOnWholeColumn(x);
            continue;
        }
        const std::uint32_t index = work.front();
        work.pop_front();
        const Word entry = std::exchange(entries[index], 0);
        WorkOnTile(int(index % std::uint32_t(tiles)), int(index / std::uint32_t(tiles)), entry);
    }
}

void RegionSweep::ReachedColumn(int x, Word* bits) const {
    if (IsWhole(x)) {
        std::copy(ones.begin(), ones.end(), bits);
        return;
    }
    for (int w = 0; w < words; ++w)
        bits[w] = reached[At(x, w)];
}

bool RegionSweep::IsFull(int x) const {
    return TestBit(full, std::size_t(x));
}

bool RegionSweep::IsWhole(int x) const {
    return TestBit(whole, std::size_t(x));
}

inline void RegionSweep::Prepare(int x) {
    if (make && !TestBit(prepared, std::size_t(x)))
        MakeMask(x);
}

void RegionSweep::MakeMask(int x) {
    SetBit(prepared, std::size_t(x));
    if (make(x, scratch.data()) || std::equal(ones.begin(), ones.end(), scratch.begin())) {
        SetBit(full, std::size_t(x));
        return;
    }
    for (int w = 0; w < words; ++w)
        mask[At(x, w)] = scratch[std::size_t(w)];
}

void RegionSweep::PrepareTile(int tx) {
    if (!make)
        return;
    const int x0 = tx * kTile;
    const int count = std::min(kTile, columns - x0);
    const Word inTile = count == 64 ? ~Word(0) : (Word(1) << count) - 1;
    for (Word missing = inTile & ~prepared[std::size_t(tx)]; missing != 0; missing &= missing - 1)
        Prepare(x0 + std::countr_zero(missing));
}

// Called for every word a run fills, mostly to find nothing to do: kept
// where the callers can inline it.
inline bool RegionSweep::ReachedWholeIfFull(int x) {
    Prepare(x);
    if (!IsFull(x))
        return false;
    if (!IsWhole(x))
        ReachWhole(x);
    return true;
}

inline void RegionSweep::Offer(int x, int w, Word bits) {
    if (bits == 0 || ReachedWholeIfFull(x))
        return;
    const std::size_t at = At(x, w);
    if ((bits & mask[at] & ~reached[at]) != 0)
        Queue(x / kTile, w, Word(1) << (x % kTile));
}

RegionSweep::Word RegionSweep::ReachedWord(int x, int w) const {
    // The reached words of a full column, and of one whose mask is not yet
    // made, are never written: they read 0.
    return IsWhole(x) ? ones[std::size_t(w)] : reached[At(x, w)];
}

void RegionSweep::WorkOnTile(int tx, int w, Word entry, int seedColumn, Word seed) {
    PrepareTile(tx);
    const int x0 = tx * kTile;
    const int count = std::min(kTile, columns - x0);
    const Word inTile = count == 64 ? ~Word(0) : (Word(1) << count) - 1;
    const Word fullHere = full[std::size_t(tx)] & inTile;
    const Word wholeHere = whole[std::size_t(tx)];
    const Word one = ones[std::size_t(w)];
    const Word* maskRow = mask + At(x0, w);
    const Word* reachedRow = reached + At(x0, w);
    const Word* below = w > 0 ? reached + At(x0, w - 1) : nullptr;
    const Word* above = w + 1 < words ? reached + At(x0, w + 1) : nullptr;

    // Columns 1 .. count of m and r are the tile's; 0 and count + 1 are the
    // columns beside it, read only. ext holds, per column, the bits the
    // words below and above reach into it; full columns need none.
    Word m[kTile + 2], r[kTile + 2], ext[kTile + 2];
    m[0] = m[count + 1] = 0;
    r[0] = x0 > 0 ? ReachedWord(x0 - 1, w) : 0;
    r[count + 1] = x0 + count < columns ? ReachedWord(x0 + count, w) : 0;
    std::copy(maskRow, maskRow + count, m + 1);
    std::copy(reachedRow, reachedRow + count, r + 1);
    std::fill(ext + 1, ext + count + 1, Word(0));
    if (below)
        for (int i = 0; i < count; ++i)
            ext[i + 1] = below[i] >> 63;
    if (above)
        for (int i = 0; i < count; ++i)
            ext[i + 1] |= above[i] << 63;
    for (Word f = fullHere; f != 0; f &= f - 1) {
        const int c = std::countr_zero(f) + 1;
        m[c] = one;
        r[c] = (wholeHere >> (c - 1) & 1) != 0 ? one : 0;
        ext[c] = 0;
    }
    if (seed != 0) {
        const int c = seedColumn - x0 + 1;
        r[c] |= FillRuns(m[c], seed & m[c]);
        // The seed's neighbours are the ones to grow from it.
        entry |= (Word(1) << (c - 1)) << 1 | (Word(1) << (c - 1)) >> 1;
    }

    // Bit i stands for column i + 1.
    Word dirty = entry & inTile;
    Word grown = seed != 0 ? Word(1) << (seedColumn - x0) : 0;
    // Grows column i + 1 from the columns beside it and the words below and
    // above, and returns the columns to grow in turn: a neighbour is marked
    // only where the new bits meet cells it may still take, so that nearly
    // every step grows. from is the reached word of the column the sweep
    // comes from (i on the way right, i + 2 on the way left), handed over in
    // a register; the column's own word, as it ends, goes to now.
    auto step = [&]<bool kRightwards>(int i, Word from, Word& now) -> Word {
        const int c = i + 1;
        const int ahead = kRightwards ? c + 1 : c - 1;
        const int behind = kRightwards ? c - 1 : c + 1;
        now = r[c];
        const Word s = m[c] & ~now & (from | r[ahead] | ext[c]);
        if (s == 0)
            return 0;
        const Word gain = FillRuns(m[c], s);
        now |= gain;
        r[c] = now;
        grown |= Word(1) << i;
        const Word back = Word((gain & m[behind] & ~from) != 0);
        const Word on = Word((gain & m[ahead] & ~r[ahead]) != 0);
        const Word marks =
            kRightwards ? (back << i >> 1 | on << i << 1) : (on << i >> 1 | back << i << 1);
        return marks & inTile;
    };
    // Sweeps right and left in turn until nothing grows. While a step marks
    // the next column in the sweep's direction, that column follows at once,
    // with the word just grown in a register: the processor can start on it
    // before the marks are made.
    for (bool rightwards = true; dirty != 0; rightwards = !rightwards) {
        if (rightwards) {
            for (int i = 0; i < 64; ++i) {
                const Word rest = dirty & (~Word(0) << i);
                if (rest == 0)
                    break;
                i = std::countr_zero(rest);
                for (Word from = r[i];; ++i) {
                    dirty &= ~(Word(1) << i);
                    const Word marks = step.template operator()<true>(i, from, from);
                    dirty |= marks;
                    if (i == 63 || (marks >> (i + 1) & 1) == 0)
                        break;
                }
            }
        } else {
            for (int i = 63; i >= 0; --i) {
                const Word rest = dirty & (~Word(0) >> (63 - i));
                if (rest == 0)
                    break;
                i = 63 - std::countl_zero(rest);
                for (Word from = r[i + 2];; --i) {
                    dirty &= ~(Word(1) << i);
                    const Word marks = step.template operator()<false>(i, from, from);
                    dirty |= marks;
                    if (i == 0 || (marks >> (i - 1) & 1) == 0)
                        break;
                }
            }
        }
    }

    // Keeps what the tile gained and hands it on at the edges.
    Word* row = reached + At(x0, w);
    const Word* maskAbove = w + 1 < words ? mask + At(x0, w + 1) : nullptr;
    const Word* maskBelow = w > 0 ? mask + At(x0, w - 1) : nullptr;
    // What each column held before: its stored word, or for a full column
    // all or nothing.
    auto before = [&](int i) {
        return (fullHere >> i & 1) == 0 ? row[i] : (wholeHere >> i & 1) != 0 ? one : 0;
    };
    const Word gainedLeft = r[1] & ~before(0);
    const Word gainedRight = r[count] & ~before(count - 1);
    // Only the columns that grew can have gained.
    const Word gainedAny = grown;
    if (gainedAny == 0)
        return;
    Word upward = 0, downward = 0;
    for (Word g = grown; g != 0; g &= g - 1) {
        const int i = std::countr_zero(g);
        const Word gained = r[i + 1] & ~before(i);
        if ((fullHere >> i & 1) == 0)
            row[i] = r[i + 1];
        if (maskAbove)
            upward |= (gained >> 63 & maskAbove[i] & ~above[i] & 1) << i;
        if (maskBelow)
            downward |= ((gained & 1) & (maskBelow[i] & ~below[i]) >> 63) << i;
    }
    // A full column's bits are never written: a reached one is whole.
    for (Word f = fullHere & gainedAny; f != 0; f &= f - 1) {
        const int x = x0 + std::countr_zero(f);
        if (!IsWhole(x))
            ReachWhole(x);
    }
    upward &= ~fullHere;
    downward &= ~fullHere;
    first = std::min(first, x0 + std::countr_zero(gainedAny));
    last = std::max(last, x0 + 63 - std::countl_zero(gainedAny));
    for (; upward != 0; upward &= upward - 1)
        Climb(x0 + std::countr_zero(upward), w + 1, true);
    for (; downward != 0; downward &= downward - 1)
        Climb(x0 + std::countr_zero(downward), w - 1, false);
    if (x0 > 0)
        Offer(x0 - 1, w, gainedLeft);
    if (x0 + count < columns)
        Offer(x0 + count, w, gainedRight);
}

void RegionSweep::Climb(int x, int w, bool up) {
    // A run that crosses into word w goes on through the words of the column
    // at once, one run a word: only the columns beside each word it fills
    // can grow from it, and they are offered its bits.
    const Word seed = up ? Word(1) : Word(1) << 63;
    for (; w >= 0 && w < words; w += up ? 1 : -1) {
        const std::size_t at = At(x, w);
        const Word gained = FillRuns(mask[at], seed & mask[at]) & ~reached[at];
        if (gained == 0)
            return;
        reached[at] |= gained;
        if (x > 0)
            Offer(x - 1, w, gained);
        if (x + 1 < columns)
            Offer(x + 1, w, gained);
        if ((gained & (up ? Word(1) << 63 : Word(1))) == 0)
            return;
    }
}

void RegionSweep::Queue(int tx, int w, Word columnsToGrow) {
    const std::size_t index = std::size_t(w) * std::size_t(tiles) + std::size_t(tx);
    if (entries[index] == 0)
        work.push_back(std::uint32_t(index));
    entries[index] |= columnsToGrow;
}

void RegionSweep::ReachWhole(int x) {
    SetBit(whole, std::size_t(x));
    first = std::min(first, x);
    last = std::max(last, x);
    wholeColumns.push_back(x);
}

void RegionSweep::WorkOnWholeColumn(int x) {
    for (const int n : {x - 1, x + 1}) {
        if (n < 0 || n >= columns)
            continue;
        if (ReachedWholeIfFull(n))
            continue;
        for (int w = 0; w < words; ++w)
            Offer(n, w, ones[std::size_t(w)]);
    }
}
