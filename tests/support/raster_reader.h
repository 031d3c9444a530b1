#ifndef TESTS_SUPPORT_RASTER_READER_H
#define TESTS_SUPPORT_RASTER_READER_H

#include <string>
#include <vector>

#include "tests/support/bit_matrix.h"

// An independent reader of raster macro files for the tests: it knows the
// command syntax and PCL's compression methods 0, 2, 3 and 5, not the
// converter's code. A method-5 block (adaptive compression) is taken apart
// into its rows: each entry is a command byte and a two-byte count, high
// byte first; 0, 2 and 3 are a row of count bytes in that method, 4 count
// empty rows, 5 count copies of the row before.
struct RasterFile {
    int resolution = -1;
    std::vector<std::string> headerCommands;  // e.g. "ESC*r3F", "ESC*r1A"
    std::vector<std::string> rows;            // data bytes of each row ("" for ESC*b0W / ESC*bW)
    std::vector<int> rowMethods;              // the compression method each row was sent in; in a
                                              // method-5 block its entry's command (4: empty, 5: copy)
    std::vector<int> rowBlocks;               // the method-5 block each row is in, or -1
    std::vector<size_t> blockSizes;           // the bytes of each method-5 block
    std::vector<int> modesBefore;             // mode commands ("ESC*b#M") just before each row
    int modeAfterEnd = -1;                    // the method an "ESC*b#M" after the end sets, or -1
    int modeCommands = 0;                     // how many there are in all
    bool ended = false;                       // "ESC*rB" seen
    bool wellFormed = false;                  // nothing unexpected anywhere, every row decodes
};

RasterFile ReadRaster(const std::string &bytes);

// The rows as printed: each decoded in its method against the row before
// (the seed row, blank at the start), trailing zero bytes trimmed. Sets
// raster->wellFormed to false when a row does not decode. Printers differ
// on the seed row between method-5 blocks: clearSeedAtBlocks takes it as
// cleared at the start of each block, otherwise it is kept.
std::vector<std::string> DecodeRows(RasterFile *raster, bool clearSeedAtBlocks = false);

// The two decoders on their own. UnpackBits writes the row a method-2 row
// gives; ApplyDelta applies a method-3 row to the seed in row, which grows
// where a replacement reaches past its end. False when the data is cut short.
bool UnpackBits(const std::string &data, std::string *row);
bool ApplyDelta(const std::string &data, std::string *row);

// The dots of the rows, decoded; width is the widest row's bytes × 8.
BitMatrix RenderRaster(RasterFile raster);

#endif
