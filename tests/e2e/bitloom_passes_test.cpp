// Turning and inverting, end to end, against a plain dot-by-dot reference of
// what the raster file shows; and what failing passes leave on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/converter_run.h"
#include "tests/support/pcx_builder.h"
#include "tests/support/raster_reader.h"

namespace {

// What a raster file can show of a picture: rows up to the last one with a
// dot, each as wide as the widest row's whole bytes.
BitMatrix Normalize(const BitMatrix &m) {
    int lastRow = -1;
    int lastColumn = -1;
    for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x) {
            if (m.at(x, y)) {
                lastRow = y;
                lastColumn = std::max(lastColumn, x);
            }
        }
    }
    if (lastRow < 0) return BitMatrix(0, 0);
    return Crop(m, (lastColumn / 8 + 1) * 8, lastRow + 1);
}

BitMatrix Expected(const BitMatrix &picture, int rotations, bool negative) {
    BitMatrix m = Normalize(picture);
    for (int i = 0; i < rotations; ++i) m = Normalize(RotateCounterClockwise(m));
    if (negative) m = Normalize(Invert(m));
    return m;
}

BitMatrix Picture(int width, int height, unsigned seed) {
    BitMatrix m(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            m.set(x, y, (seed >> 16) % 3 == 0);
        }
    }
    return m;
}

struct PassCase {
    const char *name;
    BitMatrix picture;
    std::vector<std::string> options;
    int rotations;
    bool negative;
};

void PrintTo(const PassCase &c, std::ostream *os) { *os << c.name; }

class Passes : public testing::TestWithParam<PassCase> {};

TEST_P(Passes, OutputShowsTurnedOrInvertedPicture) {
    const PassCase &c = GetParam();
    TempDir dir;
    WriteFileBytes(dir / "IN.PCX", MakePcx(c.picture));
    std::vector<std::string> args = c.options;
    args.push_back("IN");
    ProgramResult r = RunBitloom(dir, args);
    ASSERT_EQ(r.exitStatus, 0) << r.out;
    BitMatrix converted = Normalize(c.picture);
    EXPECT_EQ(r.out, ConvertedText("IN.PCX", "IN.PCL", converted.height, converted.width));

    std::string bytes = ReadFileBytes(dir / "IN.PCL");
    RasterFile raster = ReadRaster(bytes);
    ASSERT_TRUE(raster.wellFormed);
    std::vector<std::string> header = {"ESC*r1A"};
    if (c.rotations > 0) header.insert(header.begin(), "ESC*r3F");
    EXPECT_EQ(raster.headerCommands, header);
    BitMatrix expected = Expected(c.picture, c.rotations, c.negative);
    BitMatrix shown = RenderRaster(raster);
    EXPECT_EQ(shown.ToText(), expected.ToText());
    EXPECT_EQ(shown, expected);
    EXPECT_FALSE(FileExists(dir / "IN.TMP"));
}

BitMatrix kL = BitMatrix::FromText({"#....", "#....", "#....", "#....", "#####"});
BitMatrix kDot = BitMatrix::FromText({"#"});
BitMatrix kPadded = BitMatrix::FromText({"..........", "..........", "...#......", "......###.", "..........",
                                         ".........."});
BitMatrix kRagged = BitMatrix::FromText({"#...................", "...#................",
                                         "...................#", "........#..........."});

