#include "level/FloodFill.h"

#include "level/PageBlock.h"
#include "level/RegionSweep.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using Word = RegionSweep::Word;

int WordsFor(int bits) {
    return (bits + 63) / 64;
}

// The set bits of a word, without the library call that std::popcount
// becomes where the processor's instruction is not assumed.
inline int CountBits(Word x) {
    x -= (x >> 1) & 0x5555555555555555u;
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return int((x * 0x0101010101010101u) >> 56);
}

// Bits of the count (at most 64) cells from cells on that hold value.
Word EqualBits(const std::uint8_t* cells, int count, std::uint8_t value) {
    Word bits = 0;
    int i = 0;
#if defined(__SSE2__)
    const __m128i wide = _mm_set1_epi8(char(value));
    for (; i + 16 <= count; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + i));
        bits |= Word(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wide)))) << i;
    }
#endif
    for (; i < count; ++i)
        bits |= Word(cells[i] == value) << i;
    return bits;
}

// The bits of one column of the layer: bit y of word w is row 64 w + y.
void ColumnBits(const CellLayer& layer, int x, std::uint8_t value, Word* words) {
    const std::uint8_t* cells = layer[x];
    const int height = layer.height();
    int w = 0;
#if defined(__SSE2__)
    const __m128i wide = _mm_set1_epi8(char(value));
    auto bits16 = [&](const std::uint8_t* at) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        return Word(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wide))));
    };
    for (; 64 * w + 64 <= height; ++w) {
        const std::uint8_t* at = cells + 64 * w;
        words[w] = bits16(at) | bits16(at + 16) << 16 | bits16(at + 32) << 32 | bits16(at + 48) << 48;
    }
#endif
    for (; 64 * w < height; ++w)
        words[w] = EqualBits(cells + 64 * w, std::min(64, height - 64 * w), value);
}

// Whether every cell of column x holds value: one pass that only compares,
// much cheaper than making the column's bits, for the columns of an open
// region. Stops at the first block that differs.
bool ColumnAllEqual(const CellLayer& layer, int x, std::uint8_t value) {
    const std::uint8_t* cells = layer[x];
    const int height = layer.height();
    int y = 0;
#if defined(__SSE2__)
    const __m128i wide = _mm_set1_epi8(char(value));
    auto differs = [&](const std::uint8_t* at) {
        return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), wide);
    };
    for (; y + 64 <= height; y += 64) {
        const std::uint8_t* at = cells + y;
        const __m128i any = _mm_or_si128(_mm_or_si128(differs(at), differs(at + 16)),
                                         _mm_or_si128(differs(at + 32), differs(at + 48)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) != 0xFFFF)
            return false;
    }
#endif
    for (; y < height; ++y)
        if (cells[y] != value)
            return false;
    return true;
}

// One step of the transpose below: swaps the J x J blocks that mask M
// selects, with both as constants so that the shifts are immediate. The
// inner loop runs over J words side by side, which the compiler does with
// vector registers two or more words at a time.
template <int J, Word M> void TransposeStep(Word a[64]) {
    for (int base = 0; base < 64; base += 2 * J) {
        Word* low = a + base;
        Word* high = a + base + J;
        for (int i = 0; i < J; ++i) {
            const Word t = (low[i] ^ (high[i] << J)) & M;
            low[i] ^= t;
            high[i] ^= t >> J;
        }
    }
}

// Transposes a 64 x 64 bit block: bit j of a[i] moves to bit i of a[j].
void Transpose64(Word a[64]) {
    TransposeStep<32, 0xFFFFFFFF00000000u>(a);
    TransposeStep<16, 0xFFFF0000FFFF0000u>(a);
    TransposeStep<8, 0xFF00FF00FF00FF00u>(a);
    TransposeStep<4, 0xF0F0F0F0F0F0F0F0u>(a);
    TransposeStep<2, 0xCCCCCCCCCCCCCCCCu>(a);
    TransposeStep<1, 0xAAAAAAAAAAAAAAAAu>(a);
}

