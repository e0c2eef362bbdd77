/*
 * Converts between paired cell bytes and two separate layers, sixteen cells at a time where SSE2
 * is available, with a plain loop finishing the rest. The two functions undo each other.
 */
#include "level/CellInterleave.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void SplitCellPairs(const std::uint8_t* pairs, std::size_t count, std::uint8_t* background,
                    std::uint8_t* foreground) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i lowBytes = _mm_set1_epi16(0x00FF);
    // With count 35 this loop runs at i = 0 and 16, and the plain loop takes cells 32 to 34.
    for (; i + 16 <= count; i += 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs + 2 * i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs + 2 * i + 16));
        // The pack saturates signed 16-bit values to 0..255, so the upper byte has to be cleared
        // first: 0x1234 would otherwise give 0xFF instead of 0x34.
        __m128i even = _mm_packus_epi16(_mm_and_si128(a, lowBytes), _mm_and_si128(b, lowBytes));
        __m128i odd = _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(background + i), even);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(foreground + i), odd);
    }
#endif
    for (; i < count; ++i) {
        background[i] = pairs[2 * i];
        foreground[i] = pairs[2 * i + 1];
    }
}

void JoinCellPairs(const std::uint8_t* background, const std::uint8_t* foreground,
                   std::size_t count, std::uint8_t* pairs) {
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= count; i += 16) {
        __m128i bg = _mm_loadu_si128(reinterpret_cast<const __m128i*>(background + i));
        __m128i fg = _mm_loadu_si128(reinterpret_cast<const __m128i*>(foreground + i));
        // The low half pairs cells 0 to 7 of the block, the high half cells 8 to 15.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pairs + 2 * i), _mm_unpacklo_epi8(bg, fg));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pairs + 2 * i + 16), _mm_unpackhi_epi8(bg, fg));
    }
#endif
    for (; i < count; ++i) {
        pairs[2 * i] = background[i];
        pairs[2 * i + 1] = foreground[i];
    }
}
