// fonttosfp's parts: the class 2 encoding of a character's rows, the
// splitting of a character into continuation blocks, the limits of a
// bitmap character, the symbol-set tables and the sizes typed.
#include <gtest/gtest.h>

#include <cstdio>

#include "fontmaker/command_line.h"
#include "fontmaker/soft_font_records.h"
#include "fontmaker/symbol_sets.h"
#include "tests/support/sfp_reader.h"

namespace {

GlyphBitmap GlyphOf(const BitMatrix &dots) {
    GlyphBitmap g;
    g.width = dots.width;
    g.height = dots.height;
    g.rows.assign(static_cast<size_t>(g.RowBytes()) * static_cast<size_t>(g.height), 0);
    for (int y = 0; y < dots.height; ++y)
        for (int x = 0; x < dots.width; ++x)
            if (dots.at(x, y)) g.rows[static_cast<size_t>(y * g.RowBytes() + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    return g;
}

BitMatrix Row(const std::string &text, int times = 1) { return BitMatrix::FromText(std::vector<std::string>(times, text)); }

struct CompressionCase {
    const char *name;
    BitMatrix dots;
    std::vector<int> bytes;
};

void PrintTo(const CompressionCase &c, std::ostream *os) { *os << c.name; }

class CompressedRowsTest : public testing::TestWithParam<CompressionCase> {};

TEST_P(CompressedRowsTest, AreRunsOfWhiteThenBlackAfterARepeatCount) {
    const std::string data = CompressedRows(GlyphOf(GetParam().dots));
    std::vector<int> bytes;
    for (const char c : data) bytes.push_back(static_cast<unsigned char>(c));
    EXPECT_EQ(bytes, GetParam().bytes);
}

BitMatrix TwoRows(const std::string &a, const std::string &b) { return BitMatrix::FromText({a, b}); }

INSTANTIATE_TEST_SUITE_P(
    Fontmaker, CompressedRowsTest,
    testing::Values(
        CompressionCase{"OneBlackDot", Row("#"), {0, 0, 1}},
        CompressionCase{"OneWhiteDot", Row("."), {0, 1}},
        CompressionCase{"EndsWhite", Row(".##.."), {0, 1, 2, 2}},
        CompressionCase{"StartsBlack", Row("##..#"), {0, 0, 2, 2, 1}},
        CompressionCase{"RepeatedRow", Row("#.#", 3), {2, 0, 1, 1, 1}},
        CompressionCase{"DifferentRows", TwoRows("#..", "..#"), {0, 0, 1, 2, 0, 2, 1}},
        CompressionCase{"RowsRepeatAgainAfterADifferentOne",
                        BitMatrix::FromText({"##", "##", ".#", "##"}), {1, 0, 2, 0, 1, 1, 0, 0, 2}},
        CompressionCase{"RunOf255", Row(std::string(255, '#')), {0, 0, 255}},
        CompressionCase{"RunOf256GoesOnAfterNoneOfTheOther", Row(std::string(256, '#')), {0, 0, 255, 0, 1}},
        CompressionCase{"WhiteRunOf600", Row(std::string(600, '.') + "#"), {0, 255, 0, 255, 0, 90, 1}},
        CompressionCase{"256SameRowsTakeOneCount", Row("#", 256), {255, 0, 1}},
        CompressionCase{"257SameRowsTakeTwo", Row("#", 257), {255, 0, 1, 0, 0, 1}}),
    [](const testing::TestParamInfo<CompressionCase> &info) { return std::string(info.param.name); });

BitMatrix Checkerboard(int width, int height) {
    BitMatrix m(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) m.set(x, y, (x + y) % 2 == 0);
    return m;
}

struct BlockCase {
    const char *name;
    int width;   // of a checkerboard, which class 1 holds in fewer bytes
    int height;
    int blocks;
    std::vector<long> commandSizes;
};

void PrintTo(const BlockCase &c, std::ostream *os) { *os << c.name; }

class ContinuationTest : public testing::TestWithParam<BlockCase> {};

TEST_P(ContinuationTest, BlocksHoldAtMost32767Bytes) {
    const BitMatrix dots = Checkerboard(GetParam().width, GetParam().height);
    GlyphBitmap glyph = GlyphOf(dots);
    glyph.left = -3;
    glyph.top = 7;
    glyph.advance = 25 * 64;
    std::string out;
    EXPECT_EQ(AppendCharacter(&out, 66, glyph), kCharacterClassBitmap);
    // The sizes of the ESC(s#W commands, as typed.
    std::vector<long> sizes;
    for (size_t at = out.find("\x1b(s"); at != std::string::npos; at = out.find("\x1b(s", at + 1))
        sizes.push_back(std::stol(out.substr(at + 3)));
    EXPECT_EQ(sizes, GetParam().commandSizes);
    const SfpFont sfp = ReadSfp(out);
    ASSERT_EQ(sfp.error, "");
    const SfpCharacter &c = sfp.characters.at(66);
    EXPECT_EQ(c.blocks, GetParam().blocks);
    EXPECT_EQ(c.left, -3);
    EXPECT_EQ(c.top, 7);
    EXPECT_EQ(c.deltaX, 100);
    EXPECT_TRUE(c.dots == dots);
}

INSTANTIATE_TEST_SUITE_P(
    Fontmaker, ContinuationTest,
    testing::Values(BlockCase{"Small", 24, 2, 1, {22}},
                    BlockCase{"FillsOneCommand", 24, 10917, 1, {32767}},        // 16 + 32751
                    BlockCase{"OneRowMore", 24, 10918, 2, {32767, 5}},          // 2 + 3
                    BlockCase{"ThreeBlocks", 32, 16384, 3, {32767, 32767, 22}}), // 65536 = 32751 + 32765 + 20
    [](const testing::TestParamInfo<BlockCase> &info) { return std::string(info.param.name); });

TEST(CharacterRecord, OfNothingPrintedIsOneWhiteDot) {
    GlyphBitmap space;
    space.advance = 13 * 64;
    std::string out;
    EXPECT_EQ(AppendCharacter(&out, 32, space), kCharacterClassBitmap);
    const SfpFont sfp = ReadSfp(out);
    ASSERT_EQ(sfp.error, "");
    const SfpCharacter &c = sfp.characters.at(32);
    EXPECT_EQ(c.dots.ToText(), BitMatrix::FromText({"."}).ToText());
    EXPECT_EQ(c.deltaX, 52);
}

TEST(CharacterRecord, TakesClass2OnlyWhenItIsSmaller) {
    // 16 x 2 dots: 4 bytes in class 1; a solid row repeated is 3 in class 2.
    std::string out;
    EXPECT_EQ(AppendCharacter(&out, 65, GlyphOf(Row(std::string(16, '#'), 2))), kCharacterClassCompressed);
    // "#.#....." is 1 byte in class 1 and 5 in class 2.
    EXPECT_EQ(AppendCharacter(&out, 66, GlyphOf(Row("#.#....."))), kCharacterClassBitmap);
    // Equal sizes keep class 1: 24 black dots are 3 bytes either way.
    EXPECT_EQ(AppendCharacter(&out, 67, GlyphOf(Row(std::string(24, '#')))), kCharacterClassBitmap);
}

struct LimitCase {
    const char *name;
    int width;
    int height;
    int left;
    int top;
    long advance;  // 64ths of a dot
    std::string breach;
};

void PrintTo(const LimitCase &c, std::ostream *os) { *os << c.name; }

class CharacterLimitTest : public testing::TestWithParam<LimitCase> {};

TEST_P(CharacterLimitTest, AreThoseOfABitmapDescriptor) {
    GlyphBitmap g;
    g.width = GetParam().width;
    g.height = GetParam().height;
    g.left = GetParam().left;
    g.top = GetParam().top;
    g.advance = GetParam().advance;
    EXPECT_EQ(CharacterLimitBreach(g), GetParam().breach);
}

INSTANTIATE_TEST_SUITE_P(
    Fontmaker, CharacterLimitTest,
    testing::Values(LimitCase{"Largest", 16384, 16384, -16384, 16384, 32767 * 16, ""},
                    LimitCase{"Smallest", 1, 1, 16384, -16384, -32768 * 16, ""},
                    LimitCase{"TooWide", 16385, 1, 0, 0, 0, "16385 dots wide (at most 16384)"},
                    LimitCase{"TooHigh", 1, 16385, 0, 0, 0, "16385 dots high (at most 16384)"},
                    LimitCase{"LeftTooFar", 1, 1, -16385, 0, 0, "its left offset is -16385 dots (-16384 to 16384)"},
                    LimitCase{"TopTooLow", 1, 1, 0, -16385, 0, "its top offset is -16385 dots (-16384 to 16384)"},
                    LimitCase{"AdvanceRoundsPastTheTop", 1, 1, 0, 0, 32767 * 16 + 8,
                              "it moves the cursor 32768 quarter dots (-32768 to 32767)"},
                    LimitCase{"AdvanceTooFarBack", 1, 1, 0, 0, -32769 * 16,
                              "it moves the cursor -32769 quarter dots (-32768 to 32767)"}),
    [](const testing::TestParamInfo<LimitCase> &info) { return std::string(info.param.name); });

struct CodeCase {
    SymbolSet set;
    int code;
    uint32_t unicode;  // 0: nothing to draw
};

class SymbolSetTable : public testing::TestWithParam<CodeCase> {};

std::string CodeCaseName(const testing::TestParamInfo<CodeCase> &info) {
    static const char *const kNames[kSymbolSetCount] = {"Roman8", "Pc8", "Latin1", "WinLatin1"};
    char name[32];
    (void)std::snprintf(name, sizeof name, "%sCode%02X", kNames[info.param.set], info.param.code);
    return name;
}

TEST_P(SymbolSetTable, GivesTheCharacterOfEachCode) {
    uint32_t unicode[256];
    ASSERT_EQ(BuildCodeTable(GetParam().set, unicode), 0);
    EXPECT_EQ(unicode[GetParam().code], GetParam().unicode);
}

INSTANTIATE_TEST_SUITE_P(
    Fontmaker, SymbolSetTable,
    testing::Values(CodeCase{kRoman8, 'A', 'A'}, CodeCase{kRoman8, 0xA1, 0xC0}, CodeCase{kRoman8, 0xC5, 0xE9},
                    CodeCase{kRoman8, 0xFC, 0x25A0}, CodeCase{kRoman8, 0xFE, 0xB1}, CodeCase{kRoman8, 0x90, 0}, CodeCase{kRoman8, 0xFF, 0},
                    CodeCase{kRoman8, 0x0D, 0}, CodeCase{kPc8, 0x80, 0xC7}, CodeCase{kPc8, 0xDB, 0x2588},
                    CodeCase{kPc8, 0xE1, 0xDF}, CodeCase{kPc8, 0x7F, 0}, CodeCase{kLatin1, 0xE9, 0xE9},
                    CodeCase{kLatin1, 0x85, 0}, CodeCase{kWinLatin1, 0x80, 0x20AC}, CodeCase{kWinLatin1, 0x93, 0x201C},
                    CodeCase{kWinLatin1, 0x81, 0}, CodeCase{kWinLatin1, 0x20, 0x20}),
    CodeCaseName);

TEST(SymbolSetNames, AreTheCommandLinesWithTheHeaderValues) {
    const struct {
        const char *name;
        int value;
        int fontType;
    } sets[] = {{"roman8", 277, 1}, {"pc8", 341, 2}, {"latin1", 14, 1}, {"win-latin1", 629, 2}};
    for (const auto &s : sets) {
        const int set = SymbolSetByName(s.name);
        ASSERT_GE(set, 0) << s.name;
        EXPECT_EQ(SymbolSetInfoOf(static_cast<SymbolSet>(set)).headerValue, s.value);
        EXPECT_EQ(SymbolSetInfoOf(static_cast<SymbolSet>(set)).fontType, s.fontType);
    }
    EXPECT_EQ(SymbolSetByName("Roman8"), -1);
}

TEST(FontSize, IsADecimalNumberOfPointsInRange) {
    const struct {
        const char *text;
        double points;  // -1: refused
    } cases[] = {{"12", 12},   {"0.25", 0.25}, {"999.75", 999.75}, {"14.", 14}, {".5", 0.5},
                 {"0.24", -1}, {"999.76", -1}, {"0", -1},          {"", -1},    {".", -1},
                 {"1e2", -1},  {"-12", -1},    {"+12", -1},        {" 12", -1}, {"1.2.3", -1},
                 {"99999999999999999999", -1}};
    for (const auto &c : cases) {
        double points = -1;
        const int status = ParsePoints(c.text, &points);
        EXPECT_EQ(status, c.points < 0 ? -1 : 0) << '"' << c.text << '"';
        if (c.points >= 0) {
            EXPECT_DOUBLE_EQ(points, c.points) << c.text;
        }
    }
}

}  // namespace
