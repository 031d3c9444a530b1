// pcltopbm as a program: its command line, its messages and exit status,
// and the pictures it makes of what bitloom writes and download sends.
#include <gtest/gtest.h>

#include "tests/support/converter_run.h"
#include "tests/support/download_run.h"
#include "tests/support/pcltopbm_run.h"
#include "tests/support/pcx_builder.h"
#include "tests/support/soft_font_builder.h"

namespace {

const std::string kUsage =
    "pcltopbm: usage: pcltopbm [-resolution N] [-page SIZE] [-orientation ORIENTATION] [-quiet] [FILE]\n";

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
                    "pcltopbm: -page must be letter, legal, a4, executive, com10, monarch, dl or c5, not a5\n" +
                        kUsage},
        RefusalCase{"UnknownOrientation", {"-orientation", "sideways"},
                    "pcltopbm: -orientation must be portrait, landscape, reverse-portrait or reverse-landscape, "
                    "not sideways\n" +
                        kUsage},
        RefusalCase{"FlagWithValue", {"-quiet=yes", "in.pcl"}, "pcltopbm: no value may follow -quiet=yes\n" + kUsage},
        // Options are read in order: an error before -help is an error.
        RefusalCase{"ErrorBeforeHelp", {"-x", "-help"}, "pcltopbm: unknown option -x\n" + kUsage},
        RefusalCase{"TwoFiles", {"in.pcl", "in.pcl"}, "pcltopbm: too many arguments: in.pcl\n" + kUsage},
        RefusalCase{"StandardInputAndAFile", {"-", "in.pcl"}, "pcltopbm: too many arguments: in.pcl\n" + kUsage},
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
                                         PageCase{"Executive", "executive", 2175, 3150, 75},
                                         PageCase{"Com10", "com10", 1237, 2850, 75},
                                         PageCase{"Monarch", "monarch", 1162, 2250, 75},
                                         PageCase{"DL", "dl", 1299, 2598, 71},
                                         PageCase{"C5", "c5", 1913, 2704, 71}),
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
// The stream prints no page: the macro it stores is drawn as called where
// its definition begins, which pcltopbm says.
std::string StoredMacroNotice(int id) {
    return "pcltopbm: byte offset 0: the input prints no page but stores macro " + std::to_string(id) +
           ": it is drawn on a page of its own, called from where its definition begins\n";
}

INSTANTIATE_TEST_SUITE_P(Pcltopbm, PcltopbmDownload,
                         testing::Values(DownloadCase{"Plain", {"/M20"}, 0, StoredMacroNotice(20)},
                                         DownloadCase{"CursorRestored", {"/M20", "/C", "/T"}, 0, StoredMacroNotice(20)},
                                         DownloadCase{"Landscape", {"/M21", "/L", "/C"}, 32, StoredMacroNotice(21)},
                                         DownloadCase{"Overlay", {"/M22", "/O"}, 0, StoredMacroNotice(22)}),
                         [](const testing::TestParamInfo<DownloadCase> &info) { return std::string(info.param.name); });

