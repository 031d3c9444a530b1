#ifndef TESTS_SUPPORT_RASTER_READER_H
#define TESTS_SUPPORT_RASTER_READER_H

#include <string>
#include <vector>

#include "tests/support/bit_matrix.h"

// An independent reader of raster macro files for the tests: it knows the
// command syntax, not the converter's code.
struct RasterFile {
    int resolution = -1;
    std::vector<std::string> headerCommands;  // e.g. "ESC*r3F", "ESC*r1A"
    std::vector<std::string> rows;            // data bytes of each row ("" for ESC*b0W / ESC*bW)
    bool ended = false;                       // "ESC*rB" seen last
    bool wellFormed = false;                  // nothing unexpected anywhere
};

RasterFile ReadRaster(const std::string &bytes);

// The dots of the rows; width is the widest row's bytes × 8.
BitMatrix RenderRaster(const RasterFile &raster);

#endif
