#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

#include "converter/pass_bodies.h"
#include "converter/raster_writer.h"

namespace {

// Transposes an 8 x 8 bit block held with row 0 in the most significant
// byte, each row's leftmost dot in its most significant bit. Afterwards byte
// i (from the most significant) holds dot column i, top row leftmost.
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

// Writes the 8 output bytes of one 8 x 8 block: bit b (0 = rightmost dot)
// of the source column goes to the b-th row of dest, which is transposed
// byte 7 - b, the b-th least significant.
inline void StoreColumn(uint64_t block, unsigned char *dest, long stride) {
    if (block != 0) block = Transpose8x8(block);
    for (int b = 0; b < 8; ++b) dest[b * stride] = static_cast<unsigned char>(block >> (8 * b));
}

// The band buffer's size: a few pages, well inside the first-level cache.
// A band covers at least 4 byte columns, so that the steps taken per group
// of source rows are shared by enough bytes when there are many rows (the
// buffer then grows to 32 bytes a group, 128 KiB for 32767 rows), and at
// most 512, which bounds the block buffer.
constexpr long kBandBytes = 1L << 15;
constexpr long kMinBandColumns = 4;
constexpr long kMaxBandColumns = 512;

// A band reads a few bytes of every source row. A picture larger than the
// cache is fetched from memory again for each band, a cache line of every
// row at a time, so there a band covers a cache line's 64 byte columns, as
// far as a band buffer of 1 MiB allows.
constexpr long kCachedPictureBytes = 1L << 21;
constexpr long kLineColumns = 64;
constexpr long kMaxBandBufferBytes = 1L << 20;

// The memory of a sweep's copy, megabytes of it: memory touched for the
// first time costs a page fault per page, which in a virtual machine costs
// about as much as reading the whole file once more. Huge pages, where the
// system grants them, and faulting all pages in at once cost far less.
unsigned char *AllocateCopy(long size) {
    void *memory = mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    (void)madvise(memory, static_cast<size_t>(size), MADV_HUGEPAGE);
    (void)madvise(memory, static_cast<size_t>(size), MADV_POPULATE_WRITE);  // a hint: it may fail
    return static_cast<unsigned char *>(memory);
}

void FreeCopy(unsigned char *copy, long size) {
    if (copy != nullptr) munmap(copy, static_cast<size_t>(size));
}

// The source columns [x0, x1) of every row, for the bands inside them: in
// the file itself when it is in memory, else in a copy of those columns,
// row r's at copy + r * (x1 - x0).
struct Sweep {
    long x0;
    long x1;
    unsigned char *copy;
};

const unsigned char *SweepRow(const FileView &file, const RowIndex &index, const Sweep &sweep, long r) {
    if (sweep.copy == nullptr) return file.whole + index.entries[r].offset + sweep.x0;
    return sweep.copy + r * (sweep.x1 - sweep.x0);
}

// Copies the sweep's columns of every row that has bytes there, reading the
// file forwards. kStatusOk, or kStatusSeekFailed when a read fails.
ConvertStatus CopySweep(FileView *file, const RowIndex &index, const int *have, const Sweep &sweep) {
    const long stride = sweep.x1 - sweep.x0;
    for (long r = 0; r < index.count; ++r) {
        const long end = have[r] < sweep.x1 ? have[r] : sweep.x1;
        if (end <= sweep.x0) continue;
        const unsigned char *source = ViewBytes(file, index.entries[r].offset + sweep.x0, end - sweep.x0);
        if (source == nullptr) return kStatusSeekFailed;
        std::memcpy(sweep.copy + r * stride, source, static_cast<size_t>(end - sweep.x0));
    }
    return kStatusOk;
}

}  // namespace