// What download /M20 /O sends, then a job of three pages, each a dot at
// (375, 450): the overlay is on every page when the job enables it after
// its reset, and on none when it does not, where the macro is said to be
// stored but never run.
TEST(Pcltopbm, DrawsADownloadedOverlayOnEveryPageOfAJobThatEnablesIt) {
    TempDir dir;
    WriteFileBytes(dir / "LOGO.PCX", MakePcx(kLogo));
    ASSERT_EQ(RunBitloom(dir, {"LOGO.PCX", "LOGO.PCL"}).exitStatus, 0);
    PortFile port("lpt1");
    ASSERT_EQ(RunDownload(dir, {"LOGO.PCL", "/M20", "/O"}).exitStatus, 0);
    const std::string page = Esc("ESC*p300x300YESC*t300RESC*r1AESC*b1W\x80" "ESC*rB");
    const std::string pages = page + "\f" + page + "\f" + page + Esc("ESCE");
    WriteFileBytes(dir / "enabled.pcl", port.Received() + Esc("ESCEESC&f20y4X") + pages);
    WriteFileBytes(dir / "reset.pcl", port.Received() + Esc("ESCE") + pages);

    const ProgramResult enabled = RunPcltopbm(dir, {"-page", "letter", "enabled.pcl"});
    ASSERT_EQ(enabled.exitStatus, 0) << enabled.err;
    EXPECT_EQ(enabled.err, "");
    const std::vector<BitMatrix> withLogo = ReadPbmStream(enabled.out);
    ASSERT_EQ(withLogo.size(), 3u);
    for (const BitMatrix &image : withLogo) {
        EXPECT_EQ(Cut(image, 75, 187, kLogo.width, kLogo.height).ToText(), kLogo.ToText());
        EXPECT_TRUE(image.at(375, 450));
        EXPECT_EQ(DotCount(image), DotCount(kLogo) + 1);
    }

    const ProgramResult reset = RunPcltopbm(dir, {"-page", "letter", "reset.pcl"});
    ASSERT_EQ(reset.exitStatus, 0) << reset.err;
    EXPECT_EQ(reset.err, "pcltopbm: byte offset 0: macro 20 is stored but never run\n");
    const std::vector<BitMatrix> without = ReadPbmStream(reset.out);
    ASSERT_EQ(without.size(), 3u);
    for (const BitMatrix &image : without) {
        EXPECT_TRUE(image.at(375, 450));
        EXPECT_EQ(DotCount(image), 1);
    }
}

// -help, --help and -version answer and exit 0, whatever else is given
// after them; netpbm programs print their version on standard error.
const std::string kHelp =
    "usage: pcltopbm [-resolution N] [-page SIZE] [-orientation ORIENTATION] [-quiet] [FILE]\n"
    "\n"
    "Renders the raster graphics and the text in downloaded bitmap soft fonts of a\n"
    "PCL stream (FILE, or standard input) as PBM pictures on standard output, one a\n"
    "page, as a printer would print them.\n"
    "\n"
    "  -resolution N              dots per inch, 1 to 7200 (default 300)\n"
    "  -page SIZE                 whole sheets of letter, legal, a4, executive, com10,\n"
    "                             monarch, dl or c5 (default: the dots' bounding box)\n"
    "  -orientation ORIENTATION   portrait, landscape, reverse-portrait or\n"
    "                             reverse-landscape when the stream begins\n"
    "  -quiet                     no notices of what is not drawn; errors still are\n"
    "  -version                   the version, on standard error\n"
    "  -help                      this text\n";

struct InfoCase {
    const char *name;
    std::vector<std::string> args;
    std::string out;
    std::string err;
};

void PrintTo(const InfoCase &c, std::ostream *os) { *os << c.name; }

class PcltopbmInformation : public testing::TestWithParam<InfoCase> {};

TEST_P(PcltopbmInformation, AnswersAndExits0) {
    const InfoCase &c = GetParam();
    TempDir dir;
    const ProgramResult r = RunPcltopbm(dir, c.args, &kRaster);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Pcltopbm, PcltopbmInformation,
    testing::Values(InfoCase{"Help", {"-help"}, kHelp, ""}, InfoCase{"HelpTwoDashes", {"--help"}, kHelp, ""},
                    InfoCase{"HelpAbbreviated", {"-h"}, kHelp, ""},
                    InfoCase{"HelpAmongOthers", {"-res", "150", "-help", "absent.pcl", "-x"}, kHelp, ""},
                    InfoCase{"Version", {"-version"}, "", "pcltopbm: version 1.62\n"},
                    InfoCase{"VersionTwoDashes", {"in.pcl", "--version"}, "", "pcltopbm: version 1.62\n"}),
    [](const testing::TestParamInfo<InfoCase> &info) { return std::string(info.param.name); });

