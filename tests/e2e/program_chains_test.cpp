// The programs chained as a user chains them, each page checked dot for dot
// against pages worked out in the test: a logo made by bitloom, stored by
// download and stamped on every page of an application's job by pclstamp;
// a font made by fonttosfp from a BDF font, downloaded and printed in.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/bdf_builder.h"
#include "tests/support/converter_run.h"
#include "tests/support/download_run.h"
#include "tests/support/pcltopbm_run.h"
#include "tests/support/raster_reader.h"
#include "tests/support/sfp_reader.h"

namespace {

// Where the dots of two pages differ, for a failure that can be read: the
// count and the first few, or "" when the pages are the same.
std::string Differences(const BitMatrix &got, const BitMatrix &want) {
    if (got.width != want.width || got.height != want.height)
        return "the page is " + std::to_string(got.width) + " x " + std::to_string(got.height) + " dots, not " +
               std::to_string(want.width) + " x " + std::to_string(want.height);
    std::string first;
    long count = 0;
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x)
            if (got.at(x, y) != want.at(x, y)) {
                if (++count <= 8)
                    first += " (" + std::to_string(x) + ", " + std::to_string(y) + ")" + (got.at(x, y) ? "+" : "-");
            }
    return count == 0 ? "" : std::to_string(count) + " dots differ (+ extra, - missing):" + first;
}

// The picture's dots added to the page with its top left corner at (left, top).
void Put(BitMatrix *page, const BitMatrix &picture, int left, int top) {
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (picture.at(x, y)) page->set(left + x, top + y);
}

int DotCount(const BitMatrix &m) {
    int n = 0;
    for (bool d : m.dots) n += d ? 1 : 0;
    return n;
}

// A letter sheet at 300 dpi, and on it the first cursor position of a
// portrait page, from HP's PCL 5 Technical Reference (Part I): x = 0 is
// the logical page's left edge, 1/4 inch in from the sheet's (chapter 2,
// the logical page); y is 3/4 of the line height (VMI, 1/6 inch by
// default) below the top margin of 1/2 inch (the Top Margin command,
// p. 5-16), 187.5 dots. HP keeps positions in 1/7200 inch and rounds them
// to dots only when it prints (p. 2-5, printer internal units) without
// saying where half a dot goes: pcltopbm prints it on the dot above, row
// 187, as its own raster tests fix.
constexpr int kSheetWidth = 2550;
constexpr int kSheetHeight = 3300;
constexpr int kLeftEdge = 75;
constexpr int kTopMargin = 150;
constexpr int kFirstRow = 187;

// --- The overlay road -------------------------------------------------------

// A small raster of 300 dpi rows, each given by its bytes, as a job's page
// holds one: the bytes of its second row are those of a reset, ESC E.
struct JobRaster {
    int x;  // PCL units from the logical page's left edge
    int y;  // PCL units from the top margin
    std::vector<std::string> rows;
};

const JobRaster kFirstPageRaster{600, 900, {std::string("\xF0\x0F", 2), "\x1b" "E", std::string("\xFF\x81\x01", 3)}};
const JobRaster kSecondPageRaster{1500, 2400, {std::string("\x80\x00\x01", 3), std::string("\x3C", 1)}};

std::string RasterCommands(const JobRaster &r) {
    std::string pcl = Esc("ESC*p" + std::to_string(r.x) + "x" + std::to_string(r.y) + "YESC*t300RESC*r1A");
    for (const std::string &row : r.rows) pcl += Esc("ESC*b" + std::to_string(row.size()) + "W") + row;
    return pcl + Esc("ESC*rB");
}

// The raster's dots on a letter sheet, worked out from its bytes.
BitMatrix JobPage(const JobRaster &r) {
    BitMatrix page(kSheetWidth, kSheetHeight);
    for (size_t row = 0; row < r.rows.size(); ++row)
        for (size_t i = 0; i < r.rows[row].size(); ++i)
            for (int bit = 0; bit < 8; ++bit)
                if ((static_cast<unsigned char>(r.rows[row][i]) & (0x80 >> bit)) != 0)
                    page.set(kLeftEdge + r.x + static_cast<int>(i) * 8 + bit, kTopMargin + r.y + static_cast<int>(row));
    return page;
}

