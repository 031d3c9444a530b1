// The PBM reader on PBM and PAM pictures arriving in pieces of every size,
// against the same pictures as PCX files; and what a read error does to the
// run.
#include <gtest/gtest.h>

#include <random>
#include <unistd.h>

#include "converter/pcx_decoder.h"
#include "tests/support/files.h"
#include "tests/support/pbm_builder.h"
#include "tests/support/pcx_builder.h"
#include "tests/support/pcx_memory_source.h"

namespace {

BitMatrix RandomPicture(std::mt19937 &rng, int width, int height) {
    BitMatrix m(width, height);
    const unsigned density = rng() % 4;  // blank rows, sparse, half, dense
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) m.set(x, y, density > 0 && rng() % 4 < density);
    }
    return m;
}

struct Converted {
    ConvertStatus status;
    std::string raster;
    RasterStats stats;
};

Converted ConvertBytes(const std::string &bytes, long piece, const ConverterNames &names) {
    MemoryReader reader{&bytes, piece};
    Converted c{};
    testing::internal::CaptureStdout();
    c.status = ConvertSource(MemorySource(&reader), ConverterSettings{}, names, &c.stats);
    testing::internal::GetCapturedStdout();
    c.raster = ReadFileBytes(names.output);
    unlink(names.output);
    return c;
}

TEST(PbmReader, PiecesOfEverySizeGiveThePcxRaster) {
    TempDir dir;
    const ConverterNames names = NamesIn(dir, "OUT.PCL");
    const int widths[] = {1, 7, 8, 9, 63, 200};
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 rng(seed);
        const int width = widths[seed % 6];
        const BitMatrix picture = RandomPicture(rng, width, 1 + static_cast<int>(rng() % 40));
        const Converted pcx = ConvertBytes(MakePcx(picture), 1L << 20, names);
        ASSERT_EQ(pcx.status, kStatusOk);
        const std::string size = std::to_string(picture.width) + " " + std::to_string(picture.height);
        const std::string w = std::to_string(picture.width);
        const std::string h = std::to_string(picture.height);
        const std::string pictures[] = {
            RawPbm(picture), PlainPbm(picture), RawPbm(picture, "P4 #x\n" + size + "#y\n"),
            PlainPbm(picture, "P1\n#x\r" + size + "\n#y\n"), BlackAndWhitePam(picture),
            // Comments, empty lines, blanks around the values, the fields
            // in another order, the type in the other name it may take.
            BlackAndWhitePam(picture, PamHeader("#x\n\nMAXVAL 1\n \t\nTUPLTYPE\tGRAYSCALE \r\nHEIGHT " + h +
                                                "\n#y\n  WIDTH  " + w + "\t\nDEPTH 1\r\n"))};
        for (const std::string &pbm : pictures) {
            for (long piece : {1L, 2L, 3L, 7L, 61L, 1L << 20}) {
                SCOPED_TRACE("seed " + std::to_string(seed) + ", " + pbm.substr(0, 2) + ", pieces of " +
                             std::to_string(piece));
                const Converted c = ConvertBytes(pbm, piece, names);
                ASSERT_EQ(c.status, kStatusOk);
                ASSERT_EQ(c.raster, pcx.raster);
                EXPECT_EQ(c.stats.rows, pcx.stats.rows);
                EXPECT_EQ(c.stats.widest, pcx.stats.widest);
            }
        }
    }
}

struct FailCase {
    const char *name;
    char format;  // the second byte of the magic number
    long failAfter;
    std::string out;   // "OUT" stands for the output's path
    bool outputKept;   // the file planted at the output name survives
};

void PrintTo(const FailCase &c, std::ostream *os) { *os << c.name; }

class PbmReadError : public testing::TestWithParam<FailCase> {};

TEST_P(PbmReadError, FailsTheConversionAndLeavesNoCutOffOutput) {
    const FailCase &c = GetParam();
    TempDir dir;
    const ConverterNames names = NamesIn(dir, "OUT.PCL");
    WriteFileBytes(names.output, "an older output");
    BitMatrix picture(300, 200);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = y % 5; x < picture.width; x += 4) picture.set(x, y);
    }
    const std::string pbm = c.format == '7'   ? BlackAndWhitePam(picture)
                            : c.format == '1' ? PlainPbm(picture)
                                              : RawPbm(picture);
    MemoryReader reader{&pbm, 4096, c.failAfter};
    RasterStats stats;
    testing::internal::CaptureStdout();
    ConvertStatus status = ConvertSource(MemorySource(&reader), ConverterSettings{}, names, &stats);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, kStatusReadFailed);
    std::string expected = c.out;
    const size_t at = expected.find("OUT");
    if (at != std::string::npos) expected.replace(at, 3, names.output);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(FileExists(names.output), c.outputKept);
    if (c.outputKept) {
        EXPECT_EQ(ReadFileBytes(names.output), "an older output");
    }
}

const std::string kWriting = "*** Converting IN.PCX (PBM)\n*** Writing output to OUT...";
const std::string kWritingPam = "*** Converting IN.PCX (PAM)\n*** Writing output to OUT...";

INSTANTIATE_TEST_SUITE_P(
    PbmReader, PbmReadError,
    testing::Values(FailCase{"AfterTheMagic", '4', 2, "Error Reading PCX File (IN.PCX)\n", true},
                    FailCase{"InTheWidth", '1', 4, "Error Reading PCX File (IN.PCX)\n", true},
                    FailCase{"RightAfterTheHeader", '4', 12, kWriting + "Error Reading PCX File (IN.PCX)\n", false},
                    FailCase{"PartwayThroughTheRows", '4', 5000, kWriting + "Error Reading PCX File (IN.PCX)\n",
                             false},
                    FailCase{"PartwayThroughTheDigits", '1', 30000,
                             kWriting + "Error Reading PCX File (IN.PCX)\n", false},
                    // "P7\nWIDTH 300\nHEIGHT 200\nDEPTH 1\nMAXVAL 1\nTUPLTYPE BLACKANDWHITE\nENDHDR\n"
                    FailCase{"AfterThePamMagic", '7', 2, "Error Reading PCX File (IN.PCX)\n", true},
                    FailCase{"InAPamKeyword", '7', 5, "Error Reading PCX File (IN.PCX)\n", true},
                    FailCase{"InAPamValue", '7', 11, "Error Reading PCX File (IN.PCX)\n", true},
                    FailCase{"InThePamTupleType", '7', 55, "Error Reading PCX File (IN.PCX)\n", true},
                    FailCase{"AtThePamHeadersEnd", '7', 70, "Error Reading PCX File (IN.PCX)\n", true},
                    FailCase{"RightAfterThePamHeader", '7', 71, kWritingPam + "Error Reading PCX File (IN.PCX)\n",
                             false},
                    FailCase{"PartwayThroughTheSamples", '7', 40000,
                             kWritingPam + "Error Reading PCX File (IN.PCX)\n", false}),
    [](const testing::TestParamInfo<FailCase> &info) { return std::string(info.param.name); });

}  // namespace