// A soft font file sent by download as font 85 (permanent, so a reset
// keeps it), then a job that selects it and prints two lines. At 300 dpi the
// first line's baseline is dot row 187 (187.5 rounding down), the second's
// 50 rows lower; each character stands at its offsets from the cursor, which
// moves on by its delta X.
TEST(Pcltopbm, DrawsTextInADownloadedSoftFont) {
    const SoftGlyph a{'A', 0, 3, 16, {"##.", "#.#", "#.."}};
    const SoftGlyph g{'g', 1, 2, 12, {"##", "#.", "##", ".#"}};
    SoftFontLayout layout;
    layout.glyphs = {a, g};
    layout.glyphs[1].bitmapClass = 2;
    TempDir dir;
    WriteFileBytes(dir / "FONT.SFP", SoftFontFile(layout));
    PortFile port("lpt1");
    ASSERT_EQ(RunDownload(dir, {"FONT.SFP", "/I85"}).exitStatus, 0);
    const std::string job = port.Received() + Esc("ESCEESC(85X") + "gA\r\nAg\f";
    const ProgramResult r = RunPcltopbm(dir, {"-page", "letter"}, &job);
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<BitMatrix> pages = ReadPbmStream(r.out);
    ASSERT_EQ(pages.size(), 1u);
    BitMatrix expected(2550, 3300);
    const auto put = [&expected](const SoftGlyph &glyph, int x, int baseline) {
        for (size_t row = 0; row < glyph.rows.size(); ++row)
            for (size_t col = 0; col < glyph.rows[row].size(); ++col)
                if (glyph.rows[row][col] == '#')
                    expected.set(x + glyph.leftOffset + static_cast<int>(col),
                                 baseline - glyph.topOffset + static_cast<int>(row));
    };
    put(g, 75, 187);
    put(a, 78, 187);
    put(a, 75, 237);
    put(g, 79, 237);
    EXPECT_EQ(pages[0], expected);
}

// Text in a font of a format not drawn moves the cursor by the column width.
TEST(Pcltopbm, SaysWhichTextIsNotDrawn) {
    SoftFontLayout scalable;
    scalable.format = 15;
    const std::string head = Esc("ESC*c7D") + SoftFontFile(scalable) + Esc("ESC(7X");
    const std::string job = head + "Hi" + Esc("ESC*t300RESC*r1AESC*b1W\x80" "ESC*rB");
    TempDir dir;
    const ProgramResult r = RunPcltopbm(dir, {}, &job);
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.err, "pcltopbm: byte offset 5: soft font 7 is not a bitmap font; text in it is not drawn\n"
                     "pcltopbm: byte offset " + std::to_string(head.size()) + ": text is not drawn\n");
    const ProgramResult quiet = RunPcltopbm(dir, {"-quiet"}, &job);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.out, r.out);
}

TEST(Pcltopbm, QuietLeavesOutTheNoticesButNotTheErrors) {
    TempDir dir;
    const std::string stream = "Hi" + Esc("ESC&f3XESC*b7M") + kRaster + Esc("ESC*b0M") + kRaster;
    const ProgramResult loud = RunPcltopbm(dir, {}, &stream);
    EXPECT_EQ(loud.err, "pcltopbm: byte offset 0: text is not drawn\n"
                        "pcltopbm: byte offset 2: macro 0 is not defined; it is not run\n"
                        "pcltopbm: byte offset 23: compression mode 7 is not supported; its rows are skipped\n");
    const ProgramResult quiet = RunPcltopbm(dir, {"-quiet"}, &stream);
    EXPECT_EQ(quiet.exitStatus, 0);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.out, loud.out);
    ASSERT_EQ(ReadPbmStream(quiet.out).size(), 1u);

    const std::string cut = stream + Esc("ESC*b9W") + "ab";
    const ProgramResult failed = RunPcltopbm(dir, {"-q"}, &cut);
    EXPECT_EQ(failed.exitStatus, 1);
    EXPECT_EQ(failed.err, "pcltopbm: byte offset 71: ESC*b9W announces 9 data bytes, but only 2 follow\n");
    const std::string blank = Esc("ESCE");
    EXPECT_EQ(RunPcltopbm(dir, {"-quiet"}, &blank).err, "pcltopbm: the input draws nothing\n");
}

