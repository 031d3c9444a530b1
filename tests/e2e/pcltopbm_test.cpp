// pcltopbm as a program: its command line, its messages and exit status,
// and the pictures it makes of what bitloom writes and download sends.
#include <gtest/gtest.h>

#include "tests/support/converter_run.h"
#include "tests/support/download_run.h"
#include "tests/support/pcltopbm_run.h"
#include "tests/support/pcx_builder.h"

namespace {

const std::string kUsage = "pcltopbm: usage: pcltopbm [-resolution N] [-page letter|legal|a4|executive] [FILE]\n";

// A 75 dpi raster of two rows: each dot is 4 x 4 at 300 dpi.
const std::string kRaster = Esc("ESC*t75RESC*r1AESC*b1W\x80" "ESC*b1W\x40" "ESC*rB");
const BitMatrix kRasterAt300 = BitMatrix::FromText({"####....", "####....", "####....", "####....",
                                                    "....####", "....####", "....####", "....####"});
const BitMatrix kRasterAt150 = BitMatrix::FromText({"##..", "##..", "..##", "..##"});

// The part of a page at (left, top) as big as the picture.
BitMatrix Cut(const BitMatrix &page, int left, int top, int width, int height) {
    BitMatrix m(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) m.set(x, y, page.at(left + x, top + y));
    return m;
}

int DotCount(const BitMatrix &m) {
    int n = 0;
    for (bool d : m.dots) n += d ? 1 : 0;
    return n;
}

struct OptionCase {
    const char *name;
    std::vector<std::string> args;
    BitMatrix expected;
};

void PrintTo(const OptionCase &c, std::ostream *os) { *os << c.name; }

class PcltopbmOptions : public testing::TestWithParam<OptionCase> {};

TEST_P(PcltopbmOptions, AreReadInNetpbmsManner) {
    TempDir dir;
    WriteFileBytes(dir / "in.pcl", kRaster);
    const ProgramResult r = RunPcltopbm(dir, GetParam().args, &kRaster);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.err, "");
    const std::vector<BitMatrix> images = ReadPbmStream(r.out);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].ToText(), GetParam().expected.ToText());
}

INSTANTIATE_TEST_SUITE_P(
    Pcltopbm, PcltopbmOptions,
    testing::Values(OptionCase{"FileAt300", {"in.pcl"}, kRasterAt300},
                    OptionCase{"StandardInput", {}, kRasterAt300},
                    OptionCase{"DashIsStandardInput", {"-"}, kRasterAt300},
                    OptionCase{"Resolution", {"-resolution", "150", "in.pcl"}, kRasterAt150},
                    OptionCase{"Abbreviated", {"-res", "150", "in.pcl"}, kRasterAt150},
                    OptionCase{"OneLetter", {"in.pcl", "-r", "150"}, kRasterAt150},
                    OptionCase{"WithEquals", {"--resolution=150", "in.pcl"}, kRasterAt150},
                    OptionCase{"LastOneCounts", {"-r", "75", "-r", "150", "in.pcl"}, kRasterAt150}),
    [](const testing::TestParamInfo<OptionCase> &info) { return std::string(info.param.name); });

struct RefusalCase {
    const char *name;
    std::vector<std::string> args;
    std::string err;
};

void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

class PcltopbmRefusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(PcltopbmRefusals, SayWhyAndExit1WithoutOutput) {
    TempDir dir;
    WriteFileBytes(dir / "in.pcl", kRaster);
    const ProgramResult r = RunPcltopbm(dir, GetParam().args, &kRaster);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, GetParam().err);
    EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Pcltopbm, PcltopbmRefusals,
    testing::Values(
        RefusalCase{"UnknownOption", {"-x", "in.pcl"}, "pcltopbm: unknown option -x\n" + kUsage},
        RefusalCase{"ValueMissing", {"in.pcl", "-page"}, "pcltopbm: a value must follow -page\n" + kUsage},
        RefusalCase{"ResolutionZero", {"-resolution", "0"},
                    "pcltopbm: -resolution must be a whole number of dots per inch from 1 to 7200, not 0\n" + kUsage},
        RefusalCase{"ResolutionNotANumber", {"-resolution", "300dpi"},
                    "pcltopbm: -resolution must be a whole number of dots per inch from 1 to 7200, not 300dpi\n" +
                        kUsage},
        RefusalCase{"UnknownPage", {"-page", "a5"},
                    "pcltopbm: -page must be letter, legal, a4 or executive, not a5\n" + kUsage},
        RefusalCase{"TwoFiles", {"in.pcl", "in.pcl"}, "pcltopbm: too many arguments: in.pcl\n" + kUsage},
        RefusalCase{"NoSuchFile", {"absent.pcl"}, "pcltopbm: cannot read absent.pcl: No such file or directory\n"},
        RefusalCase{"PageTooLarge", {"-page", "legal", "-resolution", "4000"},
                    "pcltopbm: a legal page at 4000 dpi is 34000 x 56000 dots, more than the 1073741824 this "
                    "program draws\n"}),
    [](const testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

struct BadInputCase {
    const char *name;
    std::string stream;
    std::string err;
};

void PrintTo(const BadInputCase &c, std::ostream *os) { *os << c.name; }

class PcltopbmBadInput : public testing::TestWithParam<BadInputCase> {};

TEST_P(PcltopbmBadInput, FailsWithOneLineAndNoPicture) {
    TempDir dir;
    const ProgramResult r = RunPcltopbm(dir, {}, &GetParam().stream);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, GetParam().err);
    EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Pcltopbm, PcltopbmBadInput,
    testing::Values(
        BadInputCase{"Empty", "", "pcltopbm: the input draws nothing\n"},
        BadInputCase{"OnlyBlankRows", Esc("ESCEESC*r1AESC*b0WESC*b2W") + std::string(2, '\0') + Esc("ESC*rB\f"),
                     "pcltopbm: the input draws nothing\n"},
        BadInputCase{"HugeCount", kRaster + Esc("ESC*b99999999W\x80"),
                     "pcltopbm: byte offset 27: ESC*b99999999W announces 99999999 data bytes, but only 1 follow\n"},
        BadInputCase{"TruncatedCommand", kRaster + Esc("ESC*r"),
                     "pcltopbm: byte offset 27: the input ends inside an escape sequence\n"},
        BadInputCase{"TruncatedFontHeader", Esc("ESC)s64W") + std::string(10, '\x01'),
                     "pcltopbm: byte offset 0: ESC)s64W announces 64 data bytes, but only 10 follow\n"}),
    [](const testing::TestParamInfo<BadInputCase> &info) { return std::string(info.param.name); });

TEST(Pcltopbm, GarbageNeverCrashes) {
    // Bytes of every kind, escape sequences among them, in a fixed order.
    std::string garbage;
    uint32_t state = 12345;
    for (int i = 0; i < 200000; ++i) {
        state = state * 1103515245u + 12345u;
        const unsigned char b = static_cast<unsigned char>(state >> 16);
        garbage += (b % 7 == 0) ? '\x1b' : static_cast<char>(b);
    }
    TempDir dir;
    const ProgramResult r = RunPcltopbm(dir, {"-page", "letter"}, &garbage);
    EXPECT_EQ(r.signal, 0);
    EXPECT_TRUE(r.exitStatus == 0 || r.exitStatus == 1) << r.exitStatus;
    EXPECT_NE(r.err, "");
    if (r.exitStatus == 0) {
        EXPECT_FALSE(ReadPbmStream(r.out).empty());
    }
}

TEST(Pcltopbm, EachPageIsOneImageOfTheStream) {
    TempDir dir;
    const std::string stream = kRaster + "\f\f" + Esc("ESC*t150R") + kRaster + Esc("ESCE") + kRaster + Esc("ESCE");
    const ProgramResult r = RunPcltopbm(dir, {}, &stream);
    EXPECT_EQ(r.exitStatus, 0);
    const std::vector<BitMatrix> images = ReadPbmStream(r.out);
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[0], kRasterAt300);
    // The raster's own resolution command wins over the 150 before it.
    EXPECT_EQ(images[1], kRasterAt300);
    EXPECT_EQ(images[2], kRasterAt300);
}

// A picture whose first dot is its top left corner.
const BitMatrix kLogo = BitMatrix::FromText({
    "#.........##",
    ".#.......#..",
    "..#######...",
    "...........#",
});

TEST(Pcltopbm, PlacesAPlainBitloomMacroAtTheFirstCursorPosition) {
    TempDir dir;
    WriteFileBytes(dir / "LOGO.PCX", MakePcx(kLogo));
    ASSERT_EQ(RunBitloom(dir, {"LOGO.PCX", "LOGO.PCL"}).exitStatus, 0);
    const ProgramResult r = RunPcltopbm(dir, {"-page", "letter", "LOGO.PCL"});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    const std::vector<BitMatrix> images = ReadPbmStream(r.out);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].width, 2550);
    EXPECT_EQ(images[0].height, 3300);
    EXPECT_EQ(Cut(images[0], 75, 187, kLogo.width, kLogo.height).ToText(), kLogo.ToText());
    EXPECT_EQ(DotCount(images[0]), DotCount(kLogo));
}