// For every byte value, eight bytes of 0xFF where its bits are set.
constexpr std::array<Word, 256> kByteMasks = [] {
    std::array<Word, 256> masks{};
    for (int b = 0; b < 256; ++b)
        for (int i = 0; i < 8; ++i)
            if (b >> i & 1)
                masks[std::size_t(b)] |= Word(0xFF) << (8 * i);
    return masks;
}();

// Writes the tile into the cells the region's bits name, 64 cells at a time,
// and keeps the count and, when asked, the bitmap of what changed. Words
// whose cells are all in the region are gathered into one memset while they
// lie next to each other in the layer.
class RegionWriter {
public:
    RegionWriter(CellLayer& target, std::uint8_t to, CellBitmap* record)
        : layer(target), tile(to), tileBytes(Word(to) * 0x0101010101010101u), changed(record) {}
    ~RegionWriter() { Flush(); }

    // A whole column of bits, as the column sweep keeps them.
    void PutColumn(int x, const Word* bits, int words) {
        const int full = layer.height() / 64;
        int w = 0;
        while (w < full && bits[w] == ~Word(0))
            ++w;
        if (w > 0) {
            std::uint8_t* cells = layer[x];
            if (cells != spanEnd)
                Flush();
            if (!spanStart)
                spanStart = cells;
            spanEnd = cells + 64 * w;
            filled += std::size_t(64) * std::size_t(w);
            if (changed)
                for (int i = 0; i < w; ++i)
                    changed->StoreBits(x, 64 * i, ~Word(0), 64);
        }
        for (; w < words; ++w)
            Put(x, w, bits[w]);
    }

    // bits: rows 64 w .. of column x.
    void Put(int x, int w, Word bits) {
        if (bits == 0)
            return;
        const int y = 64 * w;
        const int count = std::min(64, layer.height() - y);
        if (changed)
            changed->StoreBits(x, y, bits, count);
        std::uint8_t* cells = layer[x] + y;
        const Word all = count == 64 ? ~Word(0) : (Word(1) << count) - 1;
        if (bits == all) {
            filled += std::size_t(count);
            if (cells != spanEnd)
                Flush();
            if (!spanStart)
                spanStart = cells;
            spanEnd = cells + count;
            return;
        }
        filled += std::size_t(CountBits(bits));
        if (count < 64) {
            for (; bits != 0; bits &= bits - 1)
                cells[std::countr_zero(bits)] = tile;
            return;
        }
        for (int group = 0; group < 8; ++group) {
            const Word mask = kByteMasks[(bits >> (8 * group)) & 0xFF];
            if (mask == 0)
                continue;
            Word eight;
            std::memcpy(&eight, cells + 8 * group, 8);
            eight = (eight & ~mask) | (tileBytes & mask);
            std::memcpy(cells + 8 * group, &eight, 8);
        }
    }

    std::size_t Filled() {
        Flush();
        return filled;
    }

private:
    void Flush() {
        if (spanStart)
            std::memset(spanStart, tile, std::size_t(spanEnd - spanStart));
        spanStart = spanEnd = nullptr;
    }

    CellLayer& layer;
    const std::uint8_t tile;
    const Word tileBytes;
    CellBitmap* changed;
    std::uint8_t* spanStart = nullptr;
    std::uint8_t* spanEnd = nullptr;
    std::size_t filled = 0;
};

