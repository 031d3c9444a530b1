#include "converter/row_encoders.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr long kLongestBlock = 128;  // literal bytes or repeats per control byte
constexpr long kLongestReplacement = 8;
constexpr unsigned kOffsetFollows = 31;

// Which byte of a word loaded from memory is the first that is not zero.
int FirstNonZeroByte(uint64_t word) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return __builtin_ctzll(word) / 8;
#else
    return __builtin_clzll(word) / 8;
#endif
}

// How many bytes from row[i] on equal it, up to the block limit: eight at
// a time, since the white between a page's marks makes runs of hundreds.
long RunLength(const unsigned char *row, long i, long n) {
    const long end = n - i < kLongestBlock ? n : i + kLongestBlock;
    const uint64_t pattern = 0x0101010101010101ull * row[i];
    long j = i + 1;
    while (j + 8 <= end) {
        uint64_t word;
        std::memcpy(&word, row + j, sizeof word);
        const uint64_t differ = word ^ pattern;
        if (differ != 0) return j + FirstNonZeroByte(differ) - i;
        j += 8;
    }
    while (j < end && row[j] == row[i]) ++j;
    return j - i;
}

long PutLiteral(const unsigned char *row, long start, long end, unsigned char *out) {
    out[0] = static_cast<unsigned char>(end - start - 1);
    std::memcpy(out + 1, row + start, static_cast<size_t>(end - start));
    return 1 + end - start;
}

// Where row and seed first differ from i on, or n: eight bytes at a time
// over the stretches that are equal, which most of a page's rows are.
long NextDifference(const unsigned char *seed, const unsigned char *row, long i, long n) {
    while (i + 8 <= n) {
        uint64_t a;
        uint64_t b;
        std::memcpy(&a, seed + i, sizeof a);
        std::memcpy(&b, row + i, sizeof b);
        if (a != b) break;
        i += 8;
    }
    while (i < n && seed[i] == row[i]) ++i;
    return i;
}

}  // namespace

long EncodePackBits(const unsigned char *row, long n, unsigned char *out) {
    long o = 0;
    long i = 0;
    while (i < n) {
        // Two or more equal bytes where no literal is under way repeat.
        if (i + 1 < n && row[i + 1] == row[i]) {
            const long run = i + 2 < n && row[i + 2] == row[i] ? RunLength(row, i, n) : 2;
            out[o++] = static_cast<unsigned char>(1 - run);  // -(run - 1) as a signed byte
            out[o++] = row[i];
            i += run;
            continue;
        }
        // A literal runs up to the next three equal bytes, 128 bytes at
        // most; two equal bytes inside it cost there what a repeat costs.
        const long start = i;
        const long end = n - i < kLongestBlock ? n : i + kLongestBlock;
        for (++i; i < end; ++i) {
            if (i + 2 < n && row[i] == row[i + 1] && row[i] == row[i + 2]) break;
        }
        o += PutLiteral(row, start, i, out + o);
    }
    return o;
}

long EncodeDeltaRow(const unsigned char *seed, const unsigned char *row, long n, unsigned char *out) {
    long o = 0;
    long current = 0;  // the byte after the last one replaced
    long i = NextDifference(seed, row, 0, n);
    while (i < n) {
        // Replacing a byte that is equal costs as much as a new command
        // byte, so a command covers only differing bytes, eight at most.
        long end = i + 1;
        while (end < n && end - i < kLongestReplacement && row[end] != seed[end]) ++end;
        const long offset = i - current;
        const unsigned field = offset < kOffsetFollows ? static_cast<unsigned>(offset) : kOffsetFollows;
        out[o++] = static_cast<unsigned char>(((end - i - 1) << 5) | field);
        if (field == kOffsetFollows) {
            long rest = offset - kOffsetFollows;
            for (; rest >= 255; rest -= 255) out[o++] = 255;
            out[o++] = static_cast<unsigned char>(rest);
        }
        std::memcpy(out + o, row + i, static_cast<size_t>(end - i));
        o += end - i;
        current = end;
        i = NextDifference(seed, row, end, n);
    }
    return o;
}
