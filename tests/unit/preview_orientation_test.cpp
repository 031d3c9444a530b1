// Logical pages in the four orientations and on the envelope sizes, and
// raster graphics laid in the logical page's orientation (presentation
// mode 0) or along the sheet (mode 3). Every page is the sheet as it leaves
// the printer; the dots expected are worked out by hand:
//
// A letter sheet is 2550 x 3300 dots. In portrait the logical page spans
// columns 75 to 2474 and every row; in landscape every column and rows 60
// to 3239. Landscape turns it a quarter counter-clockwise: x runs up the
// sheet from row 3240, y rightward from column 0; reverse portrait half a
// turn (x leftward from column 2475, y up from row 3300); reverse
// landscape three quarters (x down from row 60, y leftward from column
// 2550). The first cursor position is x = 0, y = 187.5 (the half-inch top
// margin and 3/4 of a 50-dot line). A dot at (x, y) covers the square from
// there one dot in +x and +y, so in mode 0 its device dot lies on the sheet
// where those directions point. In mode 3 a raster keeps the half turn of
// the orientation and drops the quarter turn: its rows go rightward and
// down the sheet from the cursor's point in portrait and landscape,
// leftward and up in reverse portrait and reverse landscape; started at
// the left graphics margin (ESC*r0A) in landscape or reverse landscape,
// they begin 1/6 inch (50 dots) in from the logical page's edge. A point
// half-way between dots goes to the lower one on the sheet (187.5: 187).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/pcl_render.h"

