#include "level/FloodFill.h"

#include "level/PageBlock.h"
#include "level/RegionSweep.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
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

// The bits of one column of the layer: bit y of word w is row 64 w + y,
// word w at words[w * stride].
void ColumnBits(const CellLayer& layer, int x, std::uint8_t value, Word* words,
                std::size_t stride = 1) {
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
        words[std::size_t(w) * stride] =
            bits16(at) | bits16(at + 16) << 16 | bits16(at + 32) << 32 | bits16(at + 48) << 48;
    }
#endif
    for (; 64 * w < height; ++w)
        words[std::size_t(w) * stride] =
            EqualBits(cells + 64 * w, std::min(64, height - 64 * w), value);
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

#if !defined(__SSE2__)
// For every byte value, eight bytes of 0xFF where its bits are set.
constexpr std::array<Word, 256> kByteMasks = [] {
    std::array<Word, 256> masks{};
    for (int b = 0; b < 256; ++b)
        for (int i = 0; i < 8; ++i)
            if (b >> i & 1)
                masks[std::size_t(b)] |= Word(0xFF) << (8 * i);
    return masks;
}();
#endif

// Writes the tile into the cells the region's bits name, 64 cells at a time,
// and keeps the count and, when asked, the bitmap of what changed. Words
// whose cells are all in the region are gathered into one memset while they
// lie next to each other in the layer.
class RegionWriter {
public:
    RegionWriter(CellLayer& target, std::uint8_t to, CellBitmap* record)
        : layer(target), tile(to), changed(record) {}
    ~RegionWriter() { Flush(); }

    // A whole column of bits, as the column sweep keeps them.
    void PutColumn(int x, const Word* bits, int words) {
        const int full = layer.height() / 64;
        std::uint8_t* cells = layer[x];
        int w = 0;
        while (w < full && bits[w] == ~Word(0))
            ++w;
        if (w > 0) {
            Span(cells, 64 * w);
            if (changed)
                for (int i = 0; i < w; ++i)
                    changed->StoreBits(x, 64 * i, ~Word(0), 64);
        }
        for (; w < full; ++w) {
            const Word word = bits[w];
            if (word == 0)
                continue;
            if (changed)
                changed->StoreBits(x, 64 * w, word, 64);
            if (word == ~Word(0))
                Span(cells + 64 * w, 64);
            else
                PutWord(cells + 64 * w, word);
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
            Span(cells, count);
            return;
        }
        if (count < 64) {
            filled += std::size_t(CountBits(bits));
            for (; bits != 0; bits &= bits - 1)
                cells[std::countr_zero(bits)] = tile;
            return;
        }
        PutWord(cells, bits);
    }

    std::size_t Filled() {
        Flush();
#if defined(__SSE2__)
        alignas(16) std::uint64_t sums[2];
        _mm_store_si128(reinterpret_cast<__m128i*>(sums), counted);
        filled += std::size_t(sums[0] + sums[1]);
        counted = _mm_setzero_si128();
#endif
        return filled;
    }

private:
#if defined(__SSE2__)
    // The 64 cells from cells on whose bits are set take the tile, 16 at a
    // time: each byte of bits is spread over eight bytes of a vector, and a
    // byte of the vector becomes all ones where its cell's bit is set. The
    // cells are counted on the way, by summing those masks.
    void PutWord(std::uint8_t* cells, Word bits) {
        const __m128i word = _mm_set_epi64x(0, static_cast<long long>(bits));
        const __m128i pairs = _mm_unpacklo_epi8(word, word);
        const __m128i low = _mm_unpacklo_epi16(pairs, pairs);
        const __m128i high = _mm_unpackhi_epi16(pairs, pairs);
        const __m128i spread[4] = {_mm_unpacklo_epi32(low, low), _mm_unpackhi_epi32(low, low),
                                   _mm_unpacklo_epi32(high, high), _mm_unpackhi_epi32(high, high)};
        const __m128i select = _mm_set1_epi64x(0x8040201008040201);
        __m128i ones = _mm_setzero_si128();
        for (int i = 0; i < 4; ++i) {
            const __m128i mask = _mm_cmpeq_epi8(_mm_and_si128(spread[i], select), select);
            auto* at = reinterpret_cast<__m128i*>(cells + 16 * i);
            const __m128i old = _mm_loadu_si128(at);
            _mm_storeu_si128(at,
                             _mm_or_si128(_mm_andnot_si128(mask, old), _mm_and_si128(mask, tiles)));
            ones = _mm_sub_epi8(ones, mask);
        }
        counted = _mm_add_epi64(counted, _mm_sad_epu8(ones, _mm_setzero_si128()));
    }
#else
    void PutWord(std::uint8_t* cells, Word bits) {
        filled += std::size_t(CountBits(bits));
        for (int group = 0; group < 8; ++group) {
            const Word mask = kByteMasks[(bits >> (8 * group)) & 0xFF];
            if (mask == 0)
                continue;
            Word eight;
            std::memcpy(&eight, cells + 8 * group, 8);
            eight = (eight & ~mask) | (Word(tile) * 0x0101010101010101u & mask);
            std::memcpy(cells + 8 * group, &eight, 8);
        }
    }
#endif

