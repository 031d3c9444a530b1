#include "tests/support/reference_bodies.h"

#include <cstdint>
#include <vector>

#include "converter/pass_bodies.h"

namespace {

// A one-byte read after a seek; what lies beyond the file reads as 0.
unsigned char ByteAt(FileView *file, long pos) {
    const unsigned char *byte = pos >= 0 && pos < file->size ? ViewBytes(file, pos, 1) : nullptr;
    return byte != nullptr ? *byte : 0;
}

}  // namespace

ConvertStatus SlowRotationBody(FileView *file, const RowIndex &index, PassWriter *writer) {
    const long k = index.count;
    const long w = index.widest;
    const long cols = (k + 7) / 8;
    std::vector<unsigned char> column(static_cast<size_t>(cols * 8));
    std::vector<unsigned char> out(static_cast<size_t>(cols));
    for (long x = w - 1; x >= 0; --x) {
        std::fill(column.begin(), column.end(), 0);
        for (long r = 0; r < k; ++r) {
            // The length is compared unsigned: a negative one spans everything.
            if (static_cast<uint16_t>(index.entries[r].length) > x) {
                column[static_cast<size_t>(r)] = ByteAt(file, index.entries[r].offset + x);
            }
        }
        for (int b = 0; b < 8; ++b) {
            std::fill(out.begin(), out.end(), 0);
            for (long r = 0; r < k; ++r) {
                if (column[static_cast<size_t>(r)] & (1 << b)) out[static_cast<size_t>(r / 8)] |= static_cast<unsigned char>(1 << (7 - r % 8));
            }
            long len = cols;
            while (len > 0 && out[static_cast<size_t>(len - 1)] == 0) --len;
            if (PassEmitRow(writer, out.data(), static_cast<int>(len)) != 0) return kStatusPassWriteFailed;
        }
    }
    return kStatusOk;
}

ConvertStatus SlowNegativeBody(FileView *file, const RowIndex &index, PassWriter *writer) {
    const long w = index.widest;
    std::vector<unsigned char> row(static_cast<size_t>(w));
    for (long r = 0; r < index.count; ++r) {
        const RowEntry &e = index.entries[r];
        long len;
        if (e.length == 0) {
            std::fill(row.begin(), row.end(), 0xFF);
            len = w;
        } else {
            long n = e.length < 0 ? w : e.length;  // a negative count spans the width
            std::fill(row.begin(), row.end(), 0);
            for (long i = 0; i < n; ++i) row[static_cast<size_t>(i)] = ByteAt(file, e.offset + i);
            for (auto &byte : row) byte = static_cast<unsigned char>(~byte);
            len = w;
            while (len > 0 && row[static_cast<size_t>(len - 1)] == 0) --len;
        }
        if (PassEmitRow(writer, row.data(), static_cast<int>(len)) != 0) return kStatusPassWriteFailed;
    }
    return kStatusOk;
}

PassBody FusedTurnBody(int quarters, bool negative) {
    static const PassBody kBodies[2][3] = {
        {RotationBody, HalfTurnBody, ThreeQuarterTurnBody},
        {RotationNegativeBody, HalfTurnNegativeBody, ThreeQuarterTurnNegativeBody}};
    return quarters >= 1 && quarters <= 3 ? kBodies[negative ? 1 : 0][quarters - 1] : nullptr;
}
