// fonttosfp as a program: soft fonts made of BDF fonts whose every dot is
// known, read back through the tests' own reader of HP's layout; the
// header of fixed and proportional fonts; the symbol sets; the failures;
// and a TrueType font from Debian's fonts-dejavu-core.
#include <gtest/gtest.h>

#include <cctype>
#include <unistd.h>

#include "tests/support/bdf_builder.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/sfp_reader.h"

namespace {

const std::string kUsage =
    "fonttosfp: usage: fonttosfp [-size POINTS] [-resolution 300|600] "
    "[-symbolset roman8|pc8|latin1|win-latin1] [-quiet] FONTFILE\n";
const char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

ProgramResult RunFonttosfp(const TempDir &dir, const std::vector<std::string> &args) {
    RunOptions options;
    options.workDir = dir.path();
    return RunProgram(FONTTOSFP_PROGRAM, args, options);
}

BdfGlyph Glyph(unsigned unicode, const std::vector<std::string> &rows, int xOffset, int yOffset, int advance) {
    return BdfGlyph{unicode, BitMatrix::FromText(rows), xOffset, yOffset, advance};
}

// A picture of one colour.
BitMatrix Solid(int width, int height) {
    BitMatrix m(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) m.set(x, y);
    return m;
}

BitMatrix Checkerboard(int width, int height) {
    BitMatrix m(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) m.set(x, y, (x + y) % 2 == 0);
    return m;
}

// A proportional font of 12 points at 300 dots per inch (50 dots an em)
// whose characters have blank edges, a descender, a kern to the left, runs
// of more than 255 dots and rows that repeat more than 255 times.
BdfFont ProportionalFont() {
    BdfFont font;
    font.glyphs.push_back(Glyph(' ', {"...", "..."}, 0, 0, 12));
    font.glyphs.push_back(
        Glyph('A', {"......", "..##..", ".#..#.", ".####.", ".#..#.", ".#..#."}, 1, 0, 8));
    std::vector<std::string> h(30, "#...#");
    h[15] = "#####";
    font.glyphs.push_back(Glyph('H', h, 1, 0, 7));
    BitMatrix underscore = Solid(300, 2);
    for (int x = 0; x < 10; ++x) underscore.set(x, 1, false);
    font.glyphs.push_back(BdfGlyph{'_', underscore, 0, 0, 300});
    font.glyphs.push_back(Glyph('j', {"..#", "...", "..#", "..#", "..#", "..#", "#.#", ".#."}, -1, -3, 4));
    font.glyphs.push_back(Glyph('x', {"#.#", ".#.", "#.#"}, 0, 0, 5));
    font.glyphs.push_back(BdfGlyph{'|', Solid(2, 300), 0, -20, 3});
    return font;
}

struct Expected {
    int code;
    int characterClass;
    int left;
    int top;
    int deltaX;
    BitMatrix dots;
};

SfpFont MakeAndRead(const TempDir &dir, const BdfFont &font, const std::vector<std::string> &options,
                    ProgramResult *result = nullptr) {
    WriteFileBytes(dir / "font.bdf", BdfText(font));
    std::vector<std::string> args = options;
    args.push_back("font.bdf");
    const ProgramResult r = RunFonttosfp(dir, args);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    if (result != nullptr) *result = r;
    SfpFont sfp = ReadSfp(r.out);
    EXPECT_EQ(sfp.error, "");
    EXPECT_EQ(sfp.headers, 1);
    return sfp;
}

TEST(FonttosfpCharacters, AreTheFontsDotsAtTheirOffsetsInTheSmallerClass) {
    TempDir dir;
    ProgramResult r;
    const SfpFont sfp = MakeAndRead(dir, ProportionalFont(), {"-quiet"}, &r);
    EXPECT_EQ(r.err, "");
    std::vector<std::string> bar(300, "##");
    BitMatrix underscore = Solid(300, 2);
    for (int x = 0; x < 10; ++x) underscore.set(x, 1, false);
    std::vector<std::string> h(30, "#...#");
    h[15] = "#####";
    const std::vector<Expected> expected = {
        // A space prints nothing: one white dot.
        {32, 1, 0, 0, 48, BitMatrix::FromText({"."})},
        // The blank row and column around the A are left out.
        {65, 1, 2, 5, 32, BitMatrix::FromText({".##.", "#..#", "####", "#..#", "#..#"})},
        {72, 2, 1, 30, 28, BitMatrix::FromText(h)},
        {95, 2, 0, 2, 1200, underscore},
        {106, 1, -1, 5, 16, BitMatrix::FromText({"..#", "...", "..#", "..#", "..#", "..#", "#.#", ".#."})},
        {120, 1, 0, 3, 20, BitMatrix::FromText({"#.#", ".#.", "#.#"})},
        {124, 2, 0, 280, 12, BitMatrix::FromText(bar)},
    };
    ASSERT_EQ(sfp.characters.size(), expected.size());
    for (const Expected &e : expected) {
        SCOPED_TRACE("character " + std::to_string(e.code));
        ASSERT_EQ(sfp.characters.count(e.code), 1u);
        const SfpCharacter &c = sfp.characters.at(e.code);
        EXPECT_EQ(c.characterClass, e.characterClass);
        EXPECT_EQ(c.orientation, 0);
        EXPECT_EQ(c.left, e.left);
        EXPECT_EQ(c.top, e.top);
        EXPECT_EQ(c.deltaX, e.deltaX);
        EXPECT_EQ(c.blocks, 1);
        EXPECT_EQ(c.dots.ToText(), e.dots.ToText());
    }
}

TEST(FonttosfpCharacters, PastOneCommandGoOnInContinuationBlocks) {
    TempDir dir;
    BdfFont font;
    // Alternate dots compress to more than their bitmap: 50 bytes a row,
    // 35000 in all, which one ESC(s#W command of 32767 bytes cannot carry.
    font.glyphs.push_back(BdfGlyph{'#', Checkerboard(400, 700), 0, -100, 410});
    const SfpFont sfp = MakeAndRead(dir, font, {"-quiet"});
    ASSERT_EQ(sfp.characters.count('#'), 1u);
    const SfpCharacter &c = sfp.characters.at('#');
    EXPECT_EQ(c.characterClass, 1);
    EXPECT_EQ(c.blocks, 2);
    EXPECT_EQ(c.top, 600);
    EXPECT_TRUE(c.dots == Checkerboard(400, 700));
    // The first block is as full as a command can be: the descriptor and
    // 32751 bytes of data; the continuation holds the other 2249.
    const std::string out = RunFonttosfp(dir, {"-quiet", "font.bdf"}).out;
    EXPECT_NE(out.find(Esc("ESC*c35EESC(s32767W")), std::string::npos);
    const size_t second = out.find(Esc("ESC(s2251W\x04\x01"));
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(out.size(), second + 10 + 2249);
}

// The header fields of the proportional font, each worked out from its
// dots: the cell spans the j's kern to the underscore's right end and the
// bar's top to its bottom.
TEST(FonttosfpHeader, OfAProportionalFontComesFromItsDots) {
    TempDir dir;
    const SfpHeader h = MakeAndRead(dir, ProportionalFont(), {"-quiet"}).header;
    EXPECT_EQ(h.descriptorSize, 64);
    EXPECT_EQ(h.format, 0);
    EXPECT_EQ(h.fontType, 1);
    EXPECT_EQ(h.style, 0);
    EXPECT_EQ(h.baseline, 280);
    EXPECT_EQ(h.cellWidth, 301);
    EXPECT_EQ(h.cellHeight, 300);
    EXPECT_EQ(h.orientation, 0);
    EXPECT_EQ(h.spacing, 1);
    EXPECT_EQ(h.symbolSet, 277);  // 8U
    EXPECT_EQ(h.pitch, 48);       // the space's 12 dots
    EXPECT_EQ(h.pitchExtended, 0);
    EXPECT_EQ(h.height, 200);     // 12 points: 50 dots
    EXPECT_EQ(h.heightExtended, 0);
    EXPECT_EQ(h.xHeight, 12);     // the x's 3 dots
    EXPECT_EQ(h.widthType, 0);
    EXPECT_EQ(h.strokeWeight, 0);
    EXPECT_EQ(h.typeface, 0);
    EXPECT_EQ(h.serifStyle, 0);
    EXPECT_EQ(h.quality, 2);
    EXPECT_EQ(h.placement, 0);
    EXPECT_EQ(h.underlineDistance, -3);
    EXPECT_EQ(h.underlineHeight, 3);
    EXPECT_EQ(h.textHeight, 200);  // the font's ascent and descent, 40 + 10 dots
    EXPECT_EQ(h.textWidth, 18);    // j and x: 4.5 dots on average
    EXPECT_EQ(h.firstCode, 32);
    EXPECT_EQ(h.lastCode, 124);
    EXPECT_EQ(h.capHeight, 39321);  // the H's 30 dots of the em's 50
    EXPECT_EQ(h.fontNumber, 0x80000000L);  // converted, of no vendor
    EXPECT_EQ(h.name, "Dots Regular    ");
}

BdfFont FixedFont(int pixelSize, int resolution) {
    BdfFont font;
    font.family = "Mono";
    font.weight = "Bold";
    font.slant = "I";
    font.spacing = 'C';
    font.pixelSize = pixelSize;
    font.resolution = resolution;
    font.ascent = pixelSize * 4 / 5;
    font.descent = pixelSize / 5;
    font.glyphs.push_back(Glyph(' ', {"."}, 0, 0, 9));
    font.glyphs.push_back(Glyph('H', {"#..#", "####", "#..#", "#..#"}, 1, 0, 9));
    font.glyphs.push_back(Glyph('x', {"#.#", ".#.", "#.#"}, 2, 0, 9));
    font.glyphs.push_back(Glyph('y', {"#.#", "#.#", ".#.", "#.."}, 2, -1, 9));
    return font;
}

TEST(FonttosfpHeader, OfABoldItalicFixedFontAt300And600DotsPerInch) {
    for (const int resolution : {300, 600}) {
        SCOPED_TRACE(std::to_string(resolution) + " dots per inch");
        TempDir dir;
        const int em = resolution / 6;  // 12 points
        const SfpFont sfp = MakeAndRead(dir, FixedFont(em, resolution),
                                        {"-quiet", "-resolution", std::to_string(resolution)});
        const SfpHeader &h = sfp.header;
        EXPECT_EQ(h.descriptorSize, resolution == 300 ? 64 : 68);
        EXPECT_EQ(h.format, resolution == 300 ? 0 : 20);
        EXPECT_EQ(h.xResolution, resolution == 300 ? 0 : 600);
        EXPECT_EQ(h.yResolution, resolution == 300 ? 0 : 600);
        EXPECT_EQ(h.spacing, 0);
        EXPECT_EQ(h.pitch, 36);  // every character's 9 dots
        EXPECT_EQ(h.style, 1);   // italic
        EXPECT_EQ(h.strokeWeight, 3);  // bold
        EXPECT_EQ(h.height, em * 4);
        EXPECT_EQ(h.baseline, 4);
        EXPECT_EQ(h.cellHeight, 5);  // the y's tail
        EXPECT_EQ(h.cellWidth, 5);   // from the reference point to the x's and y's right at 5
        EXPECT_EQ(h.xHeight, 12);
        EXPECT_EQ(h.textWidth, 36);
        EXPECT_EQ(h.underlineHeight, resolution / 100);
        EXPECT_EQ(h.capHeight, (65535 * 4 + em / 2) / em);  // the H's 4 dots of the em, rounded
        EXPECT_EQ(h.firstCode, 32);
        EXPECT_EQ(h.lastCode, 121);
        EXPECT_EQ(h.name, "Mono Bold Italic");
        ASSERT_EQ(sfp.characters.count('y'), 1u);
        EXPECT_EQ(sfp.characters.at('y').deltaX, 36);
        EXPECT_EQ(sfp.characters.at('y').top, 3);
    }
}

TEST(FonttosfpHeader, HeightsInQuarterDotsAndTheirRest) {
    // A TrueType font scales to any size: 10 points at 300 dots per inch is
    // 41.667 dots, 166 quarter dots and 170 1024ths of a dot.
    if (access(kDejaVuSans, R_OK) != 0) GTEST_SKIP() << kDejaVuSans << " is not installed (fonts-dejavu-core)";
    TempDir dir;
    const ProgramResult r = RunFonttosfp(dir, {"-size", "10", kDejaVuSans});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    const SfpFont sfp = ReadSfp(r.out);
    EXPECT_EQ(sfp.header.height, 166);
    EXPECT_EQ(sfp.header.heightExtended, 170);
}

struct SymbolSetCase {
    const char *name;
    int headerValue;
    int fontType;
    // The codes the font's characters ç, é, Ç and € get, told apart by
    // their widths (1, 2, 3 and 4 dots).
    std::vector<std::pair<int, int>> codeWidths;
    int missing;
};

void PrintTo(const SymbolSetCase &c, std::ostream *os) { *os << c.name; }

class FonttosfpSymbolSets : public testing::TestWithParam<SymbolSetCase> {};

TEST_P(FonttosfpSymbolSets, PutEachCharacterAtItsCode) {
    const SymbolSetCase &c = GetParam();
    BdfFont font;
    font.glyphs.push_back(Glyph(0x00E7, {"#"}, 0, 0, 2));
    font.glyphs.push_back(Glyph(0x00E9, {"##"}, 0, 0, 3));
    font.glyphs.push_back(Glyph(0x00C7, {"###"}, 0, 0, 4));
    font.glyphs.push_back(Glyph(0x20AC, {"####"}, 0, 0, 5));
    TempDir dir;
    ProgramResult r;
    const SfpFont sfp = MakeAndRead(dir, font, {"-symbolset", c.name}, &r);
    EXPECT_EQ(sfp.header.symbolSet, c.headerValue);
    EXPECT_EQ(sfp.header.fontType, c.fontType);
    std::vector<std::pair<int, int>> codeWidths;
    for (const auto &[code, character] : sfp.characters) codeWidths.emplace_back(code, character.width);
    EXPECT_EQ(codeWidths, c.codeWidths);
    EXPECT_EQ(r.err, "fonttosfp: left out " + std::to_string(c.missing) +
                         " characters of the symbol set that font.bdf lacks\n");
}

// The codes as Python's codecs hp_roman8, cp437, latin_1 and cp1252 place
// the characters; the printable characters of each set, less those found.
INSTANTIATE_TEST_SUITE_P(Fonttosfp, FonttosfpSymbolSets,
                         testing::Values(
        SymbolSetCase{"roman8", 277, 1, {{0xB4, 3}, {0xB5, 1}, {0xC5, 2}}, 190 - 3},
        SymbolSetCase{"pc8", 341, 2, {{0x80, 3}, {0x82, 2}, {0x87, 1}}, 223 - 3},
        SymbolSetCase{"latin1", 14, 1, {{0xC7, 3}, {0xE7, 1}, {0xE9, 2}}, 191 - 3},
        SymbolSetCase{"win-latin1", 629, 2, {{0x80, 4}, {0xC7, 3}, {0xE7, 1}, {0xE9, 2}}, 218 - 4}),
                         [](const testing::TestParamInfo<SymbolSetCase> &info) {
                             std::string name = info.param.name;
                             return name == "win-latin1" ? std::string("winlatin1") : name;
                         });

// Fonts whose one character breaks one of the limits of a bitmap
// character, or which lack what is needed.
BdfFont OneCharacterFont(unsigned unicode, const BitMatrix &dots, int xOffset, int yOffset, int advance) {
    BdfFont font;
    font.glyphs.push_back(BdfGlyph{unicode, dots, xOffset, yOffset, advance});
    return font;
}

struct FailureCase {
    const char *name;
    std::vector<std::string> args;
    BdfFont font;  // written as font.bdf
    std::string err;
};

void PrintTo(const FailureCase &c, std::ostream *os) { *os << c.name; }

class FonttosfpFailures : public testing::TestWithParam<FailureCase> {};

TEST_P(FonttosfpFailures, SayWhyAndExit1WithNothingWritten) {
    TempDir dir;
    WriteFileBytes(dir / "font.bdf", BdfText(GetParam().font));
    WriteFileBytes(dir / "notes.txt", "not a font\n");
    const ProgramResult r = RunFonttosfp(dir, GetParam().args);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, GetParam().err);
}