// A job as an application's driver prints it: the Universal Exit Language,
// a PJL header that enters PCL, a reset, two pages that each end in a form
// feed, a reset and the Universal Exit Language.
std::string TwoPageJob() {
    return Esc("ESC%-12345X@PJL JOB\r\n@PJL ENTER LANGUAGE = PCL\r\nESCE") + RasterCommands(kFirstPageRaster) + "\f" +
           RasterCommands(kSecondPageRaster) + "\f" + Esc("ESCEESC%-12345X");
}

ProgramResult RunPclstamp(const TempDir &dir, const std::vector<std::string> &args, const std::string &input) {
    RunOptions options;
    options.workDir = dir.path();
    options.input = input;
    return RunProgram(PCLSTAMP_PROGRAM, args, options);
}

// examples/logo.pcx made a compressed macro by bitloom /C. The overlay is
// run in the default settings at the first cursor position, so the logo it
// draws is bitloom's raster at (kLeftEdge, kFirstRow). Its dots come from
// the tests' own reader of raster files, which shares no code with
// pcltopbm's renderer, its macro store, download or pclstamp; the plain
// file previewed alone (no macro: a raster at the first cursor position)
// must show the same page.
class OverlayRoad : public testing::Test {
protected:
    void SetUp() override {
        WriteFileBytes(dir / "LOGO.PCX", ReadFileBytes(std::string(TEST_SOURCE_DIR) + "/examples/logo.pcx"));
        const ProgramResult made = RunBitloom(dir, {"/C", "LOGO.PCX", "LOGO.PCL"});
        ASSERT_EQ(made.exitStatus, 0) << made.out << made.err;
        RasterFile raster = ReadRaster(ReadFileBytes(dir / "LOGO.PCL"));
        ASSERT_TRUE(raster.wellFormed);
        ASSERT_EQ(raster.resolution, 300);
        const BitMatrix logo = RenderRaster(raster);
        ASSERT_GT(DotCount(logo), 1000);
        logoPage = BitMatrix(kSheetWidth, kSheetHeight);
        Put(&logoPage, logo, kLeftEdge, kFirstRow);

        const ProgramResult alone = RunPcltopbm(dir, {"-page", "letter", "LOGO.PCL"});
        ASSERT_EQ(alone.exitStatus, 0) << alone.err;
        EXPECT_EQ(alone.err, "");
        const std::vector<BitMatrix> pages = ReadPbmStream(alone.out);
        ASSERT_EQ(pages.size(), 1u);
        ASSERT_EQ(Differences(pages[0], logoPage), "");
    }

    // Each page of the rendering: the job's own dots, with the logo when
    // withLogo.
    void ExpectJobPages(const ProgramResult &rendered, bool withLogo) {
        ASSERT_EQ(rendered.exitStatus, 0) << rendered.err;
        const std::vector<BitMatrix> pages = ReadPbmStream(rendered.out);
        ASSERT_EQ(pages.size(), 2u);
        const JobRaster *own[] = {&kFirstPageRaster, &kSecondPageRaster};
        for (size_t i = 0; i < 2; ++i) {
            SCOPED_TRACE("page " + std::to_string(i + 1));
            BitMatrix expected = JobPage(*own[i]);
            if (withLogo) Put(&expected, logoPage, 0, 0);
            EXPECT_EQ(Differences(pages[i], expected), "");
        }
    }

    TempDir dir;
    BitMatrix logoPage;
};

