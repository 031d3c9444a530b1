// The soft font reader and store: headers and character blocks read by
// HP's layout, bitmaps decoded from both classes, and what the store keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "preview/font_store.h"
#include "preview/soft_font.h"
#include "tests/support/character_reference.h"
#include "tests/support/soft_font_builder.h"

namespace {

const unsigned char *Bytes(const std::string &s) { return reinterpret_cast<const unsigned char *>(s.data()); }

std::string WithByte(std::string s, size_t at, int value) {
    s[at] = static_cast<char>(value);
    return s;
}

SoftFontLayout Layout(int format = 0) {
    SoftFontLayout layout;
    layout.format = format;
    layout.resolution = 600;
    layout.glyphs = {SoftGlyph{'A', 0, 1, 8, {"#"}}};
    return layout;
}

struct HeaderCase {
    const char *name;
    std::string bytes;
    FontHeaderStatus status;
    int format;
    int xResolution;
};

void PrintTo(const HeaderCase &c, std::ostream *os) { *os << c.name; }

class FontHeaderReading : public testing::TestWithParam<HeaderCase> {};

TEST_P(FontHeaderReading, ReadsByTheLayout) {
    const HeaderCase &c = GetParam();
    SoftFontHeader h;
    EXPECT_EQ(ReadFontHeader(Bytes(c.bytes), static_cast<long>(c.bytes.size()), &h), c.status);
    if (c.status == kHeaderBad) return;
    EXPECT_EQ(h.format, c.format);
    if (c.status == kHeaderBitmap) {
        EXPECT_EQ(h.xResolution, c.xResolution);
    }
}

const std::string kFormat0 = SoftFontHeaderData(Layout(0));
const std::string kFormat20 = SoftFontHeaderData(Layout(20));

INSTANTIATE_TEST_SUITE_P(
    Fonts, FontHeaderReading,
    testing::Values(HeaderCase{"Format0", kFormat0, kHeaderBitmap, 0, 300},
                    HeaderCase{"Format20", kFormat20, kHeaderBitmap, 20, 600},
                    HeaderCase{"LongerHeaderWithCopyright", kFormat0 + "(c) someone", kHeaderBitmap, 0, 300},
                    HeaderCase{"ScalableKeptAsOther", SoftFontHeaderData(Layout(15)), kHeaderOtherFormat, 15, 0},
                    HeaderCase{"OtherFormatNeedsOnlyItsFormat", std::string("\0\x50\x0a", 3), kHeaderOtherFormat, 10, 0},
                    HeaderCase{"TooShortForAnything", std::string(2, '\0'), kHeaderBad, 0, 0},
                    HeaderCase{"Format0CutShort", kFormat0.substr(0, 63), kHeaderBad, 0, 0},
                    HeaderCase{"Format20WithoutResolution", kFormat20.substr(0, 64), kHeaderBad, 0, 0},
                    HeaderCase{"DescriptorSizeTooSmall", WithByte(kFormat0, 1, 63), kHeaderBad, 0, 0},
                    HeaderCase{"FontTypeOfScalables", WithByte(kFormat0, 3, 10), kHeaderBad, 0, 0},
                    HeaderCase{"SpacingNeitherFixedNorProportional", WithByte(kFormat0, 13, 2), kHeaderBad, 0, 0},
                    HeaderCase{"ResolutionZero", WithByte(WithByte(kFormat20, 64, 0), 65, 0), kHeaderBad, 0, 0}));

TEST(FontHeaderFields, PitchWithItsExtendedByte) {
    SoftFontLayout layout = Layout(0);
    layout.pitch = 0x0123;
    layout.proportional = false;
    layout.fontType = 2;
    const std::string bytes = WithByte(SoftFontHeaderData(layout), 40, 0x80);
    SoftFontHeader h;
    ASSERT_EQ(ReadFontHeader(Bytes(bytes), static_cast<long>(bytes.size()), &h), kHeaderBitmap);
    EXPECT_EQ(h.pitch, 0x0123 * 256 + 0x80);
    EXPECT_FALSE(h.proportional);
    EXPECT_EQ(h.fontType, 2);
}

// A descriptor: format 4, continuation 0, size 14, class, orientation,
// reserved, left and top offsets, width, height, delta X.
std::string Descriptor(int bitmapClass, int left, int top, int width, int height, int deltaX) {
    std::string d(16, '\0');
    const int fields[] = {left, top, width, height, deltaX};
    d[0] = 4;
    d[2] = 14;
    d[3] = static_cast<char>(bitmapClass);
    for (size_t k = 0; k < 5; ++k) {
        d[6 + 2 * k] = static_cast<char>((fields[k] >> 8) & 0xFF);
        d[7 + 2 * k] = static_cast<char>(fields[k] & 0xFF);
    }
    return d;
}

struct BlockCase {
    const char *name;
    std::string bytes;
    CharacterBlockStatus status;
    long dataStart;
};

void PrintTo(const BlockCase &c, std::ostream *os) { *os << c.name; }

class CharacterBlockReading : public testing::TestWithParam<BlockCase> {};

TEST_P(CharacterBlockReading, ReadsByTheLayout) {
    const BlockCase &c = GetParam();
    CharacterDescriptor d;
    long start = -1;
    EXPECT_EQ(ReadCharacterBlock(Bytes(c.bytes), static_cast<long>(c.bytes.size()), &d, &start), c.status);
    if (c.status != kCharacterBad) {
        EXPECT_EQ(start, c.dataStart);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, CharacterBlockReading,
    testing::Values(BlockCase{"Class1", Descriptor(1, 0, 3, 8, 3, 40) + "abc", kCharacterFirst, 16},
                    BlockCase{"Class2", Descriptor(2, -5, -5, 16384, 16384, -4), kCharacterFirst, 16},
                    BlockCase{"LongerDescriptor", WithByte(Descriptor(1, 0, 3, 8, 3, 40) + "xx", 2, 16), kCharacterFirst, 18},
                    BlockCase{"Continuation", std::string("\x04\x01zz", 4), kCharacterContinuation, 2},
                    BlockCase{"NotFormat4", WithByte(Descriptor(1, 0, 3, 8, 3, 40), 0, 10), kCharacterBad, 0},
                    BlockCase{"Class3", Descriptor(3, 0, 3, 8, 3, 40), kCharacterBad, 0},
                    BlockCase{"WidthZero", Descriptor(1, 0, 3, 0, 3, 40), kCharacterBad, 0},
                    BlockCase{"HeightTooLarge", Descriptor(1, 0, 3, 8, 16385, 40), kCharacterBad, 0},
                    BlockCase{"LeftOffsetTooFar", Descriptor(1, -16385, 3, 8, 3, 40), kCharacterBad, 0},
                    BlockCase{"TopOffsetTooFar", Descriptor(1, 0, 16385, 8, 3, 40), kCharacterBad, 0},
                    BlockCase{"DescriptorCutShort", Descriptor(1, 0, 3, 8, 3, 40).substr(0, 15), kCharacterBad, 0},
                    BlockCase{"DescriptorSizeTooSmall", WithByte(Descriptor(1, 0, 3, 8, 3, 40), 2, 13), kCharacterBad, 0},
                    BlockCase{"LoneFormatByte", std::string("\x04", 1), kCharacterBad, 0}));

struct DecodeCase {
    const char *name;
    int bitmapClass;
    int width;
    int height;
    std::string data;
    std::vector<unsigned char> bits;
};

void PrintTo(const DecodeCase &c, std::ostream *os) { *os << c.name; }

class BitmapDecoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(BitmapDecoding, MakesTheRows) {
    const DecodeCase &c = GetParam();
    CharacterDescriptor d;
    d.bitmapClass = c.bitmapClass;
    d.width = c.width;
    d.height = c.height;
    EXPECT_EQ(BlocksBitmap(d, Bytes(c.data), static_cast<long>(c.data.size())), c.bits);
    EXPECT_EQ(ReferenceCharacterBitmap(d, Bytes(c.data), static_cast<long>(c.data.size())), c.bits);
}

std::vector<unsigned char> AllBlack300() {
    std::vector<unsigned char> row(37, 0xFF);
    row.push_back(0xF0);
    return row;
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, BitmapDecoding,
    testing::Values(
        // "..###....." twice (a repeat of 1), then a black row.
        DecodeCase{"RunsAndARepeat", 2, 10, 3, std::string("\x01\x02\x03\x05\x00\x00\x0a", 7),
                   {0x38, 0x00, 0x38, 0x00, 0xFF, 0xC0}},
        // 300 black dots: 255, none white, 45 more.
        DecodeCase{"RunPast255", 2, 300, 1, std::string("\x00\x00\xff\x00\x2d", 5), AllBlack300()},
        DecodeCase{"RunBeyondTheWidthStopsAtIt", 2, 4, 2, std::string("\x00\x02\xc8\x00\x00\x01", 6), {0x30, 0x80}},
        DecodeCase{"RepeatBeyondTheHeightStopsAtIt", 2, 8, 2, std::string("\x09\x00\x08", 3), {0xFF, 0xFF}},
        DecodeCase{"ShortRunDataLeavesTheRestBlank", 2, 4, 2, std::string("\x00\x01\x01", 3), {0x40, 0x00}},
        DecodeCase{"Class1PaddingIsNoDots", 1, 9, 2, std::string("\xff\xff", 2), {0xFF, 0x80, 0x00, 0x00}},
        DecodeCase{"Class1ExtraDataUnused", 1, 3, 1, std::string("\xa0\xff\xff", 3), {0xA0}},
        DecodeCase{"Class1RunAcrossBytesAfterABlankByte", 1, 24, 1, std::string("\x00\x0f\xf1", 3), {0x00, 0x0F, 0xF1}},
        DecodeCase{"Class1ShortDataLeavesTheRowsBlank", 1, 9, 3, std::string("\x00\x80\x01", 3),
                   {0x00, 0x80, 0x01, 0x00, 0x00, 0x00}},
        // Black 2, white none, black 3: one run of 5, then white 1, black 1.
        DecodeCase{"WhiteRunOfNoneJoinsTheBlackRuns", 2, 8, 2, std::string("\x01\x00\x02\x00\x03\x01\x01", 7),
                   {0xFA, 0xFA}},
        DecodeCase{"RunLengthRowsOfTheTestFonts", 2, 3, 3, RunLengthRows({"##.", "#.#", "#.#"}, 3), {0xC0, 0xA0, 0xA0}}));

// A store whose data arrives whole.
FontStoreStatus Header(FontStore *store, const std::string &bytes) {
    CommandData data = WholeData(Bytes(bytes), static_cast<long>(bytes.size()));
    return StoreFontHeader(store, &data, static_cast<long>(bytes.size()));
}

FontStoreStatus Block(FontStore *store, const std::string &bytes) {
    CommandData data = WholeData(Bytes(bytes), static_cast<long>(bytes.size()));
    return StoreCharacter(store, &data, static_cast<long>(bytes.size()));
}

TEST(FontStore, ContinuationsJoinTheCharacterBefore) {
    FontStore store;
    SetFontId(&store, 9);
    ASSERT_EQ(Header(&store, kFormat0), kFontStored);
    SetCharacterCode(&store, 66);
    ASSERT_EQ(Block(&store, Descriptor(1, 0, 2, 16, 2, 40) + "\xf0"), kFontStored);
    ASSERT_EQ(Block(&store, std::string("\x04\x01\x0f", 3)), kFontStored);
    ASSERT_EQ(Block(&store, std::string("\x04\x01\x81\x18", 4)), kFontStored);
    const StoredCharacter *c = CharacterToPrint(store, 9, 66);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(BlocksBitmap(c->descriptor, c->data.data(), static_cast<long>(c->data.size())),
              (std::vector<unsigned char>{0xF0, 0x0F, 0x81, 0x18}));
    EXPECT_EQ(c->descriptor.deltaX, 40);
    // A new header for the ID replaces the font: its characters go, and
    // so does the character continuations would join.
    ASSERT_EQ(Header(&store, kFormat0), kFontStored);
    EXPECT_EQ(CharacterToPrint(store, 9, 66), nullptr);
    EXPECT_EQ(Block(&store, std::string("\x04\x01\xff", 3)), kFontNoFont);
}

TEST(FontStore, CharactersNeedABitmapFontOfTheId) {
    FontStore store;
    SetFontId(&store, 3);
    EXPECT_EQ(Block(&store, Descriptor(1, 0, 1, 1, 1, 4) + "\x80"), kFontNoFont);
    ASSERT_EQ(Header(&store, SoftFontHeaderData(Layout(15))), kFontOtherFormat);
    EXPECT_EQ(Block(&store, Descriptor(1, 0, 1, 1, 1, 4) + "\x80"), kFontNoFont);
    ASSERT_NE(FindFont(store, 3), nullptr);
    EXPECT_FALSE(FindFont(store, 3)->bitmap);
}

TEST(FontStore, OutOfRangeIdsAndCodesAreIgnored) {
    FontStore store;
    SetFontId(&store, 12);
    SetFontId(&store, 32768);
    SetFontId(&store, -1);
    EXPECT_EQ(store.fontId, 12);
    SetCharacterCode(&store, 65535);
    SetCharacterCode(&store, 65536);
    EXPECT_EQ(store.code, 65535u);
}

TEST(FontStore, ShortDataStoresNothing) {
    FontStore store;
    CommandData data = WholeData(Bytes(kFormat0), 64);
    EXPECT_EQ(StoreFontHeader(&store, &data, 80), kFontShort);
    EXPECT_EQ(FindFont(store, 0), nullptr);
}

TEST(FontStore, TheLimitBoundsWhatIsKept) {
    FontStore store;
    store.limit = 200;
    ASSERT_EQ(Header(&store, kFormat0), kFontStored);
    SetCharacterCode(&store, 1);
    // 16 x 8 dots: 16 bytes of bitmap and 16 of data, within the limit.
    EXPECT_EQ(Block(&store, Descriptor(1, 0, 1, 16, 8, 4) + std::string(16, '\x11')), kFontStored);
    SetCharacterCode(&store, 2);
    EXPECT_EQ(Block(&store, Descriptor(1, 0, 1, 16, 8, 4) + std::string(16, '\x11')), kFontNoRoom);
    EXPECT_EQ(CharacterToPrint(store, 0, 2), nullptr);
    // Deleting makes room again.
    FontControl(&store, 0, -1);
    EXPECT_EQ(store.bytes, 0);
    ASSERT_EQ(Header(&store, kFormat0), kFontStored);
    EXPECT_EQ(Block(&store, Descriptor(1, 0, 1, 16, 8, 4) + std::string(16, '\x11')), kFontStored);
}

}  // namespace