    // count cells from cells on, all in the region: joined to the pending
    // memset while they follow it in the layer.
    void Span(std::uint8_t* cells, int count) {
        filled += std::size_t(count);
        if (cells != spanEnd)
            Flush();
        if (!spanStart)
            spanStart = cells;
        spanEnd = cells + count;
    }

    void Flush() {
        if (spanStart)
            std::memset(spanStart, tile, std::size_t(spanEnd - spanStart));
        spanStart = spanEnd = nullptr;
    }

    CellLayer& layer;
    const std::uint8_t tile;
    CellBitmap* changed;
    std::uint8_t* spanStart = nullptr;
    std::uint8_t* spanEnd = nullptr;
    std::size_t filled = 0;
#if defined(__SSE2__)
    const __m128i tiles = _mm_set1_epi8(char(tile));
    __m128i counted = _mm_setzero_si128(); // two sums of cells written by PutWord
#endif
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

// The region found over a transposed copy, in which every bit column is a
// row of the layer: a maze whose corridors cross the columns becomes one
// whose corridors run along them. The layer is read and written column by
// column all the same, 64 columns at a time: their bits are made, and later
// written, through a buffer of those 64 columns that stays in the cache, and
// turned to and from the sweep's layout 64 x 64 bits at a time.
std::size_t FillByRows(CellLayer& layer, int column, int row, std::uint8_t value,
                       std::uint8_t tile, CellBitmap* changed) {
    const int width = layer.width();
    const int height = layer.height();
    const int columnWords = WordsFor(height);
    const int rowWords = WordsFor(width);
    const std::size_t total = std::size_t(height) * std::size_t(rowWords);
    // Word w of bit row y lies at w * height + y: rows (the sweep's columns)
    // of one word, that is of 64 layer columns, lie next to each other.
    auto rowsOf = [&](Word* block, int bx) {
        return block + std::size_t(bx) * std::size_t(height);
    };
    // 64 layer columns: word w of column i at w * 64 + i on the way in, so
    // that the 64 words of one block lie together; at i * columnWords + w on
    // the way out, one column after another as the writer takes them.
    std::vector<Word> band(std::size_t(64) * std::size_t(columnWords));

    // Every word of the mask is written before it is read: it comes from
    // the heap, whose memory a fill after the first reuses, rather than as
    // fresh pages that the system would zero only to have them overwritten.
    std::unique_ptr<Word[]> rowMask(new Word[total]);
    for (int bx = 0; bx < rowWords; ++bx) {
        const int count = std::min(64, width - 64 * bx);
        for (int i = 0; i < 64; ++i)
            if (i < count)
                ColumnBits(layer, 64 * bx + i, value, band.data() + i, 64);
            else
                for (int w = 0; w < columnWords; ++w)
                    band[std::size_t(w) * 64 + std::size_t(i)] = 0;
        Word* rows = rowsOf(rowMask.get(), bx);
        for (int by = 0; by < columnWords; ++by) {
            Word* block = band.data() + std::size_t(by) * 64;
            Transpose64(block);
            std::copy(block, block + std::min(64, height - 64 * by), rows + 64 * by);
        }
    }

    PageBlock rowReached(total * sizeof(Word));
    RegionSweep sweep(height, width, rowMask.get(), rowReached.as<Word>(), nullptr);
    sweep.Run(row, column);
    rowMask.reset();

    // Which columns of each 64 the region touches, for the band of columns
    // it covers and to pass over the rest.
    std::vector<Word> touched(std::size_t(rowWords), 0);
    for (int bx = 0; bx < rowWords; ++bx) {
        const Word* rows = rowsOf(rowReached.as<Word>(), bx);
        touched[std::size_t(bx)] = std::accumulate(rows, rows + height, Word(0), std::bit_or<>());
    }
    int first = 0, last = rowWords - 1;
    while (touched[std::size_t(first)] == 0)
        ++first;
    while (touched[std::size_t(last)] == 0)
        --last;
    const int firstColumn = 64 * first + std::countr_zero(touched[std::size_t(first)]);
    const int lastColumn = 64 * last + 63 - std::countl_zero(touched[std::size_t(last)]);

    if (changed)
        *changed = CellBitmap(firstColumn, lastColumn - firstColumn + 1, height);
    RegionWriter writer(layer, tile, changed);
    for (int bx = first; bx <= last; ++bx) {
        const Word columns = touched[std::size_t(bx)];
        if (columns == 0)
            continue;
        const Word* rows = rowsOf(rowReached.as<Word>(), bx);
        for (int by = 0; by < columnWords; ++by) {
            Word block[64];
            const int count = std::min(64, height - 64 * by);
            std::copy(rows + 64 * by, rows + 64 * by + count, block);
            std::fill(block + count, block + 64, Word(0));
            Transpose64(block);
            for (Word c = columns; c != 0; c &= c - 1) {
                const int i = std::countr_zero(c);
                band[std::size_t(i) * std::size_t(columnWords) + std::size_t(by)] = block[i];
            }
        }
        for (Word c = columns; c != 0; c &= c - 1) {
            const int i = std::countr_zero(c);
            writer.PutColumn(64 * bx + i, band.data() + std::size_t(i) * std::size_t(columnWords),
                             columnWords);
        }
    }
    return writer.Filled();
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
