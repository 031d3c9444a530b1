// The block decoder against the byte-at-a-time reference on random PCX
// files of every header shape, read in pieces of every size; and what a
// read error does to the run's output.
#include <gtest/gtest.h>

#include <random>
#include <unistd.h>

#include "converter/pcx_decoder.h"
#include "tests/support/files.h"
#include "tests/support/pcx_builder.h"
#include "tests/support/pcx_memory_source.h"
#include "tests/support/reference_decoder.h"

namespace {

struct Shape {
    const char *name;
    int bytesPerLine;
    int planes;
    int bitsPerPixel;
    int width;     // XSize
    long length;   // encoded bytes after the header
};

void PrintTo(const Shape &s, std::ostream *os) { *os << s.name; }

// Literals and runs of every count, values of every kind, so that runs and
// stretches of literals start, end and cross rows, planes and scanlines
// everywhere; a run byte may end the file without its value.
std::string RandomData(std::mt19937 &rng, long length) {
    std::string data;
    const int mood = static_cast<int>(rng() % 3);  // mostly literals, mostly runs, mixed
    while (static_cast<long>(data.size()) < length) {
        unsigned pick = rng() % 8;
        bool run = mood == 0 ? pick == 0 : mood == 1 ? pick != 0 : pick < 4;
        if (run) {
            data += static_cast<char>(192 + rng() % 64);
            data += static_cast<char>(rng() % 256);
        } else {
            data += static_cast<char>(rng() % 192);
        }
    }
    if (rng() % 4 == 0) data += static_cast<char>(192 + rng() % 64);
    return data;
}

class BlockDecoder : public testing::TestWithParam<Shape> {};

TEST_P(BlockDecoder, MatchesByteAtATimeReference) {
    const Shape &s = GetParam();
    TempDir dir;
    const ConverterNames fast = NamesIn(dir, "FAST.PCL");
    const ConverterNames slow = NamesIn(dir, "SLOW.PCL");
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 rng(seed);
        PcxFields f;
        f.xMax = s.width - 1;
        f.yMax = 99;
        f.bytesPerLine = s.bytesPerLine;
        f.planes = s.planes;
        f.bitsPerPixel = s.bitsPerPixel;
        const std::string pcx = PcxHeaderBytes(f) + RandomData(rng, s.length);
        for (long piece : {1L, 2L, 3L, 61L, 1L << 20}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", pieces of " + std::to_string(piece));
            ConverterSettings settings;
            RasterStats slowStats;
            ASSERT_EQ(SlowConvert(pcx, settings, slow, &slowStats), kStatusOk);
            MemoryReader reader{&pcx, piece};
            RasterStats fastStats;
            testing::internal::CaptureStdout();
            ConvertStatus status = ConvertSource(MemorySource(&reader), settings, fast, &fastStats);
            testing::internal::GetCapturedStdout();
            ASSERT_EQ(status, kStatusOk);
            ASSERT_EQ(ReadFileBytes(fast.output), ReadFileBytes(slow.output));
            EXPECT_EQ(fastStats.rows, slowStats.rows);
            EXPECT_EQ(fastStats.widest, slowStats.widest);
            unlink(fast.output);
            unlink(slow.output);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    PcxDecoder, BlockDecoder,
    testing::Values(
        Shape{"OneByteRows", 1, 1, 1, 8, 3000},
        Shape{"ThirteenDotsInTwoBytes", 2, 1, 1, 13, 3000},
        Shape{"OddRowLength", 7, 1, 1, 50, 5000},
        Shape{"RowsLongerThanARun", 150, 1, 1, 1200, 20000},
        Shape{"WidthBeyondTheRow", 5, 1, 1, 100, 3000},
        Shape{"NegativeWidth", 4, 1, 1, -6, 2000},
        Shape{"FourPlanes", 3, 4, 1, 20, 5000},
        Shape{"ThreePlanesLong", 90, 3, 1, 700, 20000},
        Shape{"NoPlanes", 3, 0, 1, 24, 2000},           // TotalBytes 0: a scanline per run
        Shape{"NegativePlanes", 4, -1, 1, 32, 2000},    // TotalBytes below 0
        Shape{"NoRowBytes", 0, 1, 1, 8, 2000},
        Shape{"NegativeRowBytes", -3, 2, 1, 8, 2000},   // TotalBytes 6, nothing placed
        Shape{"CountWrapsIn16Bits", 32767, 1, 1, 262136, 40000},
        Shape{"TotalWrapsBelowRow", 30000, 3, 1, 240000, 60000},  // TotalBytes 24464
        Shape{"MultiBitOnePlane", 1, 1, 2, 8, 3000},
        Shape{"MultiBitWide", 6, 1, 2, 48, 3000},
        Shape{"EightBitsFourPlanes", 2, 4, 8, 16, 3000}),
    [](const testing::TestParamInfo<Shape> &info) { return std::string(info.param.name); });

// A picture of 400 rows of 100 bytes, every row its own mix of runs and literals.
std::string StripedPcx() {
    BitMatrix m(800, 400);
    for (int y = 0; y < m.height; ++y) {
        for (int x = y % 3; x < m.width; x += 3 + y % 5) m.set(x, y);
    }
    return MakePcx(m);
}

struct ReadErrorCase {
    const char *name;
    long failAfter;
    bool force;
    int manufacturer;
    ConvertStatus status;
    std::string out;       // "OUT" stands for the output's path
    bool outputKept;       // the file planted at the output name survives
};

void PrintTo(const ReadErrorCase &c, std::ostream *os) { *os << c.name; }

class ReadError : public testing::TestWithParam<ReadErrorCase> {};

TEST_P(ReadError, FailsTheConversionAndLeavesNoCutOffOutput) {
    const ReadErrorCase &c = GetParam();
    TempDir dir;
    const ConverterNames names = NamesIn(dir, "OUT.PCL");
    WriteFileBytes(names.output, "an older output");
    std::string pcx = StripedPcx();
    pcx[0] = static_cast<char>(c.manufacturer);
    MemoryReader reader{&pcx, 4096, c.failAfter};
    ConverterSettings settings;
    settings.force = c.force;
    RasterStats stats;
    testing::internal::CaptureStdout();
    ConvertStatus status = ConvertSource(MemorySource(&reader), settings, names, &stats);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, c.status);
    std::string expected = c.out;
    for (size_t at = expected.find("OUT"); at != std::string::npos; at = expected.find("OUT", at + 1)) {
        expected.replace(at, 3, names.output);
        at += std::string(names.output).size() - 1;
    }
    EXPECT_EQ(out, expected);
    EXPECT_EQ(FileExists(names.output), c.outputKept);
    if (c.outputKept) {
        EXPECT_EQ(ReadFileBytes(names.output), "an older output");
    }
}

