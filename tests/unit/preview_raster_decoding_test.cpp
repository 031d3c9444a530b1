// The raster compression modes, each against rows worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "preview/raster_decoding.h"

namespace {

using Bytes = std::vector<unsigned char>;

struct DecodeCase {
    const char *name;
    int mode;
    Bytes seed;  // the row before; its length is the row width
    Bytes data;
    Bytes expected;
};

void PrintTo(const DecodeCase &c, std::ostream *os) { *os << c.name; }

class RasterDecoding : public testing::TestWithParam<DecodeCase> {};

// Data handed over piece bytes at a time, as the scanner reads data longer
// than its buffer.
struct Pieces {
    const Bytes *bytes;
    long piece;
    long at = 0;
};

bool NextPiece(CommandData *data) {
    auto *p = static_cast<Pieces *>(data->source);
    const long n = std::min(p->piece, static_cast<long>(p->bytes->size()) - p->at);
    if (n <= 0) return false;
    SetPiece(data, p->bytes->data() + p->at, n);
    p->at += n;
    return true;
}

// piece 0: the data whole.
Bytes Decode(const DecodeCase &c, long piece) {
    Bytes row = c.seed;
    const long width = static_cast<long>(row.size());
    Pieces pieces{&c.data, piece};
    CommandData data = WholeData(c.data.data(), static_cast<long>(c.data.size()));
    if (piece > 0) {
        data = CommandData{};
        data.more = NextPiece;
        data.source = &pieces;
    }
    switch (c.mode) {
    case 0: DecodeUnencoded(&data, row.data(), width); break;
    case 1: DecodeRunLength(&data, row.data(), width); break;
    case 2: DecodePackBits(&data, row.data(), width); break;
    case 3: DecodeDeltaRow(&data, row.data(), width); break;
    case 9: DecodeReplacementDelta(&data, row.data(), width); break;
    default: ADD_FAILURE() << "no mode " << c.mode;
    }
    return row;
}

TEST_P(RasterDecoding, GivesTheRow) {
    const DecodeCase &c = GetParam();
    EXPECT_EQ(Decode(c, 0), c.expected);
}

// Every code cut by a piece's end anywhere reads as from the whole data.
TEST_P(RasterDecoding, GivesTheSameRowFromPieces) {
    const DecodeCase &c = GetParam();
    for (long piece : {1, 2, 3}) EXPECT_EQ(Decode(c, piece), c.expected) << "pieces of " << piece;
}

const Bytes kSeed = {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55};

Bytes Repeat(size_t n, unsigned char b) { return Bytes(n, b); }

INSTANTIATE_TEST_SUITE_P(
    Modes, RasterDecoding,
    testing::Values(
        DecodeCase{"UnencodedShortRowBlanksTheRest", 0, {9, 9, 9, 9}, {0xF0, 0x0F}, {0xF0, 0x0F, 0, 0}},
        DecodeCase{"UnencodedLongRowIsCut", 0, {0, 0}, {1, 2, 3}, {1, 2}},
        DecodeCase{"RunLengthPairs", 1, {9, 9, 9, 9, 9, 9}, {2, 0xAA, 0, 0x0F}, {0xAA, 0xAA, 0xAA, 0x0F, 0, 0}},
        DecodeCase{"RunLength256", 1, Repeat(300, 0), {255, 0xFF, 0, 1}, [] {
                       Bytes b(300, 0);
                       std::fill(b.begin(), b.begin() + 256, 0xFF);
                       b[256] = 1;
                       return b;
                   }()},
        DecodeCase{"RunLengthOddLastByteIgnored", 1, {9, 9}, {0, 0x80, 7}, {0x80, 0}},
        DecodeCase{"PackBitsLiteralRepeatNoop", 2, Repeat(8, 9), {1, 0xA0, 0xB0, 0xFE, 0x33, 0x80, 0, 0xC0},
                   {0xA0, 0xB0, 0x33, 0x33, 0x33, 0xC0, 0, 0}},
        DecodeCase{"PackBitsLiteralCutByData", 2, Repeat(4, 9), {5, 1, 2}, {1, 2, 0, 0}},
        DecodeCase{"PackBitsRepeatWithoutItsByte", 2, Repeat(3, 9), {0, 7, 0xFD}, {7, 0, 0}},
        // Count 3, offset 1, then count 1 with offset 0 right after.
        DecodeCase{"DeltaRowReplacesAfterOffsets", 3, {1, 2, 3, 4, 5, 6, 7}, {0x41, 0xA, 0xB, 0xC, 0x00, 0xD},
                   {1, 0xA, 0xB, 0xC, 0xD, 6, 7}},
        // Offset 31 + 255 + 2 = 288, one byte.
        DecodeCase{"DeltaRowOffsetExtension", 3, Repeat(290, 0), {0x1F, 255, 2, 0xEE}, [] {
                       Bytes b(290, 0);
                       b[288] = 0xEE;
                       return b;
                   }()},
        DecodeCase{"DeltaRowPastTheRowDropped", 3, {1, 2}, {0xE1, 9, 9, 9, 9, 9, 9, 9, 9}, {1, 9}},
        DecodeCase{"DeltaRowEmptyKeepsSeed", 3, {1, 2, 3}, {}, {1, 2, 3}},
        // Literal: offset 5, count 7 + 1 extension 0 = 8 bytes.
        DecodeCase{"ReplacementDeltaLiteral", 9, kSeed, {0x2F, 0, 0x11, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77},
                   {0x55, 0x55, 0x55, 0x55, 0x55, 0x11, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}},
        // Repeated: offset 3 + extension 0, count 1 + 2 = 3 of 0x11; then
        // offset 2, count 2 + 2 = 4 of 0x66.
        DecodeCase{"ReplacementDeltaRepeated", 9, kSeed, {0xE1, 0, 0x11, 0xC2, 0x66},
                   {0x55, 0x55, 0x55, 0x11, 0x11, 0x11, 0x55, 0x55, 0x66, 0x66, 0x66, 0x66, 0x55}},
        // Offset 15 + 1 = 16, one byte; then offset 1, repeated count 31 + 1 + 2 = 34.
        DecodeCase{"ReplacementDeltaExtensions", 9, Repeat(60, 0), {0x78, 1, 0xAB, 0xBF, 1, 0xCD}, [] {
                       Bytes b(60, 0);
                       b[16] = 0xAB;
                       std::fill(b.begin() + 18, b.begin() + 52, 0xCD);
                       return b;
                   }()},
        DecodeCase{"ReplacementDeltaEmptyKeepsSeed", 9, {4, 5}, {}, {4, 5}}),
    [](const testing::TestParamInfo<DecodeCase> &info) { return std::string(info.param.name); });

struct Emitted {
    std::vector<Bytes> rows;
    long width;
    unsigned char *row;
};

void Collect(void *context, long times) {
    auto *e = static_cast<Emitted *>(context);
    for (long i = 0; i < times; ++i) e->rows.emplace_back(e->row, e->row + e->width);
}

TEST(AdaptiveBlock, EachRowCommandInTurn) {
    Bytes row = {0, 0, 0};
    Emitted e{{}, 3, row.data()};
    const Bytes block = {
        0, 0, 2, 0xF0, 0x0F,        // unencoded
        5, 0, 2,                    // the row twice more
        3, 0, 2, 0x02, 0x77,        // delta on it: byte 2 becomes 0x77
        4, 0, 1,                    // one blank row
        1, 0, 2, 2, 0x81,           // run-length
        2, 0, 3, 0xFF, 0x3C, 0x80,  // PackBits: 2 of 0x3C, then a no-op
    };
    CommandData whole = WholeData(block.data(), static_cast<long>(block.size()));
    const AdaptiveResult r = DecodeAdaptiveBlock(&whole, row.data(), 3, Collect, &e);
    EXPECT_EQ(r.badCommand, -1);
    const std::vector<Bytes> expected = {{0xF0, 0x0F, 0}, {0xF0, 0x0F, 0}, {0xF0, 0x0F, 0}, {0xF0, 0x0F, 0x77},
                                         {0, 0, 0},       {0x81, 0x81, 0x81}, {0x3C, 0x3C, 0}};
    EXPECT_EQ(e.rows, expected);
    // Row commands and their rows cut by the ends of pieces.
    for (long piece : {1, 2, 4}) {
        Bytes again = {0, 0, 0};
        Emitted f{{}, 3, again.data()};
        Pieces pieces{&block, piece};
        CommandData data;
        data.more = NextPiece;
        data.source = &pieces;
        EXPECT_EQ(DecodeAdaptiveBlock(&data, again.data(), 3, Collect, &f).badCommand, -1);
        EXPECT_EQ(f.rows, expected) << "pieces of " << piece;
    }
}

TEST(AdaptiveBlock, UnknownCommandStopsTheBlock) {
    Bytes row = {0};
    Emitted e{{}, 1, row.data()};
    const Bytes block = {0, 0, 1, 0x80, 6, 0, 0, 0, 0, 1, 0xFF};
    CommandData whole = WholeData(block.data(), static_cast<long>(block.size()));
    const AdaptiveResult r = DecodeAdaptiveBlock(&whole, row.data(), 1, Collect, &e);
    EXPECT_EQ(r.badCommand, 6);
    EXPECT_EQ(r.badOffset, 4);
    EXPECT_EQ(e.rows, std::vector<Bytes>{{0x80}});
}

}  // namespace