// The turned picture is built one band of output rows at a time, 8 x 8 dots
// at a time: output row j = 8 * (W - 1 - x) + b holds source dot column
// 8x + 7 - b, and source row r lands in bit 7 - r % 8 of output byte r / 8.
// A band covers the source byte columns [x0, x1), taken from the right so
// that its rows come out in order; they are trimmed and written like any
// others. The band buffer is small and reused: memory touched for the first
// time costs a page fault, which costs more than the turning itself.
// A file that is not in memory is read in sweeps, each a copy of as many
// bands' columns of every row as the view may hold: memory stays bounded,
// and the file is read once for each sweep.
ConvertStatus RotationBody(FileView *file, const RowIndex &index, PassWriter *writer) {
    const long width = index.widest;
    const long rows = index.count;
    const long cols = (rows + 7) / 8;
    long bandColumns = kBandBytes / (8 * cols);
    if (bandColumns < kMinBandColumns) bandColumns = kMinBandColumns;
    if (width * rows > kCachedPictureBytes && bandColumns < kLineColumns) {
        bandColumns = kMaxBandBufferBytes / (8 * cols);
        if (bandColumns > kLineColumns) bandColumns = kLineColumns;
        if (bandColumns < kMinBandColumns) bandColumns = kMinBandColumns;
    }
    if (bandColumns > kMaxBandColumns) bandColumns = kMaxBandColumns;
    if (bandColumns > width) bandColumns = width;
    long sweepColumns = width;
    if (file->whole == nullptr) {
        // As few sweeps as the hold allows, of like widths: the copy is no
        // larger than they need.
        long most = file->holdBytes / (8 * cols) / bandColumns * bandColumns;
        if (most < bandColumns) most = bandColumns;
        const long sweeps = (width + most - 1) / most;
        sweepColumns = ((width + sweeps - 1) / sweeps + bandColumns - 1) / bandColumns * bandColumns;
        if (sweepColumns > width) sweepColumns = width;
    }
    auto *band = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(8 * bandColumns * cols)));
    auto *blocks = static_cast<uint64_t *>(std::calloc(static_cast<size_t>(bandColumns), sizeof(uint64_t)));
    // The bytes each source row has (0 for the rows that pad the last group).
    auto *have = static_cast<int *>(std::calloc(static_cast<size_t>(8 * cols), sizeof(int)));
    const long copySize = file->whole == nullptr ? rows * sweepColumns : 0;
    unsigned char *copy = copySize > 0 ? AllocateCopy(copySize) : nullptr;
    if (band == nullptr || blocks == nullptr || have == nullptr || (copySize > 0 && copy == nullptr)) {
        std::free(band);
        std::free(blocks);
        std::free(have);
        FreeCopy(copy, copySize);
        return kStatusPassNoMemory;
    }
    for (long r = 0; r < 8 * cols; ++r) {
        have[r] = r < rows ? static_cast<int>(SourceRowBytes(*file, index.entries[r], width)) : 0;
    }

    ConvertStatus status = kStatusOk;
    for (long sweepEnd = width; sweepEnd > 0 && status == kStatusOk; sweepEnd -= sweepColumns) {
        const Sweep sweep{sweepEnd > sweepColumns ? sweepEnd - sweepColumns : 0, sweepEnd, copy};
        if (copy != nullptr) status = CopySweep(file, index, have, sweep);
        for (long x1 = sweep.x1; x1 > sweep.x0 && status == kStatusOk; x1 -= bandColumns) {
            const long x0 = x1 - sweep.x0 > bandColumns ? x1 - bandColumns : sweep.x0;
            const long n = x1 - x0;
            for (long q = 0; q < cols; ++q) {
                // The 8 x 8 blocks of this group of source rows, one per byte
                // column, each row's bytes gathered in a run of its own; the
                // bytes a short row lacks stay 0.
                for (long k = 0; k < n; ++k) blocks[k] = 0;
                for (int i = 0; i < 8; ++i) {
                    const long r = q * 8 + i;
                    const long end = have[r] < x1 ? have[r] : x1;
                    if (end <= x0) continue;
                    const unsigned char *source = SweepRow(*file, index, sweep, r) + (x0 - sweep.x0);
                    const int shift = 56 - 8 * i;
                    for (long k = 0; k < end - x0; ++k) blocks[k] |= static_cast<uint64_t>(source[k]) << shift;
                }
                // Band row 8 (x1 - 1 - x) + b is output row 8 (W - 1 - x) + b.
                for (long k = 0; k < n; ++k) StoreColumn(blocks[k], band + q + 8 * (n - 1 - k) * cols, cols);
            }
            for (long k = 0; k < 8 * n && status == kStatusOk; ++k) {
                const unsigned char *row = band + k * cols;
                if (PassEmitRow(writer, row, TrimmedLength(row, static_cast<int>(cols))) != 0) {
                    status = kStatusPassWriteFailed;
                }
            }
        }
    }
    std::free(band);
    std::free(blocks);
    std::free(have);
    FreeCopy(copy, copySize);
    return status;
}