namespace {

struct TurnCase {
    const char *name;
    std::string stream;
    Dots expected;
};

void PrintTo(const TurnCase &c, std::ostream *os) { *os << c.name; }

class Orientations : public testing::TestWithParam<TurnCase> {};

TEST_P(Orientations, PlaceTheDotsAsTheSheetComesOut) {
    const TurnCase &c = GetParam();
    const Rendered r = Render(c.stream);
    ASSERT_EQ(r.status, kRenderDone) << r.messages;
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_EQ(r.pages[0], c.expected);
    EXPECT_EQ(r.messages, "");
}

// The raster's shape: two dots in its first row, one in its second.
const std::string kShape = Esc("ESC*t300RESC*r1A") + Row("\xC0") + Row("\x80") + Esc("ESC*rB");

// At x = 100, y = 200; then dots after moves of +30 in x, -5 in y, -40 in
// x and +10 in y, each raster leaving the cursor a row further in y: at
// (100, 200), (130, 201), (130, 197), (90, 208).
const std::string kMoves = Esc("ESC*p100x50Y") + DotRaster() + Esc("ESC*p+30X") + DotRaster() + Esc("ESC*p-5Y") +
                           DotRaster() + Esc("ESC*p-40XESC*p+10Y") + DotRaster();

// Past the far corner and back one dot: x = width - 1, y = length - 1; of a
// raster two dots wide and two rows high only that corner dot is inside.
const std::string kFarCorner =
    Esc("ESC*p9999x9999YESC*p-1x-1YESC*t300RESC*r1A") + Row("\xC0") + Row("\xC0") + Esc("ESC*rB");

const std::string kMode0 = Esc("ESC*r0F");

INSTANTIATE_TEST_SUITE_P(
    Rendering, Orientations,
    testing::Values(
        TurnCase{"PortraitHome", Esc("ESC&l0O") + kMode0 + DotRaster(), {{75, 187}}},
        TurnCase{"PortraitShape", Esc("ESC&l0OESC*p100x50Y") + kMode0 + kShape, Picture(175, 200, {"##", "#."})},
        TurnCase{"PortraitMoves", Esc("ESC&l0O") + kMode0 + kMoves, {{175, 200}, {205, 201}, {205, 197}, {165, 208}}},
        TurnCase{"PortraitFarCorner", Esc("ESC&l0O") + kMode0 + kFarCorner, {{2474, 3299}}},
        // Mode 3 in portrait lays the rows as mode 0 does, from the logical
        // page's left edge at the left graphics margin.
        TurnCase{"PortraitSheetShape", Esc("ESC&l0OESC*p100x50Y") + kShape, Picture(175, 200, {"##", "#."})},
        TurnCase{"PortraitSheetStartAtLeftEdge",
                 Esc("ESC&l0OESC*p100x50YESC*t300RESC*r0A") + Row("\x80") + Esc("ESC*rB"), {{75, 200}}},
        // Column y, row 3239 - x.
        TurnCase{"LandscapeHome", Esc("ESC&l1O") + kMode0 + DotRaster(), {{187, 3239}}},
        TurnCase{"LandscapeShape", Esc("ESC&l1OESC*p100x50Y") + kMode0 + kShape,
                 {{200, 3139}, {200, 3138}, {201, 3139}}},
        TurnCase{"LandscapeMoves", Esc("ESC&l1O") + kMode0 + kMoves, {{200, 3139}, {201, 3109}, {197, 3109}, {208, 3149}}},
        // x = 3179, y = 2549: the top right corner of the sheet's logical page.
        TurnCase{"LandscapeFarCorner", Esc("ESC&l1O") + kMode0 + kFarCorner, {{2549, 60}}},
        // Mode 3 at x = 10: the point is row 3230, and the rows go down the
        // sheet, to the left on the landscape page.
        TurnCase{"LandscapeSheetRows", Esc("ESC&l1OESC*p+10X") + DotRaster(), {{187, 3230}}},
        TurnCase{"LandscapeSheetShape", Esc("ESC&l1OESC*p100x50Y") + kShape, Picture(200, 3140, {"##", "#."})},
        // At x = 1 the second row, at x = -1, is off the logical page.
        TurnCase{"LandscapeSheetClipped", Esc("ESC&l1OESC*p1X") + Esc("ESC*t300RESC*r1A") + Row("\x80") +
                                              Row("\x80") + Esc("ESC*rB"),
                 {{187, 3239}}},
        // Column 2474 - x, row 3299 - y; 3300 - 187.5 rounds to 3112.
        TurnCase{"ReversePortraitHome", Esc("ESC&l2O") + kMode0 + DotRaster(), {{2474, 3111}}},
        TurnCase{"ReversePortraitShape", Esc("ESC&l2OESC*p100x50Y") + kMode0 + kShape,
                 {{2374, 3099}, {2373, 3099}, {2374, 3098}}},
        TurnCase{"ReversePortraitMoves", Esc("ESC&l2O") + kMode0 + kMoves,
                 {{2374, 3099}, {2344, 3098}, {2344, 3102}, {2384, 3091}}},
        TurnCase{"ReversePortraitFarCorner", Esc("ESC&l2O") + kMode0 + kFarCorner, {{75, 0}}},
        // Mode 3 in reverse portrait lays the rows as mode 0 does.
        TurnCase{"ReversePortraitSheetShape", Esc("ESC&l2OESC*p100x50Y") + kShape,
                 {{2374, 3099}, {2373, 3099}, {2374, 3098}}},
        // The second raster starts a row up, where the first left the cursor.
        TurnCase{"ReversePortraitSheetNextRaster", Esc("ESC&l2OESC*p100x50Y") + DotRaster() + DotRaster("\x40"),
                 {{2374, 3099}, {2373, 3098}}},
        TurnCase{"ReversePortraitSheetStartAtLeftEdge",
                 Esc("ESC&l2OESC*p100x50YESC*t300RESC*r0A") + Row("\x80") + Esc("ESC*rB"), {{2474, 3099}}},
        // Column 2549 - y, row 60 + x; 2550 - 187.5 rounds to 2362.
        TurnCase{"ReverseLandscapeHome", Esc("ESC&l3O") + kMode0 + DotRaster(), {{2361, 60}}},
        TurnCase{"ReverseLandscapeShape", Esc("ESC&l3OESC*p100x50Y") + kMode0 + kShape,
                 {{2349, 160}, {2349, 161}, {2348, 160}}},
        TurnCase{"ReverseLandscapeMoves", Esc("ESC&l3O") + kMode0 + kMoves,
                 {{2349, 160}, {2348, 190}, {2352, 190}, {2341, 150}}},
        TurnCase{"ReverseLandscapeFarCorner", Esc("ESC&l3O") + kMode0 + kFarCorner, {{0, 3239}}},
        // Mode 3 at x = 10: the point is column 2362.5, row 70; the dot lies
        // left of it and above.
        TurnCase{"ReverseLandscapeSheetRows", Esc("ESC&l3OESC*p+10X") + DotRaster(), {{2361, 69}}},
        TurnCase{"ReverseLandscapeSheetShape", Esc("ESC&l3OESC*p100x50Y") + kShape,
                 {{2349, 159}, {2348, 159}, {2349, 158}}},
        TurnCase{"ReverseLandscapeSheetNextRaster", Esc("ESC&l3OESC*p100x50Y") + DotRaster() + DotRaster("\x40"),
                 {{2349, 159}, {2348, 158}}},
        // Rows leftward from 50 dots in from the sheet's right edge.
        TurnCase{"ReverseLandscapeSheetStartAtLeftEdge",
                 Esc("ESC&l3OESC*p100x50YESC*t300RESC*r0A") + Row("\x80") + Esc("ESC*rB"), {{2499, 159}}},
        // A start at the left graphics margin keeps its margin for the
        // raster that a row starts after it.
        TurnCase{"ReverseLandscapeSheetImpliedStart",
                 Esc("ESC&l3OESC*p100x50YESC*t300RESC*r0A") + Row("\x80") + Esc("ESC*rBESC*p+5XESC*p+5Y") + Row("\x40"),
                 {{2499, 159}, {2498, 163}}},
        // The left raster margin in mode 0 is the logical page's left edge
        // (row 3240 in landscape), in mode 3 50 dots in from the sheet's
        // left edge.
        TurnCase{"LandscapeStartAtLeftEdge", Esc("ESC&l1OESC*p100x50Y") + kMode0 + Esc("ESC*t300RESC*r0A") +
                                                 Row("\x80") + Esc("ESC*rB"),
                 {{200, 3239}}},
        TurnCase{"LandscapeSheetStartAtLeftEdge", Esc("ESC&l1OESC*p100x50YESC*t300RESC*r0A") + Row("\x80") +
                                                      Esc("ESC*rB"),
                 {{50, 3140}}},
        // 150 dpi in mode 0: each dot 2 x 2, rows two dots apart leftward.
        TurnCase{"LandscapeScaled", Esc("ESC&l1OESC*p100x50Y") + kMode0 + Esc("ESC*t150RESC*r1A") + Row("\x80") +
                                        Row("\x40") + Esc("ESC*rB"),
                 Picture(200, 3136, {"..##", "..##", "##..", "##.."})}),
    [](const testing::TestParamInfo<TurnCase> &info) { return std::string(info.param.name); });

TEST(Orientation, ALandscapeRasterInMode3AtTheLeftEdgeIsOffThePage) {
    // Its rows go to the left of x = 0: that is why download /L moves the
    // cursor right by the picture's height first.
    const Rendered r = Render(Esc("ESC&l1O") + DotRaster());
    EXPECT_EQ(r.status, kRenderNothing);
}

TEST(Orientation, AReverseLandscapeRasterInMode3AtTheTopEdgeIsOffThePage) {
    // Its rows go up from x = 0, the logical page's top edge on the sheet.
    const Rendered r = Render(Esc("ESC&l3O") + DotRaster());
    EXPECT_EQ(r.status, kRenderNothing);
}

TEST(Orientation, ACommandEndsAPageWithDotsAndResetsThePageSettings) {
    // Columns of 60 dots and a top margin of two 50-dot lines; row 0 is 3/4
    // of a line below it. ESC&l1O ends that page, and the next one has
    // columns of 30 dots and a half-inch top margin again, while the
    // raster resolution stays 150.
    const std::string stream = Esc("ESC&k24HESC&l2EESC&a0RESC*t150RESC*r1A") + Row("\x80") +
                               Esc("ESC*rBESC&l1O") + "A" + Esc("ESC*r0FESC*r1A") + Row("\x80") + Esc("ESC*rB");
    const Rendered r = Render(stream);
    ASSERT_EQ(r.status, kRenderDone) << r.messages;
    // The second raster, after one character, at x = 30, y = 187.5.
    EXPECT_EQ(r.pages, (std::vector<Dots>{Picture(75, 137, {"##", "##"}), Picture(187, 3208, {"##", "##"})}));
}

TEST(Orientation, StaysAcrossAPageSizeAndGoesBackWithAReset) {
    PreviewSettings settings;
    settings.page = PageByName("letter");
    settings.orientation = kReverseLandscape;
    // Com-10 in reverse landscape, then ESC E: letter in reverse landscape
    // again, the orientation the job began with.
    const std::string stream = Esc("ESC&l81AESC*r0F") + DotRaster() + Esc("ESCE") + Esc("ESC&l0O") + DotRaster() +
                               Esc("ESCEESC*r0F") + DotRaster();
    const Rendered r = RenderWith(stream, settings);
    ASSERT_EQ(r.status, kRenderDone) << r.messages;
    EXPECT_EQ(r.pages, (std::vector<Dots>{{{1048, 60}}, {{75, 187}}, {{2361, 60}}}));
}

TEST(Orientation, PresentationModeIsLockedInsideARasterAndResetByEscE) {
    // ESC*r0F inside the raster is ignored: the second raster, 9 dots
    // further right on the landscape page, is still laid along the sheet
    // (mode 0 would put it a row higher). After ESC E mode 3 is back.
    const std::string stream = Esc("ESC&l1OESC*p+10XESC*t300RESC*r1AESC*r0F") + Row("\x80") + Esc("ESC*rB") +
                               Esc("ESC*p+10X") + DotRaster() + Esc("ESC*r0FESCEESC&l1OESC*p+10X") + DotRaster();
    const Rendered r = Render(stream);
    ASSERT_EQ(r.status, kRenderDone) << r.messages;
    EXPECT_EQ(r.pages, (std::vector<Dots>{{{187, 3230}, {187, 3221}}, {{187, 3230}}}));
}

// The envelope sizes: the sheet, its logical page in portrait and in
// landscape. The first dot in portrait stands at the left inset; the far
// corner in portrait at the right inset and the bottom, in landscape at the
// sheet's right edge and the top inset.
struct EnvelopeCase {
    const char *name;
    int code;
    int inset;            // in portrait
    long farPortraitX, farPortraitY;
    long farLandscapeX, farLandscapeY;
};

void PrintTo(const EnvelopeCase &c, std::ostream *os) { *os << c.name; }

class Envelopes : public testing::TestWithParam<EnvelopeCase> {};

TEST_P(Envelopes, HaveTheirLogicalPagesInBothOrientations) {
    const EnvelopeCase &c = GetParam();
    const std::string size = Esc("ESC&l" + std::to_string(c.code) + "AESC*r0F");
    const Rendered r = Render(size + DotRaster() + "\f" + kFarCorner + Esc("ESC&l1O") + kFarCorner);
    ASSERT_EQ(r.status, kRenderDone) << r.messages;
    EXPECT_EQ(r.pages, (std::vector<Dots>{{{c.inset, 187}},
                                          {{c.farPortraitX, c.farPortraitY}},
                                          {{c.farLandscapeX, c.farLandscapeY}}}));
}

// Com-10 1237 x 2850 dots, insets 75 and 60; Monarch 1162 x 2250, 75 and
// 60; DL 1299 x 2598, 71 and 59; C5 1913 x 2704, 71 and 59.
INSTANTIATE_TEST_SUITE_P(Rendering, Envelopes,
                         testing::Values(EnvelopeCase{"Com10", 81, 75, 1161, 2849, 1236, 60},
                                         EnvelopeCase{"Monarch", 80, 75, 1086, 2249, 1161, 60},
                                         EnvelopeCase{"DL", 90, 71, 1227, 2597, 1298, 59},
                                         EnvelopeCase{"C5", 91, 71, 1841, 2703, 1912, 59}),
                         [](const testing::TestParamInfo<EnvelopeCase> &info) { return std::string(info.param.name); });

}  // namespace
