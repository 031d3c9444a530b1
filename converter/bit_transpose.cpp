#include "converter/bit_transpose.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Transposes an 8 x 8 bit block held with row 0 in the most significant
// byte, each row's leftmost dot in its most significant bit. Afterwards byte
// i (from the most significant) holds dot column i, row 0 leftmost.
uint64_t Transpose8x8(uint64_t x) {
    uint64_t t;
    t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
    x = x ^ t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
    x = x ^ t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
    x = x ^ t ^ (t << 28);
    return x;
}

// Writes the 8 bytes of a transposed block down a column of dest, the least
// significant byte first: the rightmost dot column's first.
inline void StoreLowFirst(uint64_t block, unsigned char *dest, long stride) {
    for (int b = 0; b < 8; ++b) dest[b * stride] = static_cast<unsigned char>(block >> (8 * b));
}

// The same, the most significant byte first: the leftmost dot column's first.
inline void StoreHighFirst(uint64_t block, unsigned char *dest, long stride) {
    for (int t = 0; t < 8; ++t) dest[t * stride] = static_cast<unsigned char>(block >> (56 - 8 * t));
}

}  // namespace

void TurnColumnsPortable(const TurnRows &rows, long q0, long q1, long x0, long x1, TurnDirection direction,
                         uint64_t *blocks, unsigned char *dest, long stride) {
    const long n = x1 - x0;
    const bool counterClockwise = direction == kCounterClockwise;
    for (long q = q0; q < q1; ++q) {
        // The 8 x 8 blocks of this group, one per byte column, each row's
        // bytes gathered in a run of its own; the bytes a short row lacks
        // stay 0. The row that comes out leftmost goes to the most
        // significant byte.
        for (long k = 0; k < n; ++k) blocks[k] = 0;
        for (int i = 0; i < 8; ++i) {
            const long r = q * 8 + i;
            const long end = rows.have[r] < x1 ? rows.have[r] : x1;
            if (end <= x0) continue;
            const unsigned char *source = rows.row[r] + x0;
            const int shift = counterClockwise ? 56 - 8 * i : 8 * i;
            for (long k = 0; k < end - x0; ++k) blocks[k] |= static_cast<uint64_t>(source[k]) << shift;
        }
        if (counterClockwise) {
            unsigned char *column = dest + (q - q0);
            for (long k = 0; k < n; ++k) {
                const uint64_t block = blocks[k] != 0 ? Transpose8x8(blocks[k]) : 0;
                StoreLowFirst(block, column + 8 * (n - 1 - k) * stride, stride);
            }
        } else {
            unsigned char *column = dest + (q1 - 1 - q);
            for (long k = 0; k < n; ++k) {
                const uint64_t block = blocks[k] != 0 ? Transpose8x8(blocks[k]) : 0;
                StoreHighFirst(block, column + 8 * k * stride, stride);
            }
        }
    }
}

#if defined(__SSE2__)

namespace {

// Two groups, 16 rows, are turned 16 byte columns at a time: the 16 x 16
// bytes are transposed so that each vector holds one byte column of the 16
// rows, and the top bits of its bytes, taken 8 times with a shift between,
// are the two turned bytes of each of the column's 8 dot columns. A row's
// place in the vector decides where its dot lands: the vector's bytes 0 to
// 7 make the low turned byte, their byte 7 its leftmost dot.

// Vector i holds the row 8q + lane[i], whose dot goes to bit i of the
// turned pair of bytes: counter-clockwise the pair is groups q and q + 1,
// each with its first row leftmost; clockwise groups q + 1 and q, each with
// its last row leftmost.
constexpr int kCounterClockwiseLanes[16] = {7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8};
constexpr int kClockwiseLanes[16] = {8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7};

// The row's bytes [x, x + 16): those it lacks read as 0.
__m128i LoadSixteen(const TurnRows &rows, long r, long x) {
    const long have = rows.have[r];
    if (have >= x + 16) return _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows.row[r] + x));
    if (have <= x) return _mm_setzero_si128();
    unsigned char bytes[16] = {};
    std::memcpy(bytes, rows.row[r] + x, static_cast<size_t>(have - x));
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes));
}

