// Streams rendered on whole letter pages: where each dot lands, by the
// printer's rules for the cursor, the raster settings and the command syntax.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/pcl_render.h"

namespace {

struct PlaceCase {
    const char *name;
    std::string stream;
    int resolution;
    Dots expected;
};

void PrintTo(const PlaceCase &c, std::ostream *os) { *os << c.name; }

class Placement : public testing::TestWithParam<PlaceCase> {};

TEST_P(Placement, DrawsTheDotsWhereAPrinterWould) {
    const PlaceCase &c = GetParam();
    const Rendered r = Render(c.stream, c.resolution);
    ASSERT_EQ(r.status, kRenderDone) << r.messages;
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_EQ(r.pages[0], c.expected);
}

// A buffer of 16 bytes, filled 5 bytes a read: commands and their data are
// cut by the reads anywhere, and data longer than the buffer is read
// through in pieces.
const Reading kSmallBuffer{16, 5};

TEST_P(Placement, DrawsTheSameThroughASmallBuffer) {
    const PlaceCase &c = GetParam();
    const Rendered r = Render(c.stream, c.resolution, kSmallBuffer);
    ASSERT_EQ(r.status, kRenderDone) << r.messages;
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_EQ(r.pages[0], c.expected);
}

const std::string kZero(1, '\0');

INSTANTIATE_TEST_SUITE_P(
    Rendering, Placement,
    testing::Values(
        // The first cursor position: the logical page's left edge, 187.5
        // dots down, which lands on dot row 187.
        PlaceCase{"FirstDotAtCursorHome", DotRaster(), 300, Picture(75, 187, {"#"})},
        PlaceCase{"FirstDotAt100Dpi", Esc("ESC*t100RESC*r1A") + Row("\x80"), 100, Picture(25, 62, {"#"})},
        PlaceCase{"FirstDotAt150Dpi", DotRaster(), 150, Picture(37, 94, {"#"})},
        PlaceCase{"FirstDotAt600Dpi", DotRaster(), 600, Picture(150, 375, {"##", "##"})},
        PlaceCase{"ResolutionIs75UntilSet", Esc("ESC*r1A") + Row("\x80"), 300,
                  Picture(75, 187, {"####", "####", "####", "####"})},
        PlaceCase{"Resolution150IsTwoByTwo", Esc("ESC*t150RESC*r1A") + Row("\xA0"), 300,
                  Picture(75, 187, {"##..##", "##..##"})},
        // Raster dot i covers columns floor(1.5 i) to floor(1.5 (i + 1)) - 1.
        PlaceCase{"Resolution200Rounding", Esc("ESC*t200RESC*r1A") + Row("\xA0") + Row("\x40"), 300,
                  Picture(75, 187, {"#..#", ".##.", ".##."})},
        PlaceCase{"Resolution600AnyDotSetsTheCell",
                  Esc("ESC*t600RESC*r1A") + Row("\x60") + Row("\x80") + Row("\x10") + Row(kZero), 300,
                  Picture(75, 187, {"##", ".#"})},
        PlaceCase{"UnsupportedResolutionGoesUp", Esc("ESC*t120RESC*r1A") + Row("\x80"), 300,
                  Picture(75, 187, {"##", "##"})},
        PlaceCase{"StartAtLeftEdge", Esc("ESC*p300XESC*t300RESC*r0A") + Row("\x80"), 300, Picture(75, 187, {"#"})},
        PlaceCase{"StartAtCursor", Esc("ESC*p300XESC*t300RESC*r1A") + Row("\x80"), 300, Picture(375, 187, {"#"})},
        PlaceCase{"Start2IsLeftEdge", Esc("ESC*p300XESC*t300RESC*r2A") + Row("\x80"), 300, Picture(75, 187, {"#"})},
        PlaceCase{"Start3IsCursor", Esc("ESC*p300XESC*t300RESC*r3A") + Row("\x80"), 300, Picture(375, 187, {"#"})},
        PlaceCase{"ImpliedStartAtLeftEdge", Esc("ESC*p300XESC*t300R") + Row("\x80"), 300, Picture(75, 187, {"#"})},
        // An implied start keeps the last raster's left margin, not the cursor.
        PlaceCase{"ImpliedStartKeepsLastMargin",
                  Esc("ESC*p10XESC*t300RESC*r1A") + Row("\x80") + Esc("ESC*rBESC*p+5XESC*p+5Y") + Row("\x80"), 300,
                  Picture(85, 187, {"#", ".", ".", ".", ".", ".", "#"})},
        PlaceCase{"SourceWidthClips", Esc("ESC*r5SESC*t300RESC*r1A") + Row("\xFF\xFF"), 300,
                  Picture(75, 187, {"#####"})},
        // Two rows of a source height of 2 are drawn, the third dropped;
        // the next raster starts two rows down.
        PlaceCase{"SourceHeightDropsRows",
                  Esc("ESC*r2TESC*t300RESC*r1A") + Row("\x80") + Row("\x80") + Row("\xFF") + Esc("ESC*rBESC*r1A") +
                      Row("\x40"),
                  300, Picture(75, 187, {"#.", "#.", ".#"})},
        PlaceCase{"SourceHeightMovesExactly",
                  Esc("ESC*r4TESC*t300RESC*r1A") + Row("\x80") + Esc("ESC*rBESC*r1A") + Row("\x40"), 300,
                  Picture(75, 187, {"#.", "..", "..", "..", ".#"})},
        PlaceCase{"NextRasterBelowTheLast",
                  DotRaster() + Esc("ESC*t150RESC*r1A") + Row("\x40") + Esc("ESC*rB") + DotRaster(), 300,
                  Picture(75, 187, {"#..", "..##", "..##", "#"})},
        // ESC*p moves in 300 dpi units, signed moves relative, and the cursor
        // stays on the logical page.
        PlaceCase{"PclUnitMoves", Esc("ESC*p+30XESC*p-10XESC*p5Y") + DotRaster() + Esc("ESC*p-50X") + DotRaster(),
                  300, Picture(75, 155, {"....................#", "#"})},
        // 10.5 decipoints are 4.375 dots: dot 4; 1 decipoint below the top
        // margin (row 150) is 0.42 dot: row 150; 2 decipoints, 0.83: row 151.
        PlaceCase{"DecipointMovesRoundToTheDotReached",
                  Esc("ESC&a10.5HESC&a1V") + DotRaster() + Esc("ESC&a2V") + DotRaster() + Esc("ESC&a0HESC&a720V") +
                      DotRaster(),
                  300, [] {
                      Dots d = Picture(79, 150, {"#", "#"});
                      d.insert({75, 450});
                      return d;
                  }()},
        // Rows and columns: 1/6 and 1/10 inch; row 0 is the first line.
        PlaceCase{"RowsAndColumns", Esc("ESC&a2CESC&a1R") + DotRaster() + Esc("ESC&a+1RESC&a-1C") + DotRaster(), 300,
                  Dots{{135, 237}, {105, 288}}},
        PlaceCase{"PushAndPop",
                  Esc("ESC&fSESC*p+100XESC*p+10Y") + DotRaster() + Esc("ESC&f1S") + DotRaster("\x40"), 300,
                  Dots{{175, 197}, {76, 187}}},
        PlaceCase{"PopWithoutPushIgnored", Esc("ESC*p+10XESC&f1S") + DotRaster(), 300, Picture(85, 187, {"#"})},
        // Each row, and each row of a Y offset, moves down one raster row;
        // a Y offset clears the seed row, so the empty delta row repeats blank.
        PlaceCase{"YOffsetMovesAndClearsSeed",
                  Esc("ESC*t300RESC*r1AESC*b3M") + Row(std::string("\0\x80", 2)) + Esc("ESC*b1Y") + Row("") +
                      Row(std::string("\0\x40", 2)),
                  300, Picture(75, 187, {"#.", "..", "..", ".#"})},
        PlaceCase{"EmptyDeltaRowRepeats", Esc("ESC*t300RESC*r1AESC*b3M") + Row(std::string("\0\x80", 2)) + Row("") + Row(""),
                  300, Picture(75, 187, {"#", "#", "#"})},
        PlaceCase{"EmptyReplacementRowRepeats",
                  Esc("ESC*t300RESC*r1AESC*b9M") + Row(std::string("\0\xC0", 2)) + Row("") + Row("\x08\x40"), 300,
                  Picture(75, 187, {"##", "##", "##.......#"})},
        PlaceCase{"EmptyUnencodedRowIsBlank", Esc("ESC*t300RESC*r1A") + Row("\x80") + Row("") + Row("\x80"), 300,
                  Picture(75, 187, {"#", ".", "#"})},
        PlaceCase{"StartClearsSeed",
                  Esc("ESC*t300RESC*r1AESC*b3M") + Row(std::string("\0\x80", 2)) + Esc("ESC*rBESC*r1A") + Row("") +
                      Row(std::string("\0\x40", 2)),
                  300, Picture(75, 187, {"#.", "..", ".#"})},
        // A monochrome printer clears the seed row after each adaptive block.
        PlaceCase{"AdaptiveBlockClearsSeed",
                  Esc("ESC*t300RESC*r1AESC*b5M") + Row(std::string("\0\0\x01\x80\x05\0\x01", 7)) + Esc("ESC*b3M") +
                      Row("") + Row(std::string("\0\x40", 2)),
                  300, Picture(75, 187, {"#.", "#.", "..", ".#"})},
        PlaceCase{"RunLengthRows", Esc("ESC*t300RESC*r1AESC*b1M") + Row(std::string("\x01\xF0\x00\x81", 4)), 300,
                  Picture(75, 187, {"####....####....#......#"})},
        // ESC*rC sets compression back to 0: the lone byte is then a row,
        // where mode 1 would have ignored it. ESC*rB keeps mode 1.
        PlaceCase{"EndWithCResetsCompression",
                  Esc("ESC*t300RESC*b1MESC*r1A") + Row(std::string("\0\x80", 2)) + Esc("ESC*rCESC*r1A") + Row("\x80"),
                  300, Picture(75, 187, {"#", "#"})},
        PlaceCase{"EndWithBKeepsCompression",
                  Esc("ESC*t300RESC*b1MESC*r1A") + Row(std::string("\0\x80", 2)) + Esc("ESC*rBESC*r1A") + Row("\x80") +
                      Row(std::string("\0\x80", 2)),
                  300, Picture(75, 187, {"#", ".", "#"})},
        PlaceCase{"SettingsCarryOverAFormFeed", Esc("ESC*t150RESC*r3SESC*b1M") + "\f" + Esc("ESC*r1A") +
                                                    Row(std::string("\0\xFF", 2)),
                  300, Picture(75, 187, {"######", "######"})},
        PlaceCase{"ResetBringsBack75", Esc("ESC*t150RESC*b1MESC*r3SESCE") + Esc("ESC*r1A") + Row("\x80"), 300,
                  Picture(75, 187, {"####", "####", "####", "####"})},
        // Combined commands: lower-case terminators, data after a lower-case w.
        PlaceCase{"CombinedCommands",
                  Esc("ESC*t300r1AESC*b1m2W") + std::string("\0\x80", 2) + Esc("ESC*b0m1w") + "\x40" + "1W\x20", 300,
                  Picture(75, 187, {"#..", ".#.", "..#"})},
        // Data of other commands is stepped over whole, whatever it holds.
        // The two bytes of transparent print data print as two characters
        // (the cursor moves two columns), never as the reset they spell.
        PlaceCase{"DataOfOtherCommandsSkipped",
                  Esc("ESC)s12W") + Esc("ESC*b1W\xFFxxxxxx") + Esc("ESC(s2WESCE") + Esc("ESC&p2XESCE") +
                      Esc("ESC*b2V\xFF\xFF") + Esc("ESC*c2Wab") + Esc("ESC*v1W\x0c") + DotRaster(),
                  300, Picture(135, 187, {"#"})},
        PlaceCase{"PageSizeA4", Esc("ESC&l26A") + DotRaster(), 300, Picture(71, 187, {"#"})},
        // A macro definition is stored, not drawn, and leaves the cursor as
        // it found it.
        PlaceCase{"MacroDefinitionIsStoredNotDrawn",
                  Esc("ESC&f5yXESC*p+20X") + DotRaster() + Esc("ESC&f1XESC&f10X") + DotRaster("\x40"), 300,
                  Dots{{76, 187}}},
        PlaceCase{"RasterClippedToLogicalPage", Esc("ESC*p2399X") + DotRaster("\xC0"), 300, Picture(2474, 187, {"#"})},
        PlaceCase{"TextMovesTheCursor", "AB" + DotRaster(), 300, Picture(135, 187, {"#"})},
        // Longer than the small buffer: a font header full of escapes, and a
        // PackBits row of 30 no-ops before its literal byte.
        PlaceCase{"LongDataReadThrough",
                  Esc("ESC)s40W") + Esc(std::string(10, 'x') + "ESC*b1W" + std::string(25, 'y')) +
                      Esc("ESC*t300RESC*r1AESC*b2M") + Row(std::string(30, '\x80') + std::string("\x00\xA0", 2)),
                  300, Picture(75, 187, {"#.#"})},
        // A compressed macro: the method changes between rows, every row
        // updates the seed row whatever its method, and ESC*b0M after the
        // end (outside raster graphics) holds for the next raster.
        PlaceCase{"MethodChangesBetweenRows",
                  Esc("ESC*t300RESC*r1AESC*b2M") + Row(std::string("\x00\xF0", 2)) + Esc("ESC*b3M") +
                      Row(std::string("\x20\x0F\x00", 3)) + Esc("ESC*b2M") + Row("\xFF\x81") + Esc("ESC*b3M") +
                      Row(std::string("\x00\x18", 2)) + Esc("ESC*rBESC*b0M") + DotRaster(),
                  300, Picture(75, 187, {"####", "....####", "#......##......#", "...##...#......#", "#"})},
        // The literal announces 6 bytes, 2 follow: the row ends there, and the
        // next row is read where its command begins.
        PlaceCase{"LongRowEndsInsideACode",
                  Esc("ESC*t300RESC*r1AESC*b2M") + Row(std::string(20, '\x80') + "\x05\xFF\x0F") +
                      Esc("ESC*b0M") + Row("\x80"),
                  300, Picture(75, 187, {"########....####", "#"})},
        // ESC*b#Y moves only inside raster graphics: before the first raster
        // and after an end it is ignored, and it starts none.
        PlaceCase{"YOffsetOutsideRasterIgnored",
                  Esc("ESC*p300XESC*b5Y") + Esc("ESC*t300R") + Row("\x80") + Esc("ESC*rBESC*b3Y") + DotRaster(),
                  300, Picture(75, 187, {"#", "#"})}),
    [](const testing::TestParamInfo<PlaceCase> &info) { return std::string(info.param.name); });

TEST(Rendering, PagesEndAtFormFeedAndResetBlankPagesAreLeftOut) {
    const Rendered r = Render(std::string("\f") + DotRaster() + "\f\f" + Esc("ESCE") + DotRaster("\x40") + Esc("ESCE"));
    ASSERT_EQ(r.status, kRenderDone);
    EXPECT_EQ(r.pages, (std::vector<Dots>{{{75, 187}}, {{76, 187}}}));
}

struct NoticeCase {
    const char *name;
    std::string stream;
    std::string messages;
    Dots expected;
};

void PrintTo(const NoticeCase &c, std::ostream *os) { *os << c.name; }

class Notices : public testing::TestWithParam<NoticeCase> {};

TEST_P(Notices, SayOnceWhatIsNotDrawn) {
    const NoticeCase &c = GetParam();
    const Rendered r = Render(c.stream);
    EXPECT_EQ(r.messages, c.messages);
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_EQ(r.pages[0], c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rendering, Notices,
    testing::Values(
        NoticeCase{"Text", "Hi" + DotRaster() + "there",
                   "pcltopbm: byte offset 0: text is not drawn\n", Picture(135, 187, {"#"})},
        // The rows of a mode it cannot read are skipped; they move nothing.
        NoticeCase{"UnknownCompressionMode",
                   Esc("ESC*b7MESC*t300RESC*r1A") + Row("\xFF") + Row("\xFF") + Esc("ESC*b0M") + Row("\x80"),
                   "pcltopbm: byte offset 17: compression mode 7 is not supported; its rows are skipped\n",
                   Picture(75, 187, {"#"})},
        NoticeCase{"AdaptiveUnknownRowCommand",
                   Esc("ESC*b5MESC*t300RESC*r1A") + Row(std::string("\0\0\x01\x80\x09\0\x01\xFF", 8)),
                   "pcltopbm: byte offset 26: row command 9 in an adaptive compression block is not known; the rest "
                   "of the block is skipped\n",
                   Picture(75, 187, {"#"})},
        NoticeCase{"UndefinedMacroCalled", DotRaster() + Esc("ESC&f5y3XESC&f2X"),
                   "pcltopbm: byte offset 22: macro 5 is not defined; it is not run\n", Picture(75, 187, {"#"})},
        NoticeCase{"VectorGraphics", Esc("ESC%0BIN;PD100,100;") + Esc("ESC%0A") + DotRaster(),
                   "pcltopbm: byte offset 0: HP-GL/2 vector graphics are not drawn\n", Picture(75, 187, {"#"})},
        NoticeCase{"PjlLinesAreNotText", Esc("ESC%-12345X@PJL ENTER LANGUAGE = PCL\r\n@PJL COMMENT x\n") + DotRaster(),
                   "", Picture(75, 187, {"#"})}),
    [](const testing::TestParamInfo<NoticeCase> &info) { return std::string(info.param.name); });

TEST(Rendering, TruncatedInputFailsNamingTheOffset) {
    // Data that fits in the buffer is found short before the command is
    // run; longer data while it is read through: the same message.
    for (const Reading &reading : {Reading{}, kSmallBuffer}) {
        const Rendered count = Render(DotRaster() + Esc("ESC*b99999999W") + "abc", 300, reading);
        EXPECT_EQ(count.status, kRenderFailed);
        EXPECT_EQ(count.messages,
                  "pcltopbm: byte offset 22: ESC*b99999999W announces 99999999 data bytes, but only 3 follow\n");
        EXPECT_TRUE(count.pages.empty());
        const Rendered font = Render(DotRaster() + Esc("ESC)s40W") + std::string(39, 'z'), 300, reading);
        EXPECT_EQ(font.messages, "pcltopbm: byte offset 22: ESC)s40W announces 40 data bytes, but only 39 follow\n");
        const Rendered escape = Render(DotRaster() + Esc("ESC*r1"), 300, reading);
        EXPECT_EQ(escape.status, kRenderFailed);
        EXPECT_EQ(escape.messages, "pcltopbm: byte offset 22: the input ends inside an escape sequence\n");
    }
}

TEST(Rendering, ReadErrorEndsTheRunAfterTheFinishedPages) {
    const std::string first = DotRaster() + "\f";
    Reading failing = kSmallBuffer;
    failing.failAfter = static_cast<long>(first.size()) + 3;
    const Rendered r = Render(first + DotRaster("\x40") + "\f", 300, failing);
    EXPECT_EQ(r.status, kRenderFailed);
    EXPECT_EQ(r.messages, "pcltopbm: cannot read memory: Input/output error\n");
    EXPECT_EQ(r.pages, (std::vector<Dots>{{{75, 187}}}));
}

TEST(Rendering, NothingDrawnIsSaid) {
    const Rendered r = Render(Esc("ESCEESC*t300RESC*r1A") + Row(std::string(4, '\0')) + Esc("ESC*rB\fESCE"));
    EXPECT_EQ(r.status, kRenderNothing);
    EXPECT_EQ(r.messages, "pcltopbm: the input draws nothing\n");
}

TEST(Rendering, RowsBelowThePageCostNothing) {
    // 65535 repeats per block, many blocks: all below the page bottom.
    std::string stream = Esc("ESC*t300RESC*p3000YESC*r1AESC*b5M");
    for (int i = 0; i < 2000; ++i) stream += Row(std::string("\0\0\x01\xFF\x05\xFF\xFF", 7));
    stream += Esc("ESC*rBESC*p0YESC*b0M") + DotRaster();
    const Rendered r = Render(stream);
    ASSERT_EQ(r.status, kRenderDone);
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_EQ(r.pages[0].size(), 8u * 150 + 1);  // rows 3150 to 3299 of the first block, and the dot
}

}  // namespace