struct PageCase {
    const char *name;
    std::string page;
    int width, height, left;
};

void PrintTo(const PageCase &c, std::ostream *os) { *os << c.name; }

class PcltopbmPages : public testing::TestWithParam<PageCase> {};

TEST_P(PcltopbmPages, HaveThePclSizesAndInsets) {
    const PageCase &c = GetParam();
    TempDir dir;
    const std::string dot = Esc("ESC*t300RESC*r1AESC*b1W\x80" "ESC*rB");
    const ProgramResult r = RunPcltopbm(dir, {"-page", c.page}, &dot);
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    const std::vector<BitMatrix> images = ReadPbmStream(r.out);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].width, c.width);
    EXPECT_EQ(images[0].height, c.height);
    EXPECT_TRUE(images[0].at(c.left, 187));
    EXPECT_EQ(DotCount(images[0]), 1);
}

INSTANTIATE_TEST_SUITE_P(Pcltopbm, PcltopbmPages,
                         testing::Values(PageCase{"Letter", "letter", 2550, 3300, 75},
                                         PageCase{"Legal", "legal", 2550, 4200, 75},
                                         PageCase{"A4", "a4", 2480, 3508, 71},
                                         PageCase{"Executive", "executive", 2175, 3150, 75}),
                         [](const testing::TestParamInfo<PageCase> &info) { return std::string(info.param.name); });

// What download sends to the port is previewed as the macro it defines.
struct DownloadCase {
    const char *name;
    std::vector<std::string> options;
    int shift;  // dots the macro moves right before its raster
    std::string err = "";
};

void PrintTo(const DownloadCase &c, std::ostream *os) { *os << c.name; }

class PcltopbmDownload : public testing::TestWithParam<DownloadCase> {};

TEST_P(PcltopbmDownload, PreviewsTheMacroThePortReceived) {
    const DownloadCase &c = GetParam();
    TempDir dir;
    WriteFileBytes(dir / "LOGO.PCX", MakePcx(kLogo));
    ASSERT_EQ(RunBitloom(dir, {"/X2", "/L", "LOGO.PCX", "LOGO.PCL"}).exitStatus, 0);
    PortFile port("lpt1");
    std::vector<std::string> args = {"LOGO.PCL"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ASSERT_EQ(RunDownload(dir, args).exitStatus, 0);
    WriteFileBytes(dir / "sent.pcl", port.Received());

    const ProgramResult alone = RunPcltopbm(dir, {"LOGO.PCL"});
    const ProgramResult sent = RunPcltopbm(dir, {"sent.pcl"});
    ASSERT_EQ(sent.exitStatus, 0) << sent.err;
    EXPECT_EQ(sent.err, c.err);
    EXPECT_EQ(sent.out, alone.out);

    // On the page, the macro lands shift dots right of where the file alone does.
    const std::vector<BitMatrix> sentPage = ReadPbmStream(RunPcltopbm(dir, {"-page", "letter", "sent.pcl"}).out);
    const std::vector<BitMatrix> alonePage = ReadPbmStream(RunPcltopbm(dir, {"-page", "letter", "LOGO.PCL"}).out);
    ASSERT_EQ(sentPage.size(), 1u);
    ASSERT_EQ(alonePage.size(), 1u);
    BitMatrix shifted(alonePage[0].width, alonePage[0].height);
    for (int y = 0; y < shifted.height; ++y)
        for (int x = 0; x + c.shift < shifted.width; ++x) shifted.set(x + c.shift, y, alonePage[0].at(x, y));
    EXPECT_EQ(sentPage[0], shifted);
    EXPECT_EQ(DotCount(sentPage[0]), 4 * DotCount(kLogo));  // each dot 2 x 2 at 150 dpi
}

// /X2 /L of a 12-dot-wide picture: 16 rows at 150 dpi, 32 dots of 300 dpi.
INSTANTIATE_TEST_SUITE_P(Pcltopbm, PcltopbmDownload,
                         testing::Values(DownloadCase{"Plain", {"/M20"}, 0},
                                         DownloadCase{"CursorRestored", {"/M20", "/C", "/T"}, 0},
                                         DownloadCase{"Landscape", {"/M21", "/L", "/C"}, 32},
                                         DownloadCase{"Overlay", {"/M22", "/O"}, 0,
                                                      "pcltopbm: byte offset 131: macro calls and overlays are not "
                                                      "run; a macro is drawn where it is defined\n"}),
                         [](const testing::TestParamInfo<DownloadCase> &info) { return std::string(info.param.name); });

}  // namespace