INSTANTIATE_TEST_SUITE_P(
    Converter, Passes,
    testing::Values(
        PassCase{"LShapeOnce", kL, {"/L1"}, 1, false},
        PassCase{"LShapeTwice", kL, {"/L2"}, 2, false},
        PassCase{"LShapeThrice", kL, {"/L3"}, 3, false},
        PassCase{"LShapeNegative", kL, {"/N"}, 0, true},
        PassCase{"LShapeTurnedThenNegative", kL, {"/N", "/L1"}, 1, true},
        PassCase{"SingleDotTwice", kDot, {"/L2"}, 2, false},
        PassCase{"SingleDotNegative", kDot, {"/N"}, 0, true},
        PassCase{"LeadingAndTrailingBlankRowsOnce", kPadded, {"/L"}, 1, false},
        PassCase{"LeadingAndTrailingBlankRowsThrice", kPadded, {"/L3"}, 3, false},
        PassCase{"LeadingAndTrailingBlankRowsNegative", kPadded, {"/N"}, 0, true},
        PassCase{"RaggedRowsTwice", kRagged, {"/L2"}, 2, false},
        PassCase{"RaggedRowsNegative", kRagged, {"/N"}, 0, true},
        PassCase{"Width13NineRowsOnce", Picture(13, 9, 7), {"/L1"}, 1, false},
        PassCase{"Width13NineRowsThriceNegative", Picture(13, 9, 7), {"/L3", "/N"}, 3, true},
        PassCase{"NoCountFormTurned", kPadded, {"/Z", "/L1"}, 1, false},
        PassCase{"OneByteFormTurned", kPadded, {"/Z1", "/L2"}, 2, false},
        PassCase{"OneByteFormNegative", kPadded, {"/Z1", "/N"}, 0, true},
        PassCase{"LargerPictureEveryWay", Picture(77, 61, 3), {"/L3", "/N"}, 3, true}),
    [](const testing::TestParamInfo<PassCase> &info) { return std::string(info.param.name); });

// A raster file larger than the passes map whole (8 MiB) is turned through
// scratch space beside it, here in the current folder, and leaves nothing
// else behind.
TEST(ConverterPasses, PictureTooLargeToMapIsTurnedThroughScratchSpace) {
    BitMatrix picture(12000, 6000);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = (y * 5) % 11; x < picture.width; x += 11) picture.set(x, y);
    }
    TempDir dir;
    WriteFileBytes(dir / "IN.PCX", MakePcx(picture));
    ProgramResult r = RunBitloom(dir, {"/L3", "/N", "IN"});
    ASSERT_EQ(r.exitStatus, 0) << r.out;
    std::string bytes = ReadFileBytes(dir / "IN.PCL");
    RasterFile raster = ReadRaster(bytes);
    ASSERT_TRUE(raster.wellFormed);
    EXPECT_TRUE(RenderRaster(raster) == Expected(picture, 3, true));
    EXPECT_FALSE(FileExists(dir / "IN.TMP"));
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"IN.PCL", "IN.PCX"}));
}

TEST(ConverterPasses, BlankRowsOfPassesFollowTheRunsForm) {
    TempDir dir;
    WriteFileBytes(dir / "IN.PCX", MakePcx(kPadded));
    for (const char *form : {"/Z", "/Z1"}) {
        ASSERT_EQ(RunBitloom(dir, {form, "/L1", "IN"}).exitStatus, 0);
        std::string bytes = ReadFileBytes(dir / "IN.PCL");
        EXPECT_NE(bytes.find(Esc("ESC*bW")), std::string::npos) << form;
        EXPECT_EQ(bytes.find(Esc("ESC*b0W")), std::string::npos) << form;
    }
}

TEST(ConverterPasses, BundledSampleNegativeIsExactInverse) {
    TempDir dir;
    const std::string sample = ReadFileBytes(std::string(TEST_SOURCE_DIR) + "/examples/logo.pcx");
    WriteFileBytes(dir / "LOGO.PCX", sample);
    ASSERT_EQ(RunBitloom(dir, {"LOGO", "PLAIN"}).exitStatus, 0);
    ASSERT_EQ(RunBitloom(dir, {"/N", "LOGO", "NEG"}).exitStatus, 0);
    BitMatrix plain = RenderRaster(ReadRaster(ReadFileBytes(dir / "PLAIN.PCL")));
    BitMatrix negative = RenderRaster(ReadRaster(ReadFileBytes(dir / "NEG.PCL")));
    ASSERT_GT(plain.height, 100);
    EXPECT_EQ(negative, Normalize(Invert(plain)));
}