// Run statistics of the start value from a sample of columns: whether runs
// along the columns are short and runs along the rows clearly longer, the
// case in which sweeping a transposed copy needs far fewer passes.
bool RowsRunLonger(const CellLayer& layer, std::uint8_t value) {
    const int words = WordsFor(layer.height());
    std::vector<Word> column(static_cast<std::size_t>(words));
    std::vector<Word> left(column.size());
    constexpr int kSamples = 64;
    std::size_t ones = 0, columnRuns = 0, rowRuns = 0;
    for (int k = 0; k < kSamples; ++k) {
        const int x = 1 + int(std::int64_t(k) * (layer.width() - 1) / kSamples);
        ColumnBits(layer, x, value, column.data());
        ColumnBits(layer, x - 1, value, left.data());
        Word below = 0;
        for (int w = 0; w < words; ++w) {
            const Word bits = column[std::size_t(w)];
            ones += std::size_t(std::popcount(bits));
            columnRuns += std::size_t(std::popcount(bits & ~(bits << 1 | below)));
            rowRuns += std::size_t(std::popcount(bits & ~left[std::size_t(w)]));
            below = bits >> 63;
        }
    }
    return columnRuns * 8 > ones && rowRuns * 2 < columnRuns;
}

// Writes the tile into the region's cells, columns first .. last, whose
// bits column(x, bits) gives, and hands back the count.
template <typename Column>
std::size_t WriteRegion(CellLayer& layer, std::uint8_t tile, CellBitmap* changed,
                        Column column, int first, int last) {
    const int words = WordsFor(layer.height());
    if (changed)
        *changed = CellBitmap(first, last - first + 1, layer.height());
    RegionWriter writer(layer, tile, changed);
    std::vector<Word> bits(static_cast<std::size_t>(words));
    for (int x = first; x <= last; ++x)
        writer.PutColumn(x, column(x, bits.data()), words);
    return writer.Filled();
}

// The region found over the layer as it lies: one bit column per layer
// column, each column's bits made when the sweep first reaches it, so that
// a small region costs only the columns it touches.
std::size_t FillByColumns(CellLayer& layer, int column, int row, std::uint8_t value,
                          std::uint8_t tile, CellBitmap* changed) {
    const int words = WordsFor(layer.height());
    const std::size_t total = std::size_t(layer.width()) * std::size_t(words);
    PageBlock maskBlock(total * sizeof(Word));
    PageBlock reachedBlock(total * sizeof(Word));
    Word* mask = maskBlock.as<Word>();
    // Columns of the mask and of the reached bits are written only where
    // the region is ragged; the rest of both blocks is never touched.
    RegionSweep sweep(layer.width(), layer.height(), mask, reachedBlock.as<Word>(),
                      [&](int x, Word* bits) {
                          if (ColumnAllEqual(layer, x, value))
                              return true;
                          ColumnBits(layer, x, value, bits);
                          return false;
                      });
    sweep.Run(column, row);
    maskBlock.Release();
    return WriteRegion(
        layer, tile, changed,
        [&](int x, Word* bits) {
            sweep.ReachedColumn(x, bits);
            return static_cast<const Word*>(bits);
        },
        sweep.FirstColumn(), sweep.LastColumn());
}

// Turns bits laid out column after column (columns columns of rows bits)
// into the sweep's layout of their transpose: rows columns of columns bits,
// word w of column y at w * rows + y. 64 x 64 bits at a time.
void TransposeToSweep(const Word* from, int columns, int rows, Word* to) {
    const int fromWords = WordsFor(rows);
    const int toWords = WordsFor(columns);
    Word block[64];
    for (int bx = 0; bx < toWords; ++bx)
        for (int by = 0; by < fromWords; ++by) {
            const int count = std::min(64, columns - 64 * bx);
            for (int i = 0; i < 64; ++i)
                block[i] = i < count ? from[std::size_t(64 * bx + i) * std::size_t(fromWords) +
                                            std::size_t(by)]
                                     : 0;
            Transpose64(block);
            for (int j = 0; j < std::min(64, rows - 64 * by); ++j)
                to[std::size_t(bx) * std::size_t(rows) + std::size_t(64 * by + j)] = block[j];
        }
}