const std::string kWriting = "*** Converting IN.PCX (PCX Version 5)\n*** Writing output to OUT...";

INSTANTIATE_TEST_SUITE_P(
    PcxDecoder, ReadError,
    testing::Values(
        ReadErrorCase{"InTheHeader", 64, false, 10, kStatusReadFailed, "Error Reading PCX File (IN.PCX)\n", true},
        ReadErrorCase{"InTheHeaderForced", 0, true, 0, kStatusReadFailed, "Error Reading PCX File (IN.PCX)\n", true},
        // The header test comes first: a foreign file is refused as such.
        ReadErrorCase{"InForeignHeader", 100, false, 7, kStatusNotPcx, "Not A Valid PCX File\n", true},
        ReadErrorCase{"RightAfterTheHeader", 128, false, 10, kStatusReadFailed,
                      kWriting + "Error Reading PCX File (IN.PCX)\n", false},
        ReadErrorCase{"PartwayThroughThePicture", 1500, false, 10, kStatusReadFailed,
                      kWriting + "Error Reading PCX File (IN.PCX)\n", false},
        ReadErrorCase{"AfterSeveralPieces", 128 + 3 * 4096 + 7, false, 10, kStatusReadFailed,
                      kWriting + "Error Reading PCX File (IN.PCX)\n", false}),
    [](const testing::TestParamInfo<ReadErrorCase> &info) { return std::string(info.param.name); });

}  // namespace