// -orientation sets the orientation a job would have set before the
// stream. kRaster in presentation mode 0 follows the logical page: the
// sheet shows it turned a quarter counter-clockwise per step.
struct TurnCase {
    const char *name;
    std::string orientation;
    int quarters;
};

void PrintTo(const TurnCase &c, std::ostream *os) { *os << c.name; }

class PcltopbmOrientation : public testing::TestWithParam<TurnCase> {};

TEST_P(PcltopbmOrientation, TurnsTheLogicalPageOnTheSheet) {
    const TurnCase &c = GetParam();
    TempDir dir;
    const std::string stream = Esc("ESC*r0F") + kRaster;
    const ProgramResult r = RunPcltopbm(dir, {"-orientation", c.orientation}, &stream);
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    BitMatrix expected = kRasterAt300;
    for (int i = 0; i < c.quarters; ++i) expected = RotateCounterClockwise(expected);
    const std::vector<BitMatrix> images = ReadPbmStream(r.out);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].ToText(), expected.ToText());
    // The stream's own ESC&l0O still counts.
    const std::string portrait = Esc("ESC&l0O") + stream;
    const std::vector<BitMatrix> portraitImages =
        ReadPbmStream(RunPcltopbm(dir, {"-orientation", c.orientation}, &portrait).out);
    ASSERT_EQ(portraitImages.size(), 1u);
    EXPECT_EQ(portraitImages[0], kRasterAt300);
}

INSTANTIATE_TEST_SUITE_P(Pcltopbm, PcltopbmOrientation,
                         testing::Values(TurnCase{"Portrait", "portrait", 0}, TurnCase{"Landscape", "landscape", 1},
                                         TurnCase{"ReversePortrait", "reverse-portrait", 2},
                                         TurnCase{"ReverseLandscape", "reverse-landscape", 3}),
                         [](const testing::TestParamInfo<TurnCase> &info) { return std::string(info.param.name); });

BitMatrix Enlarged(const BitMatrix &m, int times) {
    BitMatrix big(m.width * times, m.height * times);
    for (int y = 0; y < big.height; ++y)
        for (int x = 0; x < big.width; ++x) big.set(x, y, m.at(x / times, y / times));
    return big;
}

// The README's envelope example: the logo turned with bitloom /X2 /L, sent
// with download /M21 /L /C, previewed after the job's landscape Com-10 page
// setup and a cursor move.
//
// By hand, from HP's rules: a Com-10 sheet is 1237 x 2850 dots; its
// landscape logical page spans rows 60 to 2789, its x running up the sheet
// from row 2790 and its y rightward from column 0. ESC*p600x300Y puts the
// cursor at x = 600 and y = 300 below the half-inch top margin, 450. The
// 12-dot-wide logo is 16 dots wide once converted, so turned it is 16 rows
// of 150 dpi, 32 dots: download moves the cursor to x = 632 (row 2158).
// bitloom's ESC*r3F lays the rows along the sheet: rightward from column
// 450, down from row 2158 to 2189, that is leftward on the landscape page
// to x = 600. Turned back to read the envelope (a quarter clockwise) the
// logo stands upright with its top left corner at the cursor the job set,
// x = 600 (60 + 600 from the sheet's edge) and y = 450; the raster's own
// first corner is that point plus download's move.
// The README converts it compressed (/C): the preview is the same.
TEST(Pcltopbm, PreviewsTheEnvelopeExampleUprightOnTheLandscapePage) {
    for (const std::vector<std::string> &options : {std::vector<std::string>{"/X2", "/L"}, {"/X2", "/L", "/C"}}) {
        SCOPED_TRACE(options.size() == 3 ? "compressed" : "plain");
        TempDir dir;
        WriteFileBytes(dir / "LOGO.PCX", MakePcx(kLogo));
        std::vector<std::string> args = options;
        args.insert(args.end(), {"LOGO.PCX", "ENVLOGO.PCL"});
        ASSERT_EQ(RunBitloom(dir, args).exitStatus, 0);
        PortFile port("lpt1");
        ASSERT_EQ(RunDownload(dir, {"ENVLOGO.PCL", "/M21", "/L", "/C"}).exitStatus, 0);
        const std::string sent = port.Received();
        ASSERT_NE(sent.find(Esc("ESC&f21yXESC&fSESC*p+32X")), std::string::npos);
        const std::string job = Esc("ESC&l81AESC&l1OESC*p600x300Y") + sent;

        const ProgramResult r = RunPcltopbm(dir, {"-page", "com10"}, &job);
        ASSERT_EQ(r.exitStatus, 0) << r.err;
        const std::vector<BitMatrix> images = ReadPbmStream(r.out);
        ASSERT_EQ(images.size(), 1u);
        const BitMatrix &sheet = images[0];
        ASSERT_EQ(sheet.width, 1237);
        ASSERT_EQ(sheet.height, 2850);
        // On the sheet: the turned raster from column 450, row 2158.
        EXPECT_EQ(Cut(sheet, 450, 2158, 8, 32).ToText(),
                  Enlarged(RotateCounterClockwise(Crop(kLogo, 16, kLogo.height)), 2).ToText());
        // The envelope read in landscape.
        const BitMatrix view = RotateCounterClockwise(RotateCounterClockwise(RotateCounterClockwise(sheet)));
        EXPECT_EQ(Cut(view, 660, 450, 2 * kLogo.width, 2 * kLogo.height).ToText(), Enlarged(kLogo, 2).ToText());
        EXPECT_EQ(DotCount(view), 4 * DotCount(kLogo));
    }
}