// Afterwards v[c] holds byte c of each of the 16 rows, row i in byte i: each
// step interleaves the bytes of v[i] and v[i + 8], which turns the 8-bit
// place (vector, byte) one bit to the left; four steps swap its halves.
void TransposeSixteen(__m128i v[16]) {
    for (int step = 0; step < 4; ++step) {
        __m128i t[16];
        for (long i = 0; i < 8; ++i) {
            t[2 * i] = _mm_unpacklo_epi8(v[i], v[i + 8]);
            t[2 * i + 1] = _mm_unpackhi_epi8(v[i], v[i + 8]);
        }
        for (long i = 0; i < 16; ++i) v[i] = t[i];
    }
}

// Writes the 8 turned pairs of bytes of one byte column, its dot columns
// from the leftmost, step bytes apart from at: both bytes of each, or, for
// a last group without a partner, the byte of its own (high is where its
// bits are).
void StoreColumn(__m128i column, unsigned char *at, long step, bool pair, bool high) {
    for (int t = 0; t < 8; ++t) {
        const auto bits = static_cast<uint16_t>(_mm_movemask_epi8(column));
        if (pair) {
            std::memcpy(at, &bits, sizeof bits);
        } else {
            *at = static_cast<unsigned char>(high ? bits >> 8 : bits);
        }
        column = _mm_add_epi8(column, column);
        at += step;
    }
}

}  // namespace

void TurnColumns(const TurnRows &rows, long q0, long q1, long x0, long x1, TurnDirection direction,
                 uint64_t * /*blocks*/, unsigned char *dest, long stride) {
    const bool counterClockwise = direction == kCounterClockwise;
    const int *lanes = counterClockwise ? kCounterClockwiseLanes : kClockwiseLanes;
    // Counter-clockwise the turned rows of a byte column run upwards from
    // its rightmost dot column's, clockwise downwards from its leftmost's.
    const long step = counterClockwise ? -stride : stride;
    // Column by column of 16 bytes, all groups of each: the rows' bytes are
    // read a cache line at a time, and the turned rows filled a cache line
    // at a time.
    for (long x = x0; x < x1; x += 16) {
        const long n = x1 - x < 16 ? x1 - x : 16;
        for (long q = q0; q < q1; q += 2) {
            const bool pair = q + 1 < q1;
            // Where the pair's bytes go in a turned row: the first of the two.
            const long place = counterClockwise ? q - q0 : pair ? q1 - 2 - q : q1 - 1 - q;
            __m128i v[16];
            __m128i any = _mm_setzero_si128();
            for (int i = 0; i < 16; ++i) {
                // Without a partner, the lanes of group q + 1 stay empty.
                const long r = 8 * q + lanes[i];
                v[i] = pair || r < 8 * q + 8 ? LoadSixteen(rows, r, x) : _mm_setzero_si128();
                any = _mm_or_si128(any, v[i]);
            }
            const bool blank = _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF;
            if (!blank) TransposeSixteen(v);
            for (long c = 0; c < n; ++c) {
                const long first = counterClockwise ? 8 * (x1 - 1 - x - c) + 7 : 8 * (x + c - x0);
                StoreColumn(blank ? _mm_setzero_si128() : v[c], dest + first * stride + place, step, pair,
                            !counterClockwise);
            }
        }
    }
}

#else

void TurnColumns(const TurnRows &rows, long q0, long q1, long x0, long x1, TurnDirection direction,
                 uint64_t *blocks, unsigned char *dest, long stride) {
    TurnColumnsPortable(rows, q0, q1, x0, x1, direction, blocks, dest, stride);
}

#endif
