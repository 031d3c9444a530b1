// PCX decoding and raster writing, checked byte for byte on the output file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/support/converter_run.h"
#include "tests/support/pcx_builder.h"

namespace {

std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

PcxFields Fields(int width, int height, int bytesPerLine) {
    PcxFields f;
    f.xMax = width - 1;
    f.yMax = height - 1;
    f.bytesPerLine = bytesPerLine;
    return f;
}

struct ConversionCase {
    const char *name;
    std::string pcx;
    std::vector<std::string> options;
    std::string raster;  // the whole output file, ESC spelled out
    int heightDots;
    int widthDots;
    std::string warning = "";
};

void PrintTo(const ConversionCase &c, std::ostream *os) { *os << c.name; }

class Conversion : public testing::TestWithParam<ConversionCase> {};

TEST_P(Conversion, WritesExactRasterAndReport) {
    const ConversionCase &c = GetParam();
    TempDir dir;
    WriteFileBytes(dir / "IN.PCX", c.pcx);
    std::vector<std::string> args = c.options;
    args.push_back("IN");
    ProgramResult r = RunBitloom(dir, args);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.out, ConvertedText("IN.PCX", "IN.PCL", c.heightDots, c.widthDots, c.warning));
    EXPECT_EQ(ReadFileBytes(dir / "IN.PCL"), Esc(c.raster));
}

const std::string kWhite2 = Bytes({0xC2, 0xFF});  // a run of two white bytes
const std::string kColourWarning = "(Converting color or grayscale images can have unpredictable results)\n";