// Several times the 256 KiB read buffer: a font header's data of 600000
// bytes (a bitmap font's header, then bytes full of escapes) is stepped over; a PackBits row of 300000 no-ops and a
// literal byte is read through; rows of 40 bytes cross the buffer's ends.
TEST(Pcltopbm, RendersFromAPipeExactlyAsFromAFile) {
    std::string stream;
    BitMatrix page(320, 2001);
    uint32_t state = 7;
    for (int n = 0; n < 3; ++n) {
        std::string header(64, '\0');
        header[1] = 64;
        stream += Esc("ESC)s600000W") + header;
        for (int i = 64; i < 600000; ++i) {
            state = state * 1103515245u + 12345u;
            stream += (state >> 16) % 5 == 0 ? '\x1b' : static_cast<char>(state >> 8);
        }
        stream += Esc("ESC*t300RESC*r1AESC*b2MESC*b300002W") + std::string(300000, '\x80') + std::string("\x00\xA5", 2);
        stream += Esc("ESC*b0M");
        for (int k = 1; k <= 2000; ++k) {
            std::string row(40, '\0');
            row[0] = '\x80';
            row[39] = '\x01';
            for (int j = 1; j < 39; ++j) row[j] = static_cast<char>((k * 31 + j * 7 + n) & 0xFF);
            stream += Esc("ESC*b40W") + row;
            if (n == 0)
                for (int x = 0; x < 320; ++x) page.set(x, k, (static_cast<unsigned char>(row[x / 8]) & (0x80 >> (x % 8))) != 0);
        }
        stream += Esc("ESC*rB") + "\f";
    }
    for (int x = 0; x < 8; ++x) page.set(x, 0, (0xA5 & (0x80 >> x)) != 0);

    TempDir dir;
    WriteFileBytes(dir / "big.pcl", stream);
    const ProgramResult file = RunPcltopbm(dir, {"big.pcl"});
    const ProgramResult pipe = RunPcltopbm(dir, {}, &stream);
    ASSERT_EQ(file.exitStatus, 0) << file.err;
    ASSERT_EQ(pipe.exitStatus, 0) << pipe.err;
    EXPECT_EQ(file.err, "");
    EXPECT_EQ(pipe.err, "");
    const std::vector<BitMatrix> fromFile = ReadPbmStream(file.out);
    const std::vector<BitMatrix> fromPipe = ReadPbmStream(pipe.out);
    ASSERT_EQ(fromFile.size(), 3u);
    EXPECT_EQ(fromFile[0], page);
    EXPECT_EQ(fromPipe, fromFile);
}

}  // namespace
