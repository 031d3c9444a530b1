#ifndef TESTS_SUPPORT_PCX_BUILDER_H
#define TESTS_SUPPORT_PCX_BUILDER_H

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/bit_matrix.h"

// The header fields a fixture may set; the rest of the 128 bytes are 0.
struct PcxFields {
    int manufacturer = 10;
    int version = 5;
    int encoding = 1;
    int bitsPerPixel = 1;
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int hres = 300, vres = 300;
    int planes = 1;
    int bytesPerLine = 0;
    int paletteInfo = 1;
};

std::string PcxHeaderBytes(const PcxFields &fields);

// Run-length encodes bytes the usual way: runs of up to 63 equal bytes, a
// lone byte below 192 stands for itself.
std::string EncodeRuns(const std::vector<uint8_t> &bytes);

// A 1-bit PCX of the picture: black dots are clear bits, rows padded with
// set (white) bits to an even BytesPerLine, each scanline encoded alone.
std::string MakePcx(const BitMatrix &picture);

// The PCX bytes of one scanline of the picture (1 = white), BytesPerLine long.
std::vector<uint8_t> PcxScanline(const BitMatrix &picture, int y, int bytesPerLine);

#endif
