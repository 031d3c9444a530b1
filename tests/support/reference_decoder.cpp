#include "tests/support/reference_decoder.h"

#include <cstdint>
#include <vector>

#include "common/wrap16.h"

namespace {

struct Reader {
    const std::string &bytes;
    size_t pos = 0;
    int Next() { return pos < bytes.size() ? static_cast<unsigned char>(bytes[pos++]) : -1; }
};

}  // namespace

ConvertStatus SlowConvert(const std::string &pcx, const ConverterSettings &settings,
                          const ConverterNames &names, RasterStats *stats) {
    *stats = RasterStats{};
    unsigned char head[kPcxHeaderSize] = {};
    for (size_t i = 0; i < kPcxHeaderSize && i < pcx.size(); ++i) head[i] = static_cast<unsigned char>(pcx[i]);
    const PcxHeader h = ParsePcxHeader(head);
    if (h.manufacturer != 10 && !settings.force) return kStatusNotPcx;
    Reader in{pcx, pcx.size() < size_t{kPcxHeaderSize} ? pcx.size() : size_t{kPcxHeaderSize}};

    const long bytesPerLine = h.BytesPerLine;
    std::vector<unsigned char> line(static_cast<size_t>(bytesPerLine > 0 ? bytesPerLine + 1 : 1));
    const bool multiBit = h.bitsPerPixel >= 2;
    long placed = 0;
    int16_t consumed = 0;
    unsigned held = 0;
    bool pending = false;

    RasterWriter writer;
    ConvertStatus status = OpenRasterOutput(&writer, settings, names);
    while (status == kStatusOk) {
        int b = in.Next();
        if (b < 0) break;
        int count = 1;
        int value = b;
        if (b >= 192) {
            count = b & 63;
            value = in.Next();
            if (value < 0) break;
        }
        if (placed < bytesPerLine) {
            for (int k = 0; k < count; ++k) {
                if (!multiBit) {
                    if (placed + k < bytesPerLine) line[static_cast<size_t>(placed + k)] = static_cast<unsigned char>(~value);
                    continue;
                }
                unsigned nibble = 0;
                for (int p = 0; p < 4; ++p) {
                    if (((value >> (2 * p)) & 3) == 3) nibble |= 1u << p;
                }
                if (pending) {
                    if (placed < static_cast<long>(line.size())) line[static_cast<size_t>(placed)] = static_cast<unsigned char>(~(held + nibble));
                    ++placed;
                    held = 0;
                    pending = false;
                } else {
                    held = nibble << 4;
                    pending = true;
                }
            }
            if (!multiBit) placed += count;
            if (placed == bytesPerLine) {
                // Clear the last pad bits, one at a time from the end; a pad
                // beyond the row clears it all.
                int16_t pad = Wrap16(bytesPerLine * 8 - h.XSize);
                long bits = (h.XSize < 0 || pad >= bytesPerLine * 8) ? bytesPerLine * 8 : pad;
                for (long i = 0; i < bits; ++i) {
                    long bit = bytesPerLine * 8 - 1 - i;
                    line[static_cast<size_t>(bit / 8)] &= static_cast<unsigned char>(~(0x80 >> (bit % 8)));
                }
                status = EmitRow(&writer, line.data(), static_cast<int>(bytesPerLine));
            }
        }
        consumed = Wrap16(consumed + count);
        if (consumed >= h.TotalBytes) {
            placed = 0;
            consumed = 0;
        }
    }
    if (status == kStatusOk) {
        status = FinishRasterOutput(&writer);
    } else if (writer.out.fd >= 0) {
        CloseOutput(&writer.out);
    }
    *stats = writer.stats;
    return status;
}
