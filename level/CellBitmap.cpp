/*
 * Keeps one bit per cell in 64-bit words, where a column may start in mid-word, so that one write
 * can touch two neighbouring words.
 */
#include "level/CellBitmap.h"

#include <bit>

CellBitmap::CellBitmap(int firstColumn, int columnCount, int height)
    : bitWords((std::size_t(columnCount) * std::size_t(height) + 63) / 64), first(firstColumn),
      columns(columnCount), rows(height) {}

bool CellBitmap::Contains(int x, int y) const {
    if (x < first || x >= first + columns || y < 0 || y >= rows)
        return false;
    const std::size_t bit = BitIndex(x, y);
    return (bitWords[bit / 64] >> (bit % 64) & 1) != 0;
}

void CellBitmap::Set(int x, int y) {
    StoreBits(x, y, 1, 1);
}

std::size_t CellBitmap::Count() const {
    std::size_t count = 0;
    for (const std::uint64_t word : bitWords)
        count += std::size_t(std::popcount(word));
    return count;
}

// Overwrites the cells, clear bits included. With shift 60 and count 10, the first word takes the
// low 4 bits at its top and the next word gets the other 6, from bits >> 4.
void CellBitmap::StoreBits(int x, int y, std::uint64_t bits, int count) {
    if (count <= 0)
        return;
    if (count < 64)
        bits &= (std::uint64_t(1) << count) - 1;
    const std::size_t bit = BitIndex(x, y);
    const std::size_t word = bit / 64;
    const int shift = int(bit % 64);
    // A shift by 64 is undefined, so a count of 64 gets its mask by hand.
    const std::uint64_t keep = count == 64 ? 0 : ~((std::uint64_t(1) << count) - 1);
    bitWords[word] = (bitWords[word] & ~(~keep << shift)) | bits << shift;
    if (shift + count > 64) {
        const int spill = shift + count - 64;
        const std::uint64_t low = (std::uint64_t(1) << spill) - 1;
        bitWords[word + 1] = (bitWords[word + 1] & ~low) | bits >> (64 - shift);
    }
}
