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

// Eight bytes as a number whose low byte is the first, whatever the
// machine's byte order.
uint64_t LoadLittle(const unsigned char *bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
#if __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    return word;
}

// Bit k set where seed and row differ in byte k of the 64 (fewer at the
// row's end) from base: a word at a time and without a branch per byte,
// since where rows differ is what a branch cannot guess.
uint64_t DifferingBytes(const unsigned char *seed, const unsigned char *row, long base, long n) {
    uint64_t bits = 0;
    long k = 0;
    for (; k < 64 && base + k + 8 <= n; k += 8) {
        const uint64_t d = LoadLittle(seed + base + k) ^ LoadLittle(row + base + k);
        // The high bit of each byte that is not zero, gathered into 8 bits.
        const uint64_t high = (((d & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full) | d) & 0x8080808080808080ull;
        bits |= ((high >> 7) * 0x0102040810204080ull >> 56) << k;
    }
    for (; k < 64 && base + k < n; ++k) {
        bits |= static_cast<uint64_t>(seed[base + k] != row[base + k]) << k;
    }
    return bits;
}

// The commands that replace row[start, end), eight bytes at most each; the
// first is offset from current, the byte after the last one replaced.
long PutReplacements(const unsigned char *row, long n, long start, long end, long current, unsigned char *out) {
    long o = 0;
    for (long i = start; i < end; i += kLongestReplacement) {
        const long count = end - i < kLongestReplacement ? end - i : kLongestReplacement;
        const long offset = i - current;
        const unsigned field = offset < kOffsetFollows ? static_cast<unsigned>(offset) : kOffsetFollows;
        out[o++] = static_cast<unsigned char>(((count - 1) << 5) | field);
        if (field == kOffsetFollows) {
            long rest = offset - kOffsetFollows;
            for (; rest >= 255; rest -= 255) out[o++] = 255;
            out[o++] = static_cast<unsigned char>(rest);
        }
        // Eight bytes at once where the row has them: the command takes
        // what it needs, the rest is written over or left as slack.
        if (i + 8 <= n) {
            std::memcpy(out + o, row + i, 8);
        } else {
            std::memcpy(out + o, row + i, static_cast<size_t>(count));
        }
        o += count;
        current = i + count;
    }
    return o;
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
    // Replacing a byte that is equal costs as much as a new command byte,
    // so the commands cover the runs of differing bytes and nothing else.
    long o = 0;
    long current = 0;  // the byte after the last one replaced
    long start = -1;   // where the run under way began
    for (long base = 0; base < n; base += 64) {
        uint64_t bits = DifferingBytes(seed, row, base, n);
        long k = 0;  // the bits below k are done
        while (k < 64) {
            if (start < 0) {
                const uint64_t ahead = bits >> k << k;
                if (ahead == 0) break;
                k = __builtin_ctzll(ahead);
                start = base + k;
            }
            const uint64_t equal = ~bits >> k << k;
            if (equal == 0) break;  // the run goes on in the next 64 bytes
            k = __builtin_ctzll(equal);
            const long end = base + k < n ? base + k : n;
            o += PutReplacements(row, n, start, end, current, out + o);
            current = end;
            start = -1;
        }
    }
    if (start >= 0) o += PutReplacements(row, n, start, n, current, out + o);
    return o;
}