// download /M20 /O stores the logo and enables it as the overlay, but the
// job's resets disable it: only pclstamp's enables after them bring it to
// both pages.
TEST_F(OverlayRoad, ADownloadedOverlayIsOnEveryPageOfAStampedJobAndOnNoneOfTheJobAlone) {
    PortFile port("lpt1");
    const ProgramResult sent = RunDownload(dir, {"LOGO.PCL", "/M20", "/O"});
    ASSERT_EQ(sent.exitStatus, 0) << sent.out << sent.err;
    const std::string job = TwoPageJob();
    WriteFileBytes(dir / "job.pcl", job);

    for (const bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "the job as a file" : "the job on standard input");
        const ProgramResult stamped =
            RunPclstamp(dir, fromFile ? std::vector<std::string>{"-macro", "20", "job.pcl"}
                                      : std::vector<std::string>{"-macro", "20"},
                        fromFile ? "" : job);
        ASSERT_EQ(stamped.exitStatus, 0) << stamped.err;
        EXPECT_EQ(stamped.err, "");
        const std::string stream = port.Received() + stamped.out;
        const ProgramResult rendered = RunPcltopbm(dir, {"-page", "letter"}, &stream);
        EXPECT_EQ(rendered.err, "");
        ExpectJobPages(rendered, true);
    }

    const std::string unstamped = port.Received() + job;
    const ProgramResult rendered = RunPcltopbm(dir, {"-page", "letter"}, &unstamped);
    EXPECT_EQ(rendered.err, "pcltopbm: byte offset 0: macro 20 is stored but never run\n");
    ExpectJobPages(rendered, false);
}

// With -define the stamped job carries the macro itself: no download.
TEST_F(OverlayRoad, AMacroDefinedByPclstampIsOnEveryPageOfTheJob) {
    const ProgramResult stamped = RunPclstamp(dir, {"-macro", "20", "-define", "LOGO.PCL"}, TwoPageJob());
    ASSERT_EQ(stamped.exitStatus, 0) << stamped.err;
    EXPECT_EQ(stamped.err, "");
    const ProgramResult rendered = RunPcltopbm(dir, {"-page", "letter"}, &stamped.out);
    EXPECT_EQ(rendered.err, "");
    ExpectJobPages(rendered, true);
}

// --- The font road ----------------------------------------------------------

BdfGlyph Glyph(unsigned unicode, const std::vector<std::string> &rows, int xOffset, int yOffset, int advance) {
    return BdfGlyph{unicode, BitMatrix::FromText(rows), xOffset, yOffset, advance};
}

// The glyphs of the fonts printed in: blank edges, a descender, a kern to
// the left and a space. A fixed font gives every one the pitch as advance.
BdfFont TextFont(char spacing, int resolution, int pitch) {
    BdfFont font;
    font.spacing = spacing;
    font.resolution = resolution;
    font.pixelSize = resolution / 6;  // 12 points
    font.ascent = font.pixelSize * 4 / 5;
    font.descent = font.pixelSize / 5;
    const auto advance = [pitch](int own) { return pitch > 0 ? pitch : own; };
    font.glyphs = {
        Glyph(' ', {"..."}, 0, 0, advance(12)),
        Glyph('A', {"......", "..##..", ".#..#.", ".####.", ".#..#.", ".#..#."}, 1, 0, advance(8)),
        Glyph('g', {"###", "#.#", "###", "..#", "##."}, 0, -2, advance(5)),
        Glyph('j', {"..#", "...", "..#", "..#", "#.#", ".#."}, -1, -2, advance(4)),
        Glyph('W', {"#...#...#", "#...#...#", ".#.#.#.#.", "..#...#.."}, 2, 0, advance(13)),
    };
    return font;
}

struct FontCase {
    const char *name;
    BdfFont font;
    int resolution;  // of the font and of the picture
};

void PrintTo(const FontCase &c, std::ostream *os) { *os << c.name; }

class FontRoad : public testing::TestWithParam<FontCase> {};

const std::string kFirstLine = "WAg jA";
const std::string kSecondLine = "gjW A";