TEST(ConverterPassFailures, AllWhitePictureCannotBeInverted) {
    TempDir dir;
    WriteFileBytes(dir / "IN.PCX", MakePcx(BitMatrix(16, 4)));
    ProgramResult r = RunBitloom(dir, {"/N", "IN"});
    EXPECT_EQ(r.out, kConvertingIn + "IN.PCL...Not Completed.\nError 14\n");
    EXPECT_EQ(r.exitStatus, 14);
    EXPECT_EQ(ReadFileBytes(dir / "IN.PCL"), Esc("ESC*t300RESC*r1A"));
    EXPECT_FALSE(FileExists(dir / "IN.TMP"));
}

TEST(ConverterPassFailures, ForeignTemporaryFileSurvives) {
    TempDir dir;
    WriteFileBytes(dir / "IN.PCX", MakePcx(kL));
    WriteFileBytes(dir / "OUT.TMP", "not ours");
    ProgramResult r = RunBitloom(dir, {"/L1", "IN", "OUT"});
    EXPECT_EQ(r.out, kConvertingIn + "OUT.PCL...Not Completed.\nError 4\n");
    EXPECT_EQ(r.exitStatus, 4);
    EXPECT_EQ(ReadFileBytes(dir / "OUT.TMP"), "not ours");
    EXPECT_EQ(RenderRaster(ReadRaster(ReadFileBytes(dir / "OUT.PCL"))), Normalize(kL));
}

TEST(ConverterPassFailures, PrinterPortIsNeverMoved) {
    TempDir dir;
    const std::string port = std::string(TEST_PORT_DIR) + "/lpt1";
    WriteFileBytes(port, "");
    WriteFileBytes(dir / "IN.PCX", MakePcx(kDot));
    ProgramResult r = RunBitloom(dir, {"/N", "IN", "LPT1"});
    EXPECT_EQ(r.out, kConvertingIn + "LPT1...Not Completed.\nError 4\n");
    EXPECT_EQ(r.exitStatus, 4);
    EXPECT_EQ(ReadFileBytes(port), Esc("ESC*t300RESC*r1AESC*b1W\x80" "ESC*rB"));
    EXPECT_FALSE(FileExists(dir / "LTMP"));
}

TEST(ConverterPassFailures, WriteFailureInPassRemovesOutput) {
    TempDir dir;
    // Wide and short: the turned picture is much larger than the converted one.
    BitMatrix wide(800, 8);
    for (int x = 0; x < 800; ++x) wide.set(x, x % 8);
    WriteFileBytes(dir / "IN.PCX", MakePcx(wide));
    ProgramResult r = RunBitloom(dir, {"/L1", "IN"}, 2000);
    EXPECT_EQ(r.exitStatus, 9);
    EXPECT_EQ(r.out.rfind(kConvertingIn + "IN.PCL...Error Writing Converted Image (", 0), 0u) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - 24), "\nNot Completed.\nError 9\n");
    EXPECT_FALSE(FileExists(dir / "IN.PCL"));
    EXPECT_FALSE(FileExists(dir / "IN.TMP"));
}

TEST(ConverterOutput, PlantedLinkAtOutputIsReplacedNotFollowed) {
    TempDir dir;
    WriteFileBytes(dir / "IN.PCX", MakePcx(kDot));
    WriteFileBytes(dir / "victim", "keep me");
    ASSERT_EQ(symlink((dir / "victim").c_str(), (dir / "IN.PCL").c_str()), 0);
    ASSERT_EQ(RunBitloom(dir, {"/N", "IN"}).exitStatus, 0);
    EXPECT_EQ(ReadFileBytes(dir / "victim"), "keep me");
    struct stat info;
    ASSERT_EQ(lstat((dir / "IN.PCL").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
}

}  // namespace
