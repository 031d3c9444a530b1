#include "converter/row_encoders.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr long kLongestBlock = 128;  // literal bytes or repeats per control byte
constexpr long kLongestReplacement = 8;
constexpr unsigned kOffsetFollows = 31;

// How many bytes from row[i] on equal it, up to the block limit.
long RunLength(const unsigned char *row, long i, long n) {
    long end = n - i < kLongestBlock ? n : i + kLongestBlock;
    long j = i + 1;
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
    long literal = 0;  // where the literal under way began
    long i = 0;
    while (i < n) {
        long run = RunLength(row, i, n);
        if (run >= 3 || (run == 2 && literal == i)) {
            if (literal < i) o += PutLiteral(row, literal, i, out + o);
            out[o++] = static_cast<unsigned char>(1 - run);  // -(run - 1) as a signed byte
            out[o++] = row[i];
            i += run;
            literal = i;
            continue;
        }
        i += run;
        // A literal is at most 128 bytes; the rest starts the next one.
        while (i - literal >= kLongestBlock) {
            o += PutLiteral(row, literal, literal + kLongestBlock, out + o);
            literal += kLongestBlock;
        }
    }
    if (literal < n) o += PutLiteral(row, literal, n, out + o);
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
