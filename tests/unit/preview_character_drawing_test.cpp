// A soft-font character drawn from the blocks of its data: a run repeated
// down several rows is filled at once, and lands on exactly the dots that
// its rows drawn one at a time would, in every orientation and whatever the
// font's resolution against the page's, clipped at the page's edges.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "preview/page_canvas.h"
#include "preview/page_geometry.h"
#include "preview/text_printing.h"
#include "tests/support/character_reference.h"

namespace {

// Run-length rows (a repeat count, then white and black runs in turn):
// blocks of 1, 2, 3 and 7 rows starting at odd and even rows, runs that
// touch across a white run of none, and a repeat past the last row.
const char kRowData[] =
    "\x00\x01\x03\x02\x04"
    "\x01\x00\x0d"
    "\x02\x05\x01"
    "\x06\x02\x02\x00\x02\x03\x01"
    "\x05\x07\x06";
const std::string kRows(kRowData, sizeof kRowData - 1);

CharacterDescriptor RepeatingCharacter() {
    CharacterDescriptor d;
    d.bitmapClass = 2;
    d.leftOffset = -3;
    d.topOffset = 9;
    d.width = 13;
    d.height = 16;
    return d;
}

// Draws the character at reference points spread over the page, some off
// its edges, and not all on whole dots of the sheet.
PageCanvas Drawn(const StoredCharacter &c, Orientation orientation, int fontDpi, int deviceDpi) {
    const PageGeometry &page = *PageByName("letter");
    const LogicalPage logical = LogicalPageOf(page, orientation);
    PageCanvas canvas;
    EXPECT_EQ(ResizeCanvas(&canvas, static_cast<long>(DeviceDot(page.width, deviceDpi)),
                           static_cast<long>(DeviceDot(page.height, deviceDpi))),
              0);
    const int64_t xs[] = {-kUnitsPerInch / 100, 0, 37, kUnitsPerInch + 113, logical.width - 50};
    const int64_t ys[] = {0, 61, kUnitsPerInch / 3 + 7, logical.length + 100, logical.length - 97};
    for (int64_t x : xs)
        for (int64_t y : ys) DrawCharacter(&canvas, logical, x, y, c, fontDpi, fontDpi, deviceDpi);
    return canvas;
}

using DrawingCase = std::tuple<Orientation, std::pair<int, int>>;

class CharacterBlocks : public testing::TestWithParam<DrawingCase> {};

TEST_P(CharacterBlocks, LandOnTheDotsOfTheirRowsDrawnOneAtATime) {
    const auto [orientation, dpis] = GetParam();
    const auto [fontDpi, deviceDpi] = dpis;
    StoredCharacter blocks;
    blocks.descriptor = RepeatingCharacter();
    blocks.data.assign(kRows.begin(), kRows.end());
    const std::vector<unsigned char> bitmap =
        ReferenceCharacterBitmap(blocks.descriptor, blocks.data.data(), static_cast<long>(blocks.data.size()));
    const StoredCharacter rows = RowByRowCharacter(blocks.descriptor, bitmap);

    const PageCanvas expected = Drawn(rows, orientation, fontDpi, deviceDpi);
    const PageCanvas drawn = Drawn(blocks, orientation, fontDpi, deviceDpi);
    ASSERT_TRUE(CanvasHasDots(expected));
    const size_t size = static_cast<size_t>(expected.rowBytes * expected.height);
    EXPECT_TRUE(std::memcmp(drawn.bits.data(), expected.bits.data(), size) == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, CharacterBlocks,
    testing::Combine(testing::Values(kPortrait, kLandscape, kReversePortrait, kReverseLandscape),
                     // Font dots finer than the sheet's, as fine, coarser, and at odd ratios.
                     testing::Values(std::pair{600, 300}, std::pair{300, 300}, std::pair{1200, 300},
                                     std::pair{7200, 600}, std::pair{300, 97}, std::pair{75, 600},
                                     std::pair{400, 150})));

TEST(CharacterBlocks, ComeFromTheDataNotTheCharactersSize) {
    // The largest character there is, with one byte of each kind of data:
    // one block each, however many dots the character could hold.
    CharacterDescriptor d;
    d.width = 16384;
    d.height = 16384;
    for (int bitmapClass : {1, 2}) {
        d.bitmapClass = bitmapClass;
        const std::string data = bitmapClass == 1 ? std::string("\x3c", 1) : std::string("\xff\x02\x04", 3);
        std::vector<DotBlock> blocks;
        VisitDotBlocks(d, reinterpret_cast<const unsigned char *>(data.data()), static_cast<long>(data.size()),
                       [&blocks](const DotBlock &b) { blocks.push_back(b); });
        ASSERT_EQ(blocks.size(), 1U) << "class " << bitmapClass;
        const DotBlock want = bitmapClass == 1 ? DotBlock{0, 1, 2, 6} : DotBlock{0, 256, 2, 6};
        EXPECT_EQ(blocks[0].top, want.top);
        EXPECT_EQ(blocks[0].bottom, want.bottom);
        EXPECT_EQ(blocks[0].left, want.left);
        EXPECT_EQ(blocks[0].right, want.right);
    }
}

}  // namespace
