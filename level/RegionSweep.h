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
//
// When the mask is made column by column on demand, a column whose every
// bit is set is only marked as such: it and its reached bits, which can only
// be all or none, share one column of set bits, so that an open region
// leaves the bitmaps' memory untouched.
class RegionSweep {
public:
    using Word = std::uint64_t;

    // Writes the mask bits of column x into bits (words of them), or
    // returns true without writing them when every bit of the column is set.
    using MakeColumn = std::function<bool(int x, Word* bits)>;

    // mask: the cells that may join the region, columns x words, made by
    // make when given (each column once, before it is first read) or given
    // whole; reached: as many words, all zero.
    RegionSweep(int columns, int rows, Word* mask, Word* reached, MakeColumn make);

    // Grows the region from (column, row), whose mask bit must be set.
    void Run(int column, int row);

    // The first and last column that hold reached bits.
    int FirstColumn() const { return first; }
    int LastColumn() const { return last; }

    // The reached bits of column x.
    const Word* Reached(int x) const;

private:
    bool Visit(int x);
    const Word* Mask(int x);
    Word* ReachedStore(int x) { return reached + std::size_t(x) * std::size_t(words); }
    // Stores the run fill of column x held in scratch.
    void Keep(int x, bool full);
    // Keeps the reached bits of column x and marks its neighbours.
    void Grew(int x, bool fullColumn);
    void Mark(int x);
    int NextMarked(int from) const;
    int PreviousMarked(int from) const;

    const int columns;
    const int words;
    Word* mask;
    Word* reached;
    MakeColumn make;
    std::vector<Word> marked;   // columns to visit
    std::vector<Word> prepared; // columns whose mask is made
    std::vector<Word> full;     // columns whose mask is all set
    std::vector<Word> whole;    // full columns that are reached
    std::vector<Word> ones;     // a column of set bits
    std::vector<Word> scratch;
    int pending = 0;
    int first = 0;
    int last = -1;
};
