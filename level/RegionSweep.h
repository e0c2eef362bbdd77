#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Finds a 4-connected region on bitmaps, many cells at a time: columns of
// bits, bit y of word w standing for row 64 w + y, each column padded to
// whole 64-bit words. Within a column every run of the mask that holds a
// reached bit is reached whole at once; sweeps left to right and back carry
// the reached bits into the neighbouring columns until no column changes.
// Only columns whose neighbours changed are visited again.
class RegionSweep {
public:
    using Word = std::uint64_t;

    // mask: the cells that may join the region, columns x words; reached:
    // as many words, all zero, which end up holding the region. prepare, when
    // given, is called once for each column before its mask is first read,
    // so that a caller can make mask columns on demand.
    RegionSweep(int columns, int rows, const Word* mask, Word* reached,
                std::function<void(int)> prepare);

    // Grows the region from (column, row), whose mask bit must be set.
    void Run(int column, int row);

    // The first and last column that hold reached bits.
    int FirstColumn() const { return first; }
    int LastColumn() const { return last; }

private:
    bool Visit(int x);
    void Prepare(int x);
    void Mark(int x);
    int NextMarked(int from) const;
    int PreviousMarked(int from) const;

    const int columns;
    const int words;
    const Word* mask;
    Word* reached;
    std::function<void(int)> prepare;
    std::vector<Word> marked;   // columns to visit
    std::vector<Word> prepared; // columns whose mask is made
    std::vector<Word> scratch;
    int pending = 0;
    int first = 0;
    int last = -1;
};
