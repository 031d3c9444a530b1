#include "tests/support/pcx_builder.h"

namespace {

void PutWord(std::string &s, size_t at, int value) {
    s[at] = static_cast<char>(value & 0xFF);
    s[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

}  // namespace

std::string PcxHeaderBytes(const PcxFields &f) {
    std::string h(128, '\0');
    h[0] = static_cast<char>(f.manufacturer);
    h[1] = static_cast<char>(f.version);
    h[2] = static_cast<char>(f.encoding);
    h[3] = static_cast<char>(f.bitsPerPixel);
    PutWord(h, 4, f.xMin);
    PutWord(h, 6, f.yMin);
    PutWord(h, 8, f.xMax);
    PutWord(h, 10, f.yMax);
    PutWord(h, 12, f.hres);
    PutWord(h, 14, f.vres);
    h[65] = static_cast<char>(f.planes);
    PutWord(h, 66, f.bytesPerLine);
    PutWord(h, 68, f.paletteInfo);
    return h;
}

std::string EncodeRuns(const std::vector<uint8_t> &bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size();) {
        size_t run = 1;
        while (i + run < bytes.size() && run < 63 && bytes[i + run] == bytes[i]) ++run;
        if (run > 1 || bytes[i] >= 192) out += static_cast<char>(192 + run);
        out += static_cast<char>(bytes[i]);
        i += run;
    }
    return out;
}

std::vector<uint8_t> PcxScanline(const BitMatrix &picture, int y, int bytesPerLine) {
    std::vector<uint8_t> line(static_cast<size_t>(bytesPerLine), 0xFF);
    for (int x = 0; x < picture.width; ++x) {
        if (picture.at(x, y)) line[x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
    }
    return line;
}

std::string MakePcx(const BitMatrix &picture) {
    PcxFields f;
    f.xMax = picture.width - 1;
    f.yMax = picture.height - 1;
    f.bytesPerLine = ((picture.width + 15) / 16) * 2;
    std::string pcx = PcxHeaderBytes(f);
    for (int y = 0; y < picture.height; ++y) pcx += EncodeRuns(PcxScanline(picture, y, f.bytesPerLine));
    return pcx;
}
