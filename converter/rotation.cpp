#include <cstdint>
#include <cstdlib>
#include <cstring>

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

}  // namespace

// The whole turned picture is built in memory, 8 x 8 dots at a time: output
// row j = 8 * (W - 1 - x) + b holds source dot column 8x + 7 - b, and source
// row r lands in bit 7 - r % 8 of output byte r / 8. Then the rows are
// trimmed and written like any others.
ConvertStatus RotationBody(const ByteSpan &file, const RowIndex &index, PassWriter *writer) {
    const long width = index.widest;
    const long rows = index.count;
    const long cols = (rows + 7) / 8;
    const long outRows = width * 8;
    auto *turned = static_cast<unsigned char *>(std::calloc(static_cast<size_t>(outRows * cols), 1));
    auto *group = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(8 * width)));
    if (turned == nullptr || group == nullptr) {
        std::free(turned);
        std::free(group);
        return kStatusPassNoMemory;
    }

    for (long q = 0; q < cols; ++q) {
        // Eight source rows, padded with zeros to the width.
        for (long i = 0; i < 8; ++i) {
            unsigned char *dest = group + i * width;
            long r = q * 8 + i;
            long have = r < rows ? SourceRowBytes(file, index.entries[r], width) : 0;
            if (have > 0) std::memcpy(dest, file.data + index.entries[r].offset, static_cast<size_t>(have));
            std::memset(dest + have, 0, static_cast<size_t>(width - have));
        }
        for (long x = 0; x < width; ++x) {
            uint64_t block = 0;
            for (long i = 0; i < 8; ++i) block = (block << 8) | group[i * width + x];
            if (block == 0) continue;
            block = Transpose8x8(block);
            // Bit b (0 = rightmost dot) of the column is output row 8(W-1-x)+b,
            // which is transposed byte 7 - b, i.e. the b-th least significant.
            unsigned char *dest = turned + (8 * (width - 1 - x)) * cols + q;
            for (int b = 0; b < 8; ++b) dest[b * cols] = static_cast<unsigned char>(block >> (8 * b));
        }
    }
    std::free(group);

    ConvertStatus status = kStatusOk;
    for (long j = 0; j < outRows && status == kStatusOk; ++j) {
        const unsigned char *row = turned + j * cols;
        if (PassEmitRow(writer, row, TrimmedLength(row, static_cast<int>(cols))) != 0) {
            status = kStatusPassWriteFailed;
        }
    }
    std::free(turned);
    return status;
}
