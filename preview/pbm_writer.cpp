#include "preview/pbm_writer.h"

#include <vector>

int WritePbm(std::FILE *out, const PageCanvas &canvas, const DotBox &shown) {
    if (std::fprintf(out, "P4\n%ld %ld\n", shown.width, shown.height) < 0) return -1;
    const long outBytes = (shown.width + 7) / 8;
    std::vector<unsigned char> line(static_cast<size_t>(outBytes) + 1);
    const long shift = shown.left & 7;
    const long firstByte = shown.left >> 3;
    for (long y = shown.top; y < shown.top + shown.height; ++y) {
        const unsigned char *row = canvas.bits.empty() ? nullptr : canvas.bits.data() + y * canvas.rowBytes;
        for (long b = 0; b < outBytes; ++b) {
            if (row == nullptr) {
                line[static_cast<size_t>(b)] = 0;
                continue;
            }
            // Bytes of the page row from the left of the shown part, shifted into place.
            const long at = firstByte + b;
            const unsigned hi = at < canvas.rowBytes ? row[at] : 0;
            const unsigned lo = at + 1 < canvas.rowBytes ? row[at + 1] : 0;
            line[static_cast<size_t>(b)] = static_cast<unsigned char>(((hi << 8 | lo) << shift) >> 8);
        }
        // Dots right of the shown part are not the picture's: clear the padding.
        const long spare = outBytes * 8 - shown.width;
        if (spare > 0) line[static_cast<size_t>(outBytes) - 1] &= static_cast<unsigned char>(0xFF << spare);
        if (std::fwrite(line.data(), 1, static_cast<size_t>(outBytes), out) != static_cast<size_t>(outBytes))
            return -1;
    }
    return 0;
}
