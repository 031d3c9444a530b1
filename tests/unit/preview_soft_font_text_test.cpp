// Text in downloaded bitmap soft fonts, drawn on whole letter pages: where
// each character's dots land by the printer's rules for the cursor, the
// font's metrics, the text control codes and the font commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/bit_matrix.h"
#include "tests/support/files.h"
#include "tests/support/pcl_render.h"
#include "tests/support/soft_font_builder.h"

namespace {

// Lopsided shapes, so that a flip or a turn shows. 'g' reaches 2 dots
// below the baseline and stands 1 dot right of the reference point.
const SoftGlyph kA{'A', 0, 3, 16, {"##.", "#.#", "#.."}};
const SoftGlyph kG{'g', 1, 2, 12, {"##", "#.", "##", ".#"}};
const SoftGlyph kOtherA{'A', 0, 3, 16, {"###", "..#", "..#"}};

SoftFontLayout Proportional() {
    SoftFontLayout layout;
    layout.glyphs = {kA, kG};
    return layout;  // pitch 20 quarter dots: a space is 5 dots
}

SoftFontLayout Fixed() {
    SoftFontLayout layout;
    layout.proportional = false;
    layout.pitch = 40;  // 10 dots
    layout.glyphs = {kA, kG};
    return layout;
}

SoftFontLayout WithGlyphs(SoftFontLayout layout, const std::vector<SoftGlyph> &glyphs) {
    layout.glyphs = glyphs;
    return layout;
}

// The glyph's dots with the reference point at column x on the baseline
// row: its top row is topOffset rows above that row.
Dots Glyph(const SoftGlyph &g, long x, long baseline) {
    return Picture(x + g.leftOffset, baseline - g.topOffset, g.rows);
}

// Adds a turned glyph's dots with its top left corner at (left, top).
void Insert(Dots *dots, const BitMatrix &m, long left, long top) {
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            if (m.at(x, y)) dots->insert({left + x, top + y});
}

Dots Union(std::initializer_list<Dots> parts) {
    Dots all;
    for (const Dots &d : parts) all.insert(d.begin(), d.end());
    return all;
}

// The first cursor position, at 300 dpi: the logical page's left edge
// (column 75) and 187.5 dots down, so a character's rows stand on row 187
// as on its baseline (a half dot rounds down).
constexpr long kLeft = 75;
constexpr long kBase = 187;

struct TextCase {
    const char *name;
    std::string stream;
    int resolution;
    Dots expected;
};

void PrintTo(const TextCase &c, std::ostream *os) { *os << c.name; }

class SoftFontText : public testing::TestWithParam<TextCase> {};

TEST_P(SoftFontText, DrawsTheCharactersWhereAPrinterWould) {
    const TextCase &c = GetParam();
    const Rendered r = Render(c.stream, c.resolution);
    ASSERT_EQ(r.status, kRenderDone) << r.messages;
    EXPECT_EQ(r.messages, "");
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_EQ(r.pages[0], c.expected);
}

// Headers and characters whose data the reads cut anywhere, and read
// through in pieces.
TEST_P(SoftFontText, DrawsTheSameThroughASmallBuffer) {
    const TextCase &c = GetParam();
    const Rendered r = Render(c.stream, c.resolution, Reading{16, 5});
    ASSERT_EQ(r.status, kRenderDone) << r.messages;
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_EQ(r.pages[0], c.expected);
}

SoftFontLayout Typed(int fontType, const std::vector<SoftGlyph> &glyphs) {
    SoftFontLayout layout = WithGlyphs(Proportional(), glyphs);
    layout.fontType = fontType;
    return layout;
}

SoftFontLayout Class2(SoftFontLayout layout, long blockData) {
    for (SoftGlyph &g : layout.glyphs) g.bitmapClass = 2;
    layout.blockData = blockData;
    return layout;
}

SoftFontLayout At600(SoftFontLayout layout) {
    layout.format = 20;
    layout.resolution = 600;
    return layout;
}

// A wide character with runs past 255 dots and a row repeated.
const SoftGlyph kWide{'W', 0, 2, 1200, {std::string(300, '#') + "." + std::string(2, '#'), std::string(303, '#'),
                                        std::string(303, '#'), "." + std::string(299, '.') + "###"}};

INSTANTIATE_TEST_SUITE_P(
    Text, SoftFontText,
    testing::Values(
        // Proportional: each character moves the cursor by its delta X (4 dots for A).
        TextCase{"ProportionalAdvance", DownloadAndSelect(1, Proportional()) + "Ag", 300,
                 Union({Glyph(kA, kLeft, kBase), Glyph(kG, kLeft + 4, kBase)})},
        // Fixed: by the HMI, which selecting the font sets from its pitch (10 dots).
        TextCase{"FixedAdvanceByPitch", DownloadAndSelect(1, Fixed()) + "Ag", 300,
                 Union({Glyph(kA, kLeft, kBase), Glyph(kG, kLeft + 10, kBase)})},
        TextCase{"SelectingTheFontReplacesTheHmi", Esc("ESC&k3H") + DownloadAndSelect(1, Fixed()) + "AA", 300,
                 Union({Glyph(kA, kLeft, kBase), Glyph(kA, kLeft + 10, kBase)})},
        // 3/120 inch is 7.5 dots: the second character lands on column 7.
        TextCase{"HmiCommandSetsFixedAdvance", DownloadAndSelect(1, Fixed()) + Esc("ESC&k3H") + "AAA", 300,
                 Union({Glyph(kA, kLeft, kBase), Glyph(kA, kLeft + 7, kBase), Glyph(kA, kLeft + 15, kBase)})},
        TextCase{"SpaceMovesByThePitch", DownloadAndSelect(1, Proportional()) + "A A", 300,
                 Union({Glyph(kA, kLeft, kBase), Glyph(kA, kLeft + 9, kBase)})},
        TextCase{"SpaceOfTheFontMovesByItsDeltaX",
                 DownloadAndSelect(1, WithGlyphs(Proportional(), {kA, SoftGlyph{' ', 0, 1, 40, {"."}}})) + "A A",
                 300, Union({Glyph(kA, kLeft, kBase), Glyph(kA, kLeft + 14, kBase)})},
        TextCase{"MissingCharacterMovesAsASpace", DownloadAndSelect(1, Proportional()) + "AZA", 300,
                 Union({Glyph(kA, kLeft, kBase), Glyph(kA, kLeft + 9, kBase)})},
        // The next line 1/6 inch (50 dots) down, or by VMI (12/48 inch) or lines per inch (8: 37.5 dots).
        TextCase{"LineFeedKeepsTheColumn", DownloadAndSelect(1, Proportional()) + "A\nA", 300,
                 Union({Glyph(kA, kLeft, kBase), Glyph(kA, kLeft + 4, kBase + 50)})},
        TextCase{"Vmi", DownloadAndSelect(1, Proportional()) + Esc("ESC&l12C") + "A\r\nA", 300,
                 Union({Glyph(kA, kLeft, kBase), Glyph(kA, kLeft, kBase + 75)})},
        TextCase{"LinesPerInch", DownloadAndSelect(1, Proportional()) + Esc("ESC&l8D") + "A\r\nA", 300,
                 Union({Glyph(kA, kLeft, kBase), Glyph(kA, kLeft, kBase + 38)})},
        TextCase{"CarriageReturnOverstrikes", DownloadAndSelect(1, Proportional()) + "Ag\rA", 300,
                 Union({Glyph(kA, kLeft, kBase), Glyph(kG, kLeft + 4, kBase)})},
        // Back by the width of the last character (g: 3 dots), or by the HMI in a fixed font.
        TextCase{"BackspaceProportional", DownloadAndSelect(1, Proportional()) + "Ag\bA", 300,
                 Union({Glyph(kA, kLeft, kBase), Glyph(kG, kLeft + 4, kBase), Glyph(kA, kLeft + 4, kBase)})},
        TextCase{"BackspaceFixed", DownloadAndSelect(1, Fixed()) + "AA\bg", 300,
                 Union({Glyph(kA, kLeft, kBase), Glyph(kA, kLeft + 10, kBase), Glyph(kG, kLeft + 10, kBase)})},
        // Tab stops every 8 columns of the HMI (5 dots).
        TextCase{"HorizontalTab", DownloadAndSelect(1, Proportional()) + "A\tA", 300,
                 Union({Glyph(kA, kLeft, kBase), Glyph(kA, kLeft + 40, kBase)})},
        TextCase{"LineTerminationLfIsCrLf", DownloadAndSelect(1, Proportional()) + Esc("ESC&k2G") + "A\nA", 300,
                 Union({Glyph(kA, kLeft, kBase), Glyph(kA, kLeft, kBase + 50)})},
        TextCase{"LineTerminationCrIsCrLf", DownloadAndSelect(1, Proportional()) + Esc("ESC&k1G") + "A\rA", 300,
                 Union({Glyph(kA, kLeft, kBase), Glyph(kA, kLeft, kBase + 50)})},
        // The logical page is 2400 dots wide: A fits at 2396, the next wraps.
        TextCase{"WrapStartsTheNextLine", DownloadAndSelect(1, Proportional()) + Esc("ESC&s0CESC*p2396X") + "AA",
                 300, Union({Glyph(kA, kLeft + 2396, kBase), Glyph(kA, kLeft, kBase + 50)})},
        TextCase{"WithoutWrapTheEdgeClips", DownloadAndSelect(1, Proportional()) + Esc("ESC*p2398X") + "AA", 300,
                 Picture(kLeft + 2398, kBase - 3, {"##", "#.", "#."})},
        // 1.5 dots below the page's top edge: only the last row is on the page.
        TextCase{"TopEdgeClips", DownloadAndSelect(1, Proportional()) + Esc("ESC*p-186Y") + "A", 300,
                 Picture(kLeft, 0, {"#"})},
        TextCase{"PrimaryAndSecondary",
                 DownloadAndSelect(1, Proportional()) + Esc("ESC*c2D") + SoftFontFile(WithGlyphs(Proportional(), {kOtherA})) +
                     Esc("ESC)2X") + "A\x0e" + "A\x0f" + "A",
                 300, Union({Glyph(kA, kLeft, kBase), Glyph(kOtherA, kLeft + 4, kBase), Glyph(kA, kLeft + 8, kBase)})},
        // Selecting an ID that holds no font keeps the font.
        TextCase{"UnknownIdKeepsTheFont", DownloadAndSelect(1, Proportional()) + Esc("ESC(7X") + "A", 300,
                 Glyph(kA, kLeft, kBase)},
        TextCase{"Class2WithContinuationBlocks", DownloadAndSelect(1, Class2(Proportional(), 1)) + "Ag", 300,
                 Union({Glyph(kA, kLeft, kBase), Glyph(kG, kLeft + 4, kBase)})},
        TextCase{"Class1WithContinuationBlocks", DownloadAndSelect(1, [] {
                     SoftFontLayout s = Proportional();
                     s.blockData = 2;
                     return s;
                 }()) + "Ag",
                 300, Union({Glyph(kA, kLeft, kBase), Glyph(kG, kLeft + 4, kBase)})},
        TextCase{"Class2LongRunsAndRepeats", DownloadAndSelect(1, Class2(WithGlyphs(Proportional(), {kWide}), 32751)) + "W",
                 300, Glyph(kWide, kLeft, kBase)},
        // Characters and cursor at the device's resolution.
        TextCase{"Font600At600", DownloadAndSelect(1, At600(Proportional())) + "Ag", 600,
                 Union({Glyph(kA, 2 * kLeft, 375), Glyph(kG, 2 * kLeft + 4, 375)})},
        TextCase{"Font300At600", DownloadAndSelect(1, Proportional()) + "A", 600,
                 Picture(2 * kLeft, 375 - 6, {"####..", "####..", "##..##", "##..##", "##....", "##...."})},
        // A dot of a 600 dpi font sets the 300 dpi dot it falls in.
        TextCase{"Font600At300", DownloadAndSelect(1, At600(Proportional())) + "A", 300,
                 Picture(kLeft, kBase - 1, {"##", "#."})},
        // Transparent print data prints a code that is otherwise a carriage return.
        TextCase{"TransparentPrint",
                 DownloadAndSelect(1, WithGlyphs(Proportional(), {kA, SoftGlyph{'\r', 0, 3, 16, kG.rows}})) +
                     "A" + Esc("ESC&p1X") + "\rA",
                 300, Union({Glyph(kA, kLeft, kBase), Picture(kLeft + 4, kBase - 3, kG.rows), Glyph(kA, kLeft + 8, kBase)})},
        // Which codes print follows the font type; the others do nothing.
        TextCase{"FontType2PrintsLowCodes",
                 DownloadAndSelect(1, Typed(2, {kA, SoftGlyph{1, 0, 3, 16, kG.rows}})) + "A\x01" "A", 300,
                 Union({Glyph(kA, kLeft, kBase), Picture(kLeft + 4, kBase - 3, kG.rows), Glyph(kA, kLeft + 8, kBase)})},
        TextCase{"FontType1SkipsLowCodes",
                 DownloadAndSelect(1, Typed(1, {kA, SoftGlyph{1, 0, 3, 16, kG.rows}})) + "A\x01" "A", 300,
                 Union({Glyph(kA, kLeft, kBase), Glyph(kA, kLeft + 4, kBase)})},
        TextCase{"FontType1PrintsHighCodes",
                 DownloadAndSelect(1, Typed(1, {kA, SoftGlyph{0xC1, 0, 3, 16, kG.rows}})) + "A\xC1" "A", 300,
                 Union({Glyph(kA, kLeft, kBase), Picture(kLeft + 4, kBase - 3, kG.rows), Glyph(kA, kLeft + 8, kBase)})},
        TextCase{"FontType0SkipsHighCodes",
                 DownloadAndSelect(1, Typed(0, {kA, SoftGlyph{0xC1, 0, 3, 16, kG.rows}})) + "A\xC1" "A", 300,
                 Union({Glyph(kA, kLeft, kBase), Glyph(kA, kLeft + 4, kBase)})},
        // Fonts survive a page size or orientation change, and the cursor
        // starts the new page at its home.
        TextCase{"FontKeptAcrossAPageSizeChange", DownloadAndSelect(1, Proportional()) + Esc("ESC&l26A") + "A", 300,
                 Glyph(kA, 71, kBase)}));

// Landscape: the character turns with the page. The logical page's x runs
// up the sheet from its bottom row (3239), y runs right: home is 187.5
// dots right of the sheet's left edge, so the baseline is column 187.
TEST(SoftFontTextTurned, LandscapeTurnsTheCharacters) {
    const Rendered r = Render(Esc("ESC&l1O") + DownloadAndSelect(1, Proportional()) + "Ag");
    ASSERT_EQ(r.status, kRenderDone) << r.messages;
    ASSERT_EQ(r.pages.size(), 1u);
    Dots expected;
    const auto place = [&expected](const SoftGlyph &g, long x) {
        // Turned a quarter counter-clockwise, the glyph's left column is
        // its bottom row on the sheet.
        const BitMatrix turned = RotateCounterClockwise(BitMatrix::FromText(g.rows));
        Insert(&expected, turned, kBase - g.topOffset, 3239 - (x + g.leftOffset) - (turned.height - 1));
    };
    place(kA, 0);
    place(kG, 4);
    EXPECT_EQ(r.pages[0], expected);
}

// Reverse portrait: the page is upside down on the sheet. The logical page's
// x runs left from its right edge (column 2475), y up from the sheet's
// bottom (row 3300): home, 187.5 dots up, is at sheet row 3112.5, and a
// glyph, turned half round, hangs below it: a glyph dot (i, j) lands on
// column 2474 - x - i, row 3111 + top offset - j.
TEST(SoftFontTextTurned, ReversePortraitTurnsTheCharactersHalfRound) {
    const Rendered r = Render(Esc("ESC&l2O") + DownloadAndSelect(1, Proportional()) + "Ag");
    ASSERT_EQ(r.status, kRenderDone) << r.messages;
    ASSERT_EQ(r.pages.size(), 1u);
    Dots expected;
    const auto place = [&expected](const SoftGlyph &g, long x) {
        const BitMatrix turned = RotateCounterClockwise(RotateCounterClockwise(BitMatrix::FromText(g.rows)));
        Insert(&expected, turned, 2474 - (x + g.leftOffset) - (turned.width - 1),
               3111 + g.topOffset - (turned.height - 1));
    };
    place(kA, 0);
    place(kG, 4);
    EXPECT_EQ(r.pages[0], expected);
}

// Fonts a reset or font control deletes no longer draw: text moves by the
// HMI as in the printer's own fonts, with the notice.
struct DeletionCase {
    const char *name;
    std::string beforeText;  // after the download of font 1 and its selection
    bool drawn;
};

void PrintTo(const DeletionCase &c, std::ostream *os) { *os << c.name; }

class SoftFontDeletion : public testing::TestWithParam<DeletionCase> {};

TEST_P(SoftFontDeletion, DeletedFontsDoNotDraw) {
    const DeletionCase &c = GetParam();
    // The raster dot marks the page, so that a page without text still comes out.
    const std::string head = DownloadAndSelect(1, Proportional()) + c.beforeText + Esc("ESC(1X") + DotRaster();
    const Rendered r = Render(head + "gA");
    ASSERT_EQ(r.status, kRenderDone) << r.messages;
    ASSERT_FALSE(r.pages.empty());
    const Dots &page = r.pages.back();
    if (c.drawn) {
        EXPECT_EQ(r.messages, "");
        // The raster's row moved the cursor one row down.
        EXPECT_EQ(page,
                  Union({Picture(kLeft, kBase, {"#"}), Glyph(kG, kLeft, kBase + 1), Glyph(kA, kLeft + 3, kBase + 1)}));
    } else {
        EXPECT_EQ(r.messages, "pcltopbm: byte offset " + std::to_string(head.size()) + ": text is not drawn\n");
        EXPECT_EQ(page, Picture(kLeft, kBase, {"#"}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Text, SoftFontDeletion,
    testing::Values(DeletionCase{"Kept", "", true},
                    DeletionCase{"ResetDeletesTemporary", Esc("ESCE"), false},
                    DeletionCase{"ResetKeepsPermanent", Esc("ESC*c5FESCE"), true},
                    DeletionCase{"MadeTemporaryAgain", Esc("ESC*c5FESC*c4FESCE"), false},
                    DeletionCase{"DeleteThisFont", Esc("ESC*c2F"), false},
                    DeletionCase{"DeleteAnotherFont", Esc("ESC*c2DESC*c2F"), true},
                    DeletionCase{"DeleteAllTemporary", Esc("ESC*c1F"), false},
                    DeletionCase{"DeleteAllTemporaryKeepsPermanent", Esc("ESC*c5FESC*c1F"), true},
                    DeletionCase{"DeleteAll", Esc("ESC*c5FESC*c0F"), false},
                    // A copy of the current font lives on under its new ID.
                    DeletionCase{"CopyOfTheCurrentFont", Esc("ESC*c3DESC*c6FESC*c1DESC*c2FESC(3X"), true}));

TEST(SoftFontText, DeletedCharacterMovesAsASpace) {
    const Rendered r = Render(DownloadAndSelect(1, Proportional()) + Esc("ESC*c1DESC*c65EESC*c3F") + "Ag");
    ASSERT_EQ(r.status, kRenderDone) << r.messages;
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_EQ(r.pages[0], Glyph(kG, kLeft + 5, kBase));
}

TEST(SoftFontText, FontsNotDrawnSayWhy) {
    SoftFontLayout scalable = Proportional();
    scalable.format = 15;
    const std::string header = Esc("ESC*c4D") + SoftFontFile(scalable) + Esc("ESC(4X");
    const std::string stream = header + "A" + Esc("ESC(1X") + DotRaster();
    const Rendered r = Render(stream);
    ASSERT_EQ(r.status, kRenderDone) << r.messages;
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_EQ(r.messages, "pcltopbm: byte offset 5: soft font 4 is not a bitmap font; text in it is not drawn\n"
                          "pcltopbm: byte offset " + std::to_string(header.size()) + ": text is not drawn\n");
    // The text moved the cursor by the HMI (10 to the inch).
    EXPECT_EQ(r.pages[0], Picture(kLeft + 30, kBase, {"#"}));
}

TEST(SoftFontText, SelectionByCharacteristicsLeavesTheSoftFont) {
    const std::string head = DownloadAndSelect(1, Proportional()) + "A" + Esc("ESC(s0p12H");
    const Rendered r = Render(head + "A\x0e" + "A");
    ASSERT_EQ(r.status, kRenderDone) << r.messages;
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_EQ(r.messages, "pcltopbm: byte offset " + std::to_string(head.size()) + ": text is not drawn\n");
    EXPECT_EQ(r.pages[0], Glyph(kA, kLeft, kBase));
}

TEST(SoftFontText, BrokenFontDataIsIgnoredWithANotice) {
    // A character of class 3, then a header too short for its format.
    const std::string bad = Esc("ESC(s16W") + std::string("\x04\x00\x0e\x03\x00\x00\x00\x00\x00\x03\x00\x01\x00\x01\x00\x04", 16);
    const std::string head = DownloadAndSelect(1, Proportional());
    const Rendered r = Render(head + bad + Esc("ESC)s10W") + std::string(10, '\0') + "A");
    ASSERT_EQ(r.status, kRenderDone) << r.messages;
    EXPECT_EQ(r.messages, "pcltopbm: byte offset " + std::to_string(head.size()) +
                              ": a soft font header or character that is not valid is ignored\n");
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_EQ(r.pages[0], Glyph(kA, kLeft, kBase));
}

}  // namespace