const BitMatrix kDot = BitMatrix::FromText({"#"});

INSTANTIATE_TEST_SUITE_P(
    Fonttosfp, FonttosfpFailures,
    testing::Values(
        FailureCase{"NoSuchFile", {"absent.ttf"}, {}, "fonttosfp: cannot read absent.ttf: No such file or directory\n"},
        FailureCase{"NotAFont", {"notes.txt"}, {}, "fonttosfp: cannot read notes.txt as a font: invalid stream operation\n"},
        FailureCase{"BitmapsOfAnotherSize",
                    {"-size", "10", "font.bdf"},
                    OneCharacterFont('A', kDot, 0, 0, 2),
                    "fonttosfp: font.bdf has no bitmaps of 10 points at 300 dots per inch\n"},
        FailureCase{"NoCharacterOfTheSet",
                    {"font.bdf"},
                    OneCharacterFont(0x4E00, kDot, 0, 0, 2),
                    "fonttosfp: font.bdf has none of the characters of the roman8 symbol set\n"},
        FailureCase{"TooWide",
                    {"font.bdf"},
                    OneCharacterFont('A', Solid(16385, 1), 0, 0, 2),
                    "fonttosfp: character 65 (U+0041) is too large for a PCL character: "
                    "16385 dots wide (at most 16384)\n"},
        FailureCase{"TooHigh",
                    {"font.bdf"},
                    OneCharacterFont('A', Solid(1, 16385), 0, 0, 2),
                    "fonttosfp: character 65 (U+0041) is too large for a PCL character: "
                    "16385 dots high (at most 16384)\n"},
        FailureCase{"LeftOffsetTooFarRight",
                    {"font.bdf"},
                    OneCharacterFont('A', kDot, 16385, 0, 2),
                    "fonttosfp: character 65 (U+0041) is too large for a PCL character: "
                    "its left offset is 16385 dots (-16384 to 16384)\n"},
        FailureCase{"LeftOffsetTooFarLeft",
                    {"font.bdf"},
                    OneCharacterFont('A', kDot, -16385, 0, 2),
                    "fonttosfp: character 65 (U+0041) is too large for a PCL character: "
                    "its left offset is -16385 dots (-16384 to 16384)\n"},
        FailureCase{"TopOffsetTooHigh",
                    {"font.bdf"},
                    OneCharacterFont('A', kDot, 0, 16384, 2),
                    "fonttosfp: character 65 (U+0041) is too large for a PCL character: "
                    "its top offset is 16385 dots (-16384 to 16384)\n"},
        FailureCase{"AdvanceTooLong",
                    {"font.bdf"},
                    OneCharacterFont('A', kDot, 0, 0, 8192),
                    "fonttosfp: character 65 (U+0041) is too large for a PCL character: "
                    "it moves the cursor 32768 quarter dots (-32768 to 32767)\n"},
        FailureCase{"SizeTooSmall", {"-size", "0.2", "font.bdf"}, {},
                    "fonttosfp: -size must be a number of points from 0.25 to 999.75, not 0.2\n" + kUsage},
        FailureCase{"SizeTooLarge", {"-size=999.8", "font.bdf"}, {},
                    "fonttosfp: -size must be a number of points from 0.25 to 999.75, not 999.8\n" + kUsage},
        FailureCase{"SizeWithUnit", {"-si", "12pt", "font.bdf"}, {},
                    "fonttosfp: -size must be a number of points from 0.25 to 999.75, not 12pt\n" + kUsage},
        FailureCase{"OtherResolution", {"-resolution", "400", "font.bdf"}, {},
                    "fonttosfp: -resolution must be 300 or 600, not 400\n" + kUsage},
        FailureCase{"UnknownSymbolSet", {"-sy", "cp850", "font.bdf"}, {},
                    "fonttosfp: -symbolset must be roman8, pc8, latin1 or win-latin1, not cp850\n" + kUsage},
        FailureCase{"AmbiguousOption", {"-s", "12", "font.bdf"}, {},
                    "fonttosfp: ambiguous option -s\n" + kUsage},
        FailureCase{"UnknownOption", {"-bold", "font.bdf"}, {}, "fonttosfp: unknown option -bold\n" + kUsage},
        FailureCase{"ValueMissing", {"font.bdf", "-size"}, {}, "fonttosfp: a value must follow -size\n" + kUsage},
        FailureCase{"ValueOnAFlag", {"-quiet=yes", "font.bdf"}, {},
                    "fonttosfp: no value may follow -quiet=yes\n" + kUsage},
        FailureCase{"NoFontFile", {"-quiet"}, {}, "fonttosfp: name the font file to convert\n" + kUsage},
        FailureCase{"TwoFontFiles", {"font.bdf", "notes.txt"}, {},
                    "fonttosfp: too many arguments: notes.txt\n" + kUsage}),
    [](const testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

TEST(FonttosfpNotice, CountsTheCharactersLeftOutUnlessQuiet) {
    TempDir dir;
    BdfFont font = FixedFont(50, 300);  // a space, H, x and y
    font.glyphs.push_back(Glyph(0x00FE, {"#"}, 0, 0, 9));  // thorn, Roman-8's last but one
    WriteFileBytes(dir / "font.bdf", BdfText(font));
    // Roman-8 has 190 printable characters; win-latin1 has 218, thorn among them.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"font.bdf"}, "fonttosfp: left out 185 characters of the symbol set that font.bdf lacks\n"},
        {{"-q", "font.bdf"}, ""},
        {{"-sym", "win-latin1", "font.bdf"}, "fonttosfp: left out 213 characters of the symbol set that font.bdf lacks\n"},
    };
    for (const auto &c : cases) {
        const ProgramResult r = RunFonttosfp(dir, c.args);
        EXPECT_EQ(r.exitStatus, 0);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(ReadSfp(r.out).characters.size(), 5u);
    }
    // One character left out is one character.
    BdfFont nearlyAll;
    for (unsigned u = 0x20; u < 0x7F; ++u) nearlyAll.glyphs.push_back(Glyph(u, {"#"}, 0, 0, 2));
    for (unsigned u = 0xA0; u < 0xFF; ++u) nearlyAll.glyphs.push_back(Glyph(u, {"#"}, 0, 0, 2));
    WriteFileBytes(dir / "latin.bdf", BdfText(nearlyAll));
    const ProgramResult r = RunFonttosfp(dir, {"-sym", "latin1", "latin.bdf"});
    EXPECT_EQ(r.err, "fonttosfp: left out 1 character of the symbol set that latin.bdf lacks\n");
}

TEST(FonttosfpCommandLine, HelpAndVersion) {
    TempDir dir;
    const ProgramResult help = RunFonttosfp(dir, {"-h"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("usage: fonttosfp [-size POINTS]", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("  -symbolset SET "), std::string::npos);
    const ProgramResult version = RunFonttosfp(dir, {"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.out, "");
    EXPECT_EQ(version.err.rfind("fonttosfp: version ", 0), 0u) << version.err;
}

TEST(FonttosfpCommandLine, OptionsTakeUniqueBeginningsAndEquals) {
    TempDir dir;
    BdfFont font = FixedFont(100, 600);  // 24 points at 300 dots per inch, 12 at 600
    WriteFileBytes(dir / "font.bdf", BdfText(font));
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"-si", "24", "font.bdf"}, {"--size=24", "-q", "font.bdf"},
          {"font.bdf", "-res", "600", "-sym", "pc8"}, {"-r=600", "--", "font.bdf"}}) {
        const ProgramResult r = RunFonttosfp(dir, args);
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        const SfpFont sfp = ReadSfp(r.out);
        EXPECT_EQ(sfp.error, "");
        EXPECT_EQ(sfp.header.height, 400);
    }
}

// The road from a TrueType font: every character of the symbol set that
// the font has, within the cell that the header gives.
TEST(FonttosfpTrueType, DejaVuSansAt14PointsFillsRoman8) {
    if (access(kDejaVuSans, R_OK) != 0) GTEST_SKIP() << kDejaVuSans << " is not installed (fonts-dejavu-core)";
    for (const int resolution : {300, 600}) {
        SCOPED_TRACE(std::to_string(resolution) + " dots per inch");
        TempDir dir;
        const ProgramResult r =
            RunFonttosfp(dir, {"-size", "14", "-resolution", std::to_string(resolution), kDejaVuSans});
        ASSERT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const SfpFont sfp = ReadSfp(r.out);
        ASSERT_EQ(sfp.error, "");
        const SfpHeader &h = sfp.header;
        EXPECT_EQ(h.format, resolution == 300 ? 0 : 20);
        EXPECT_EQ(h.spacing, 1);
        EXPECT_EQ(h.name, "DejaVu Sans Book");
        EXPECT_EQ(h.height, 14 * resolution * 4 / 72);
        EXPECT_EQ(h.strokeWeight, 0);
        // DejaVu Sans's x-height is 1120 and its cap height 1493 of 2048
        // units an em, its space 651 units wide; hinting moves them less
        // than a dot.
        const double em = 14.0 * resolution / 72;
        EXPECT_NEAR(h.xHeight, 1120 * em / 2048 * 4, 4);
        EXPECT_NEAR(h.capHeight, 1493 * 65535.0 / 2048, 65535 / em);
        EXPECT_NEAR(h.pitch, 651 * em / 2048 * 4, 4);
        EXPECT_EQ(sfp.characters.size(), 190u);  // Roman-8 has 190, DejaVu Sans all of them
        for (const auto &[code, c] : sfp.characters) {
            SCOPED_TRACE("character " + std::to_string(code));
            EXPECT_LE(c.top, h.baseline);
            EXPECT_LE(c.height - c.top, h.cellHeight - h.baseline);
            EXPECT_GT(c.deltaX, 0);
        }
        const SfpCharacter &a = sfp.characters.at('A');
        EXPECT_NEAR(a.top, 1493 * em / 2048, 1);
        EXPECT_EQ(a.top, a.height);  // it stands on the baseline
    }
}

struct VariantCase {
    const char *file;  // of fonts-dejavu-core
    int style;
    int strokeWeight;
    int widthType;
    int spacing;
};

void PrintTo(const VariantCase &c, std::ostream *os) { *os << c.file; }

class FonttosfpTrueTypeVariants : public testing::TestWithParam<VariantCase> {};

// Style, weight and width from the fonts' OS/2 tables (weight class, width
// class, italic flag) and their fixed pitch, as HP's values.
TEST_P(FonttosfpTrueTypeVariants, CarryTheirStyleWeightAndWidth) {
    const std::string path = std::string("/usr/share/fonts/truetype/dejavu/") + GetParam().file;
    if (access(path.c_str(), R_OK) != 0) GTEST_SKIP() << path << " is not installed (fonts-dejavu-core)";
    TempDir dir;
    const ProgramResult r = RunFonttosfp(dir, {"-quiet", path});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    const SfpHeader h = ReadSfp(r.out).header;
    EXPECT_EQ(h.style, GetParam().style);
    EXPECT_EQ(h.strokeWeight, GetParam().strokeWeight);
    EXPECT_EQ(h.widthType, GetParam().widthType);
    EXPECT_EQ(h.spacing, GetParam().spacing);
}

INSTANTIATE_TEST_SUITE_P(
    Fonttosfp, FonttosfpTrueTypeVariants,
    testing::Values(VariantCase{"DejaVuSerif.ttf", 0, 0, 0, 1},
                    // Semi-condensed (width class 4): condensed, style width 1.
                    VariantCase{"DejaVuSansCondensed.ttf", 4, 0, -2, 1},
                    VariantCase{"DejaVuSans-ExtraLight.ttf", 0, -4, 0, 1},  // weight class 200
                    VariantCase{"DejaVuSans-Oblique.ttf", 1, 0, 0, 1},
                    VariantCase{"DejaVuSansMono-Bold.ttf", 0, 3, 0, 0}),    // weight class 700, fixed
    [](const testing::TestParamInfo<VariantCase> &info) {
        std::string name;
        for (const char *p = info.param.file; *p != '.'; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p)) != 0) name += *p;
        return name;
    });

}  // namespace