// The way back: bits in the sweep's layout of rows columns of columns bits
// into columns columns of rows bits, column after column.
void TransposeFromSweep(const Word* from, int columns, int rows, Word* to) {
    const int fromWords = WordsFor(columns);
    const int toWords = WordsFor(rows);
    Word block[64];
    for (int bx = 0; bx < fromWords; ++bx)
        for (int by = 0; by < toWords; ++by) {
            const int count = std::min(64, rows - 64 * by);
            for (int j = 0; j < 64; ++j)
                block[j] = j < count ? from[std::size_t(bx) * std::size_t(rows) +
                                            std::size_t(64 * by + j)]
                                     : 0;
            Transpose64(block);
            for (int i = 0; i < std::min(64, columns - 64 * bx); ++i)
                to[std::size_t(64 * bx + i) * std::size_t(toWords) + std::size_t(by)] = block[i];
        }
}

// The region found over a transposed copy, in which every bit column is a
// row of the layer: a maze whose corridors cross the columns becomes one
// whose corridors run along them. The layer is read and written column by
// column all the same; only the bitmaps are transposed, each dropped before
// the next is made.
std::size_t FillByRows(CellLayer& layer, int column, int row, std::uint8_t value,
                       std::uint8_t tile, CellBitmap* changed) {
    const int width = layer.width();
    const int height = layer.height();
    const std::size_t columnWords = std::size_t(width) * std::size_t(WordsFor(height));
    const std::size_t rowWords = std::size_t(height) * std::size_t(WordsFor(width));

    PageBlock columnMask(columnWords * sizeof(Word));
    for (int x = 0; x < width; ++x)
        ColumnBits(layer, x, value, columnMask.as<Word>() + std::size_t(x) * std::size_t(WordsFor(height)));
    PageBlock rowMask(rowWords * sizeof(Word));
    TransposeToSweep(columnMask.as<Word>(), width, height, rowMask.as<Word>());
    columnMask.Release();

    PageBlock rowReached(rowWords * sizeof(Word));
    RegionSweep sweep(height, width, rowMask.as<Word>(), rowReached.as<Word>(), nullptr);
    sweep.Run(row, column);
    rowMask.Release();

    PageBlock columnReached(columnWords * sizeof(Word));
    TransposeFromSweep(rowReached.as<Word>(), width, height, columnReached.as<Word>());
    rowReached.Release();

    const Word* reached = columnReached.as<Word>();
    const std::size_t perColumn = std::size_t(WordsFor(height));
    auto touched = [&](int x) {
        const Word* bits = reached + std::size_t(x) * perColumn;
        return std::any_of(bits, bits + perColumn, [](Word w) { return w != 0; });
    };
    int first = 0, last = width - 1;
    while (!touched(first))
        ++first;
    while (!touched(last))
        --last;
    return WriteRegion(
        layer, tile, changed,
        [&](int x, Word*) { return reached + std::size_t(x) * perColumn; }, first, last);
}

} // namespace

std::size_t FloodFillBackground(CellLayer& layer, int column, int row, std::uint8_t tile,
                                CellBitmap* changed) {
    if (changed)
        *changed = CellBitmap();
    if (!layer.isAllocated() || column < 0 || row < 0 || column >= layer.width() ||
        row >= layer.height())
        return 0;
    const std::uint8_t value = layer[column][row];
    if (value == tile)
        return 0;

    // Bit columns along the layer's columns waste up to 63 bits each when the
    // layer is low; a transposed copy then keeps the bitmaps small.
    const std::size_t byColumns = std::size_t(layer.width()) * std::size_t(WordsFor(layer.height()));
    const std::size_t byRows = std::size_t(layer.height()) * std::size_t(WordsFor(layer.width()));
    bool transpose = byColumns > 2 * byRows;
    if (!transpose && byRows <= 2 * byColumns && layer.width() >= 64 && layer.height() >= 64)
        transpose = RowsRunLonger(layer, value);
    return transpose ? FillByRows(layer, column, row, value, tile, changed)
                     : FillByColumns(layer, column, row, value, tile, changed);
}
