// Finding the few bytes that matter in a JSON text in blocks of bytes rather
// than one byte at a time. Inside the game's escaped Data text every other
// quote is escaped, so a byte-by-byte loop stops every few bytes and its
// branch guesses wrong at each stop; a block's masks find the same bytes with
// no guess per byte. SSE2 where the target has it (every x86-64, the
// Windows build included), plain C++ elsewhere.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace stats_api::byte_blocks {

// Bit I of a mask stands for byte I of a 64-byte block.
struct QuoteMasks {
    std::uint64_t quotes = 0;
    std::uint64_t backslashes = 0;
};

inline QuoteMasks quoteMasksOf(const char* block) {
    QuoteMasks masks;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    for (int lane = 0; lane < 4; ++lane) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * lane));
        const int shift = 16 * lane;
        masks.quotes |= std::uint64_t{static_cast<std::uint16_t>(
                            _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, quote)))}
                        << shift;
        masks.backslashes |= std::uint64_t{static_cast<std::uint16_t>(
                                 _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, backslash)))}
                             << shift;
    }
#else
    for (int i = 0; i < 64; ++i) {
        masks.quotes |= std::uint64_t{block[i] == '"'} << i;
        masks.backslashes |= std::uint64_t{block[i] == '\\'} << i;
    }
#endif
    return masks;
}

// The bytes of a block that a backslash escapes: each byte right after an
// odd run of backslashes. CARRY is 1 when the block's first byte is escaped
// by the end of the block before it, and is set so for the next block.
inline std::uint64_t escapedBytes(std::uint64_t backslashes, std::uint64_t& carry) {
    constexpr std::uint64_t kEvenBits = 0x5555555555555555;
    // An escaped backslash escapes nothing.
    backslashes &= ~carry;
    const std::uint64_t followsBackslash = backslashes << 1 | carry;
    // Adding a run's first bit to the run carries past its end; which runs
    // start on an odd bit then tells, for each run's end, whether the run's
    // length is odd.
    const std::uint64_t oddStarts = backslashes & ~kEvenBits & ~followsBackslash;
    std::uint64_t evenStartRuns = 0;
    carry = __builtin_add_overflow(oddStarts, backslashes, &evenStartRuns) ? 1 : 0;
    const std::uint64_t invert = evenStartRuns << 1;
    return (kEvenBits ^ invert) & followsBackslash;
}

// From AT, a byte of a string's text that no backslash escapes, the place of
// the string's closing quote if whole blocks before END reach it; else a
// place nearer the end that no backslash escapes, from which a byte-by-byte
// reading goes on as it would have from AT.
inline std::size_t skipInString(const char* bytes, std::size_t at, std::size_t end) {
    std::uint64_t carry = 0;
    while (end - at >= 64) {
        const QuoteMasks masks = quoteMasksOf(bytes + at);
        const std::uint64_t closing = masks.quotes & ~escapedBytes(masks.backslashes, carry);
        if (closing != 0) return at + static_cast<std::size_t>(std::countr_zero(closing));
        at += 64;
    }
    // The block before ended on the backslash that escapes this byte: the
    // byte-by-byte reading starts at that backslash.
    return carry != 0 ? at - 1 : at;
}

// Copies the plain bytes from AT to OUT, 16 at a time, up to the first
// quote, backslash or control character or until fewer than 16 bytes are
// left before END, and returns how many it copied. It writes whole blocks of
// 16, so OUT must have room for END - AT bytes.
inline std::size_t copyPlain(const char* at, const char* end, char* out) {
    std::size_t copied = 0;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i lastControl = _mm_set1_epi8(0x1F);
    while (end - (at + copied) >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + copied));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + copied), chunk);
        const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(chunk, lastControl), chunk);
        const __m128i special = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash)), control);
        const unsigned found = static_cast<unsigned>(_mm_movemask_epi8(special));
        if (found != 0) return copied + static_cast<std::size_t>(std::countr_zero(found));
        copied += 16;
    }
#else
    (void)at;
    (void)end;
    (void)out;
#endif
    return copied;
}

}  // namespace stats_api::byte_blocks