std::string RepeatedRows(int rows, const std::string &scanline) {
    std::string s;
    for (int i = 0; i < rows; ++i) s += scanline;
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Converter, Conversion,
    testing::Values(
        ConversionCase{"AllBlank", PcxHeaderBytes(Fields(16, 3, 2)) + kWhite2 + kWhite2 + kWhite2, {},
                       "ESC*t300RESC*r1AESC*rB", 0, 0},
        ConversionCase{"BlankRowsBeforeDataTrailingDropped",
                       PcxHeaderBytes(Fields(24, 4, 3)) + Bytes({0xC3, 0xFF, 0xC3, 0xFF, 0x00, 0x7F, 0x00, 0xC3, 0xFF}),
                       {}, "ESC*t300RESC*r1AESC*b0WESC*b0WESC*b3W" + Bytes({0xFF, 0x80, 0xFF}) + "ESC*rB", 3, 24},
        ConversionCase{"NoCountBlankRows", PcxHeaderBytes(Fields(8, 2, 1)) + Bytes({0xC1, 0xFF, 0x7F}), {"/Z"},
                       "ESC*t300RESC*r1AESC*bWESC*b1W" + Bytes({0x80}) + "ESC*rB", 2, 8},
        ConversionCase{"OneByteBlankRows", PcxHeaderBytes(Fields(8, 2, 1)) + Bytes({0xC1, 0xFF, 0x7F}), {"/Z1"},
                       "ESC*t300RESC*r1AESC*b1W" + Bytes({0, 0x1B}) + "*b1W" + Bytes({0x80}) + "ESC*rB", 2, 8},
        ConversionCase{"OneByteFormStaysAfterZ", PcxHeaderBytes(Fields(8, 2, 1)) + Bytes({0xC1, 0xFF, 0x7F}), {"/Z1", "/Z"},
                       "ESC*t300RESC*r1AESC*b1W" + Bytes({0, 0x1B}) + "*b1W" + Bytes({0x80}) + "ESC*rB", 2, 8},
        ConversionCase{"TrailingZeroBytesTrimmed", PcxHeaderBytes(Fields(40, 1, 5)) + Bytes({0xC1, 0xF5, 0xC2, 0xFF, 0xC1, 0xF8, 0xC1, 0xFF}),
                       {}, "ESC*t300RESC*r1AESC*b4W" + Bytes({10, 0, 0, 7}) + "ESC*rB", 1, 32},
        ConversionCase{"SurplusBitsCleared13Dots", PcxHeaderBytes(Fields(13, 2, 2)) + Bytes({0xC2, 0x00}) + kWhite2, {},
                       "ESC*t300RESC*r1AESC*b2W" + Bytes({0xFF, 0xF8}) + "ESC*rB", 1, 16},
        ConversionCase{"WidthBeyondRowClearsNothing", PcxHeaderBytes(Fields(40, 1, 2)) + Bytes({0xC2, 0x00}), {},
                       "ESC*t300RESC*r1AESC*b2W" + Bytes({0xFF, 0xFF}) + "ESC*rB", 1, 16},
        ConversionCase{"ZeroWidthClearsEveryRow", PcxHeaderBytes(Fields(0, 1, 2)) + Bytes({0xC2, 0x00}), {},
                       "ESC*t300RESC*r1AESC*rB", 0, 0},
        ConversionCase{"NegativeWidthClearsEveryRow", PcxHeaderBytes(Fields(-5, 1, 2)) + Bytes({0xC2, 0x00}), {},
                       "ESC*t300RESC*r1AESC*rB", 0, 0},
        ConversionCase{"OnlyPlaneZeroOfFourPlanes",
                       [] {
                           PcxFields f = Fields(8, 2, 1);
                           f.planes = 4;
                           // Scanline 1: plane 0 black, planes 1-3 white; scanline 2: plane 0 white, others black.
                           return PcxHeaderBytes(f) + Bytes({0x00, 0xC3, 0xFF, 0xC1, 0xFF, 0xC3, 0x00});
                       }(),
                       {}, "ESC*t300RESC*r1AESC*b1W" + Bytes({0xFF}) + "ESC*rB", 1, 8, kColourWarning},
        ConversionCase{"RunCrossingScanlineDropsIt",
                       // Scanline 0: one byte, then a run of three that reaches into the next
                       // scanline: no row, and the spill is not counted there.
                       PcxHeaderBytes(Fields(16, 3, 2)) + Bytes({0x7F, 0xC3, 0x00, 0x7F, 0x7F}), {},
                       "ESC*t300RESC*r1AESC*b2W" + Bytes({0x80, 0x80}) + "ESC*rB", 1, 16},
        ConversionCase{"RunOfSixtyThreeAtScanlineStart",
                       // Scanline 0: 63 black bytes (placed 2, rest spills: no row). Consumed
                       // 63 >= 2 starts scanline 1, which is whole.
                       PcxHeaderBytes(Fields(16, 2, 2)) + Bytes({0xFF, 0x00, 0x0F, 0xC1, 0xF0}), {},
                       "ESC*t300RESC*r1AESC*b2W" + Bytes({0xF0, 0x0F}) + "ESC*rB", 1, 16},
        ConversionCase{"CountZeroRunPlacesNothing", PcxHeaderBytes(Fields(8, 1, 1)) + Bytes({0xC0, 0x00, 0x7F}), {},
                       "ESC*t300RESC*r1AESC*b1W" + Bytes({0x80}) + "ESC*rB", 1, 8},
        ConversionCase{"TruncatedScanlineDropped", PcxHeaderBytes(Fields(16, 3, 2)) + Bytes({0x7F, 0x7F, 0x00}), {},
                       "ESC*t300RESC*r1AESC*b2W" + Bytes({0x80, 0x80}) + "ESC*rB", 1, 16},
        ConversionCase{"ShortHeaderGivesEmptyRaster", std::string("\x0a\x05") + std::string(98, '\x01'), {"/D"},
                       "ESC*t300RESC*r1AESC*rB", 0, 0},
        ConversionCase{"ForeignHeaderForced", PcxHeaderBytes([] {
                           PcxFields f = Fields(8, 1, 1);
                           f.manufacturer = 7;
                           return f;
                       }()) + Bytes({0x7F}),
                       {"/F"}, "ESC*t300RESC*r1AESC*b1W" + Bytes({0x80}) + "ESC*rB", 1, 8},
        ConversionCase{"MultiBitPacksTwoScanlines",
                       // 2 bits per pixel, BytesPerLine 1: the bytes 0xFF (all pixels 3, white)
                       // and 0x0C (pixel 1 is 3) pack into ~(0xF0 + 0x02) = 0x0D.
                       PcxHeaderBytes([] {
                           PcxFields f = Fields(8, 2, 1);
                           f.bitsPerPixel = 2;
                           return f;
                       }()) + Bytes({0xC1, 0xFF, 0x0C}),
                       {}, "ESC*t300RESC*r1AESC*b1W" + Bytes({0x0D}) + "ESC*rB", 1, 8, kColourWarning},
        ConversionCase{"ScaledReport309Dots", PcxHeaderBytes(Fields(8, 309, 1)) + RepeatedRows(309, Bytes({0x7F})), {},
                       "ESC*t300RESC*r1A" + RepeatedRows(309, "ESC*b1W" + Bytes({0x80})) + "ESC*rB", 309, 8},
        ConversionCase{"ScaledReport450Dots", PcxHeaderBytes(Fields(8, 150, 1)) + RepeatedRows(150, Bytes({0x7F})),
                       {"/X3"}, "ESC*t100RESC*r1A" + RepeatedRows(150, "ESC*b1W" + Bytes({0x80})) + "ESC*rB", 450,
                       24}),
    [](const testing::TestParamInfo<ConversionCase> &info) { return std::string(info.param.name); });

