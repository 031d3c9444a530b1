#ifndef TESTS_SUPPORT_RASTER_READER_H
#define TESTS_SUPPORT_RASTER_READER_H

#include <string>
#include <vector>

#include "tests/support/bit_matrix.h"

// An independent reader of raster macro files for the tests: it knows the
// command syntax and PCL's compression methods 0, 2 and 3, not the
// converter's code.
struct RasterFile {
    int resolution = -1;
    std::vector<std::string> headerCommands;  // e.g. "ESC*r3F", "ESC*r1A"
    std::vector<std::string> rows;            // data bytes of each row ("" for ESC*b0W / ESC*bW)
    std::vector<int> rowMethods;              // the compression method each row was sent in
    std::vector<int> modesBefore;             // mode commands ("ESC*b#M") just before each row
    int modeAfterEnd = -1;                    // the method an "ESC*b#M" after the end sets, or -1
    int modeCommands = 0;                     // how many there are in all
    bool ended = false;                       // "ESC*rB" seen
    bool wellFormed = false;                  // nothing unexpected anywhere, every row decodes
};

RasterFile ReadRaster(const std::string &bytes);

// The rows as printed: each decoded in its method against the row before
// (the seed row, blank at the start), trailing zero bytes trimmed. Sets
// raster->wellFormed to false when a row does not decode.
std::vector<std::string> DecodeRows(RasterFile *raster);

// The two decoders on their own. UnpackBits writes the row a method-2 row
// gives; ApplyDelta applies a method-3 row to the seed in row, which grows
// where a replacement reaches past its end. False when the data is cut short.
bool UnpackBits(const std::string &data, std::string *row);
bool ApplyDelta(const std::string &data, std::string *row);

// The dots of the rows, decoded; width is the widest row's bytes × 8.
BitMatrix RenderRaster(RasterFile raster);

#endif