// The page worked out from the BDF font's own dots and HP's rules, with
// nothing of fonttosfp's file or of pcltopbm. At resolution r a letter
// sheet is 8.5 x 11 inches, its portrait logical page begins 1/4 inch in,
// and the first line's baseline is the first cursor position (see
// kFirstRow): r/2 + 3r/24 dots, exactly 375 at 600 dpi. A character's top
// left dot stands its left offset right of the cursor and its top offset
// above the baseline (Part I, the character descriptor, pp. 11-56 and
// 11-57); in the BDF font a bitmap's lower edge is its y offset above the
// baseline. The cursor then moves on by the character's delta X, its
// advance, in a proportional font, and in a fixed one by the HMI that the
// font's pitch sets on selection, which here is every character's advance
// (delta X is used only in proportional fonts, p. 11-57). CR goes back to
// the left edge, LF one VMI down.
BitMatrix ExpectedTextPage(const BdfFont &font, int resolution) {
    std::map<unsigned, const BdfGlyph *> glyphs;
    for (const BdfGlyph &g : font.glyphs) glyphs[g.unicode] = &g;
    BitMatrix page(resolution * 17 / 2, resolution * 11);
    const int left = resolution / 4;
    const int firstBaseline = resolution / 2 + resolution * 3 / 4 / 6;
    const int vmi = resolution / 6;
    int baseline = firstBaseline;
    for (const std::string &line : {kFirstLine, kSecondLine}) {
        int x = left;
        for (const char code : line) {
            const BdfGlyph &g = *glyphs.at(static_cast<unsigned char>(code));
            for (int r = 0; r < g.dots.height; ++r)
                for (int c = 0; c < g.dots.width; ++c)
                    if (g.dots.at(c, r)) page.set(x + g.xOffset + c, baseline - g.yOffset - g.dots.height + r);
            x += g.advance;
        }
        baseline += vmi;
    }
    return page;
}

// fonttosfp of the BDF font, download FONT.SFP /I85 into the port, then a
// job in the font: what the port received and the job, previewed.
TEST_P(FontRoad, PutsEveryDotOfTheTextWhereHpsRulesPlaceIt) {
    const FontCase &c = GetParam();
    TempDir dir;
    WriteFileBytes(dir / "font.bdf", BdfText(c.font));
    const ProgramResult made =
        RunProgram(FONTTOSFP_PROGRAM, {"-quiet", "-resolution", std::to_string(c.resolution), "font.bdf"},
                   RunOptions{dir.path()});
    ASSERT_EQ(made.exitStatus, 0) << made.err;
    EXPECT_EQ(made.err, "");
    // The case is the kind of font it is named for.
    EXPECT_EQ(ReadSfp(made.out).header.spacing, c.font.spacing == 'P' ? 1 : 0);
    WriteFileBytes(dir / "FONT.SFP", made.out);
    PortFile port("lpt1");
    const ProgramResult sent = RunDownload(dir, {"FONT.SFP", "/I85"});
    ASSERT_EQ(sent.exitStatus, 0) << sent.out << sent.err;
    const std::string stream = port.Received() + Esc("ESCEESC(85X") + kFirstLine + "\r\n" + kSecondLine + "\f";

    const ProgramResult r =
        RunPcltopbm(dir, {"-page", "letter", "-resolution", std::to_string(c.resolution)}, &stream);
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<BitMatrix> pages = ReadPbmStream(r.out);
    ASSERT_EQ(pages.size(), 1u);
    const BitMatrix expected = ExpectedTextPage(c.font, c.resolution);
    EXPECT_EQ(DotCount(expected), 94);  // no two characters' dots fall on one another
    EXPECT_EQ(Differences(pages[0], expected), "");
}

INSTANTIATE_TEST_SUITE_P(Chains, FontRoad,
                         testing::Values(FontCase{"Proportional300", TextFont('P', 300, 0), 300},
                                         FontCase{"Fixed300", TextFont('C', 300, 12), 300},
                                         FontCase{"Proportional600", TextFont('P', 600, 0), 600},
                                         FontCase{"Fixed600", TextFont('M', 600, 14), 600}),
                         [](const testing::TestParamInfo<FontCase> &info) { return std::string(info.param.name); });

}  // namespace