TEST(ConverterDump, PrintsHeaderFieldsEvenForRefusedFile) {
    TempDir dir;
    PcxFields f = Fields(13, 2, 2);
    f.manufacturer = 200;  // a signed byte: -56
    f.xMin = 3;
    f.xMax = 15;
    f.hres = 40000;        // a signed word: -25536
    WriteFileBytes(dir / "IN.PCX", PcxHeaderBytes(f));
    ProgramResult r = RunBitloom(dir, {"/D", "IN"});
    EXPECT_EQ(r.out,
              "BITLOOM Version 1.62a\n"
              "manufacturer = -56\nversion = 5\nencoding = 1\nbits per pixel = 1\n"
              "hres = -25536\nvres = 300\nNPlanes = 1\nBytesPerLine = 2\nPaletteInfo = 1\n"
              "Dimensions XMin 3, YMin 0, XMax 15, YMax 1\n"
              "XSize = 13, YSize = 2, TotalBytes = 2\n"
              "Not A Valid PCX File\nNot Completed.\n");
    EXPECT_EQ(r.exitStatus, 252);
    EXPECT_FALSE(FileExists(dir / "IN.PCL"));
}

TEST(ConverterFailures, ShortForeignFileIsRefused) {
    TempDir dir;
    WriteFileBytes(dir / "IN.PCX", std::string(100, '\x01'));
    ProgramResult r = RunBitloom(dir, {"IN"});
    EXPECT_EQ(r.out, "BITLOOM Version 1.62a\nNot A Valid PCX File\nNot Completed.\n");
    EXPECT_EQ(r.exitStatus, 252);
}

TEST(ConverterFailures, OutputThatCannotBeCreated) {
    TempDir dir;
    WriteFileBytes(dir / "IN.PCX", MakePcx(BitMatrix::FromText({"#"})));
    ProgramResult r = RunBitloom(dir, {"IN", "NOFOLDER/OUT"});
    EXPECT_EQ(r.out, "BITLOOM Version 1.62a\n*** Converting IN.PCX (PCX Version 5)\n"
                     "*** Writing output to NOFOLDER/OUT.PCL...Not Completed.\n");
    EXPECT_EQ(r.exitStatus, 255);
}

TEST(ConverterFailures, FullDeviceIsAWriteFailure) {
    TempDir dir;
    WriteFileBytes(dir / "IN.PCX", MakePcx(BitMatrix::FromText({"#"})));
    ProgramResult r = RunBitloom(dir, {"IN", "LPT3"});  // the test copy's LPT3 is /dev/full
    EXPECT_EQ(r.out, "BITLOOM Version 1.62a\n*** Converting IN.PCX (PCX Version 5)\n"
                     "*** Writing output to LPT3...Error Writing Converted Image (4 22)\nNot Completed.\n");
    EXPECT_EQ(r.exitStatus, 249);
}

TEST(ConverterFailures, FileSizeLimitIsAWriteFailure) {
    TempDir dir;
    BitMatrix picture(800, 400);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = y % 3; x < picture.width; x += 3) picture.set(x, y);
    }
    WriteFileBytes(dir / "IN.PCX", MakePcx(picture));
    ProgramResult r = RunBitloom(dir, {"IN"}, 20000);
    EXPECT_EQ(r.exitStatus, 249);
    EXPECT_NE(r.out.find("...Error Writing Converted Image (4 "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - 15), "Not Completed.\n");
    EXPECT_EQ(r.out.find("Completed.\nPortrait"), std::string::npos);
}

TEST(ConverterDevices, PortIsWrittenInPlaceNotReplaced) {
    TempDir dir;
    const std::string port = std::string(TEST_PORT_DIR) + "/lpt1";
    WriteFileBytes(port, "");
    struct stat before;
    ASSERT_EQ(stat(port.c_str(), &before), 0);
    WriteFileBytes(dir / "IN.PCX", MakePcx(BitMatrix::FromText({"#"})));
    ProgramResult r = RunBitloom(dir, {"IN", "lpt1"});
    EXPECT_EQ(r.exitStatus, 0) << r.out;
    EXPECT_EQ(r.out, ConvertedText("IN.PCX", "lpt1", 1, 8));
    EXPECT_EQ(ReadFileBytes(port), Esc("ESC*t300RESC*r1AESC*b1W") + Bytes({0x80}) + Esc("ESC*rB"));
    struct stat after;
    ASSERT_EQ(stat(port.c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_FALSE(FileExists(dir / "lpt1"));
}

TEST(ConverterDevices, MissingPortCannotBeCreated) {
    TempDir dir;
    const std::string port = std::string(TEST_PORT_DIR) + "/lpt2";
    std::remove(port.c_str());
    WriteFileBytes(dir / "IN.PCX", MakePcx(BitMatrix::FromText({"#"})));
    ProgramResult r = RunBitloom(dir, {"IN", "LPT2"});
    EXPECT_EQ(r.exitStatus, 255);
    EXPECT_FALSE(FileExists(port));
}

}  // namespace
