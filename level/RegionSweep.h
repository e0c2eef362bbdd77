#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

// Finds a 4-connected region on bitmaps, 64 cells at a time. Bit y of word
// w of column x stands for row 64 w + y of that column; the bitmaps are
// laid out by words, word w of every column next to each other (at
// w * columns + x), so that the words of neighbouring columns share cache
// lines.
//
// The unit of work is a tile of 64 columns by one word: its 64 words are
// grown together, with sweeps left and right across the tile that revisit
// only the columns beside one that changed, until nothing in the tile can
// grow; then what it gained at its four edges is handed on, and a
// neighbouring tile is queued, with the columns to grow from, only when it
// gains from that. A tile is queued at most once at a time, so the work
// list never holds more than one entry per tile, and the sweeps, the costly
// part of the work, stay inside a few KiB of bits.
//
// When the mask is made column by column on demand, a column whose every
// bit is set is only marked as such: it and its reached bits, which can only
// be all or none, are never written, so that an open region leaves the
// bitmaps' memory untouched.
class RegionSweep {
public:
    using Word = std::uint64_t;

    // Writes the mask bits of column x, one word after another, into bits,
    // or returns true without writing them when every bit of the column is
    // set.
    using MakeColumn = std::function<bool(int x, Word* bits)>;

    // mask: the cells that may join the region, columns x words laid out as
    // above, made by make when given (each column once, before it is first
    // read) or given whole; reached: as many words, all zero.
    RegionSweep(int columns, int rows, Word* mask, Word* reached, MakeColumn make);

    // Grows the region from (column, row), whose mask bit must be set.
    void Run(int column, int row);

    // The first and last column that hold reached bits.
    int FirstColumn() const { return first; }
    int LastColumn() const { return last; }

    // Copies the reached bits of column x, one word after another, to bits.
    void ReachedColumn(int x, Word* bits) const;

private:
    static constexpr int kTile = 64; // columns of a tile

    // Makes the mask of column x when a maker is given and has not yet made it.
    void Prepare(int x);
    void MakeMask(int x);
    void PrepareTile(int tx);
    bool IsFull(int x) const;
    bool IsWhole(int x) const;
    std::size_t At(int x, int w) const { return std::size_t(w) * std::size_t(columns) + std::size_t(x); }
    // Reached word w of column x; never-written words read 0.
    Word ReachedWord(int x, int w) const;
    // Grows tile (tx, w) as far as it goes from its columns in entry (bit i
    // for its column i), which the tiles beside it reached into; seed, when
    // not 0, is added to column seedColumn first.
    void WorkOnTile(int tx, int w, Word entry, int seedColumn = -1, Word seed = 0);
    // Follows a run from word w - 1 (up) or w + 1 into word w of column x
    // and on through the column as far as it goes.
    void Climb(int x, int w, bool up);
    // Queues the tile of column x and word w when the column gains from
    // bits there.
    void Offer(int x, int w, Word bits);
    void Queue(int tx, int w, Word columnsToGrow);
    void ReachWhole(int x);
    // Prepares column x; when the region holds all of it, it is reached
    // whole (once) and the answer is true.
    bool ReachedWholeIfFull(int x);
    void WorkOnWholeColumn(int x);

    const int columns;
    const int words;
    const int tiles; // across
    Word* mask;
    Word* reached;
    MakeColumn make;
    std::vector<Word> prepared; // columns whose mask is made
    std::vector<Word> full;     // columns whose mask is all set
    std::vector<Word> whole;    // full columns that are reached
    std::vector<Word> entries;  // per tile, its columns to grow; queued when not 0
    std::vector<Word> ones;     // a column of set bits
    std::vector<Word> scratch;  // one column
    std::deque<std::uint32_t> work; // word * tiles + tile
    std::vector<int> wholeColumns;   // whole columns whose neighbours wait
    int first = 0;
    int last = -1;
};
