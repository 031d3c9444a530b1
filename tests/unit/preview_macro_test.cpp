// Macros run as a printer runs them: definitions stored, executed and
// called, the overlay drawn last on each page, permanence, deletion, the
// nesting limit, the memory bound, and the preview of a stream that only
// stores macros. Pages are whole letter sheets: the first cursor position
// is dot (75, 187); ESC*p300x300Y is dot (375, 450), 300 dots below the
// half-inch top margin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/pcl_render.h"

namespace {

// ESC&f<id>y0X, the body, ESC&f1X.
std::string Define(int id, const std::string &body) {
    return Esc("ESC&f" + std::to_string(id) + "y0X") + body + Esc("ESC&f1X");
}

std::string Use(int id, int control) {
    return Esc("ESC&f" + std::to_string(id) + "y" + std::to_string(control) + "X");
}

const std::string kAt300 = Esc("ESC*p300x300Y") + DotRaster();  // a dot at (375, 450)
const Dot kOverlayDot{375, 450};

Dots With(Dots dots, const Dots &more) {
    dots.insert(more.begin(), more.end());
    return dots;
}

std::string Notice(size_t offset, const std::string &what) {
    return "pcltopbm: byte offset " + std::to_string(offset) + ": " + what + "\n";
}

struct MacroCase {
    const char *name;
    std::string stream;
    std::vector<Dots> pages;
    std::string messages;
};

void PrintTo(const MacroCase &c, std::ostream *os) { *os << c.name; }

class Macros : public testing::TestWithParam<MacroCase> {};

TEST_P(Macros, RunAsAPrinterRunsThem) {
    const MacroCase &c = GetParam();
    const Rendered r = Render(c.stream);
    ASSERT_EQ(r.status, kRenderDone) << r.messages;
    EXPECT_EQ(r.pages, c.pages);
    EXPECT_EQ(r.messages, c.messages);
}

// A buffer of 16 bytes filled 5 bytes a read: the bytes of a definition
// come in pieces, and those read past its end must not become part of it.
TEST_P(Macros, RunTheSameThroughASmallBuffer) {
    const MacroCase &c = GetParam();
    const Rendered r = Render(c.stream, 300, Reading{16, 5});
    ASSERT_EQ(r.status, kRenderDone) << r.messages;
    EXPECT_EQ(r.pages, c.pages);
    EXPECT_EQ(r.messages, c.messages);
}

// An overlay of a dot at (375, 450), permanent, enabled.
const std::string kOverlay = Define(1, kAt300) + Esc("ESC&f10XESC&f4X");

// The job sets units of 1/600 inch and a raster resolution of 150 before
// its dot at (500, 500) 600ths; the overlay, run in the default
// environment at the first cursor position, draws a 4 x 4 dot of 75 dpi at
// (75, 187). After it the job's settings and cursor are back: the second
// page's 2 x 2 dot stands at the same column, at the top of the page.
const std::string kDefaultsOverlay = Define(1, Esc("ESC*r1A") + Row("\x80") + Esc("ESC*rB")) + Use(1, 4) +
                                     Esc("ESC&u600DESC*t150RESC*p1000x1000YESC*r1A") + Row("\x80") +
                                     Esc("ESC*rB") + "\f" + Esc("ESC*r1A") + Row("\x80") + Esc("ESC*rB");

// Macro 1 draws a dot, moves 10 dots right and calls itself: three run.
const std::string kSelfCall = Define(1, DotRaster() + Esc("ESC*p+10X") + Use(1, 3));

// Macro n draws a dot one column right of the last and calls n + 1; 4
// would be the fourth macro running.
std::string ChainLink(int n) {
    return Define(n, DotRaster(std::string(1, static_cast<char>(0x80 >> n))) + Use(n + 1, 3));
}
const std::string kChain = ChainLink(1) + ChainLink(2) + ChainLink(3) + ChainLink(4);

// A macro that changes the raster resolution and moves the cursor; the
// job's raster after it runs at 300 dpi unless the change stayed.
const std::string kSetsResolution = Esc("ESC*t300R") + Define(1, Esc("ESC*t150RESC*p+100X"));
const std::string kJobRaster = Esc("ESC*r1A") + Row("\x80") + Esc("ESC*rB");

// Raster data that holds the bytes of ESC&f1X: the definition goes on.
const std::string kLookAlike = "\x1b&f1X";

// Two definitions in a stream that prints no page, the second after a
// move: each is drawn on its own page from where its definition began.
const std::string kBeforeFirst = Esc("ESC*t150RESC*p100x0Y");
const std::string kFirst = Define(3, Esc("ESC*r1A") + Row("\x80") + Esc("ESC*rB"));
const std::string kSecond = Define(5, DotRaster());

const std::string kNeverRunPrefix = DotRaster();

INSTANTIATE_TEST_SUITE_P(
    Rendering, Macros,
    testing::Values(
        // The definition draws nothing; the overlay is drawn on each of the
        // three pages, the last ended by the reset.
        MacroCase{"OverlayOnThreePages",
                  kOverlay + DotRaster("\x40") + "\f" + DotRaster("\x20") + "\f" + DotRaster("\x10") + Esc("ESCE"),
                  {{{76, 187}, kOverlayDot}, {{77, 187}, kOverlayDot}, {{78, 187}, kOverlayDot}},
                  ""},
        MacroCase{"OverlayRunsInTheDefaultEnvironment", kDefaultsOverlay,
                  {With(Picture(575, 650, {"##", "##"}), Picture(75, 187, {"####", "####", "####", "####"})),
                   With(Picture(575, 187, {"##", "##"}), Picture(75, 187, {"####", "####", "####", "####"}))},
                  ""},
        // A page that holds only text is printed, with the overlay.
        MacroCase{"OverlayOnAPageOfText", kOverlay + "Hi\f", {{kOverlayDot}},
                  Notice(kOverlay.size(), "text is not drawn")},
        // A reset prints the page with the overlay and ends it; so do a page
        // size, an orientation and a page length, even the ones in force
        // (a page length leaves the cursor where it was).
        MacroCase{"OverlayGoneAfterReset", kOverlay + DotRaster("\x40") + Esc("ESCE") + DotRaster("\x20"),
                  {{{76, 187}, kOverlayDot}, {{77, 187}}}, ""},
        MacroCase{"OverlayGoneAfterUniversalExit",
                  kOverlay + DotRaster("\x40") + Esc("ESC%-12345X@PJL ENTER LANGUAGE = PCL\n") + DotRaster("\x20"),
                  {{{76, 187}, kOverlayDot}, {{77, 187}}}, ""},
        // A permanent macro survives the reset and is enabled again.
        MacroCase{"OverlayEnabledAgainAfterReset", kOverlay + Esc("ESCE") + Use(1, 4) + DotRaster("\x40"),
                  {{{76, 187}, kOverlayDot}}, ""},
        MacroCase{"OverlayGoneAfterPageSize", kOverlay + DotRaster("\x40") + Esc("ESC&l2A") + DotRaster("\x20"),
                  {{{76, 187}, kOverlayDot}, {{77, 187}}}, ""},
        MacroCase{"OverlayGoneAfterOrientation", kOverlay + DotRaster("\x40") + Esc("ESC&l0O") + DotRaster("\x20"),
                  {{{76, 187}, kOverlayDot}, {{77, 187}}}, ""},
        MacroCase{"OverlayGoneAfterPageLength", kOverlay + DotRaster("\x40") + Esc("ESC&l66P") + DotRaster("\x20"),
                  {{{76, 187}, kOverlayDot}, {{77, 188}}}, ""},
        MacroCase{"OverlayDisabled", kOverlay + DotRaster("\x40") + "\f" + Esc("ESC&f5X") + DotRaster("\x20"),
                  {{{76, 187}, kOverlayDot}, {{77, 187}}}, ""},
        // Executed, its resolution stays: a 2 x 2 dot; called, the
        // environment comes back but the cursor stays moved.
        MacroCase{"ExecuteKeepsTheChanges", kSetsResolution + Use(1, 2) + kJobRaster,
                  {Picture(175, 187, {"##", "##"})}, ""},
        MacroCase{"CallRestoresTheEnvironmentButNotTheCursor", kSetsResolution + Use(1, 3) + kJobRaster,
                  {Picture(175, 187, {"#"})}, ""},
        // A call that turns the page prints the job's page, then its own;
        // the job's page comes back, with the cursor the macro left (9
        // dots right after a row laid down the landscape sheet).
        MacroCase{"CallThatTurnsThePage", DotRaster() + Define(1, Esc("ESC&l1OESC*p+10X") + DotRaster()) +
                                              Use(1, 3) + DotRaster("\x40"),
                  {{{75, 187}}, {{187, 3230}}, {{85, 187}}}, ""},
        // Nesting: three macros run, one inside the other; the fourth is not.
        MacroCase{"NestingTwoLevels", kChain + Use(1, 3),
                  {{{76, 187}, {77, 188}, {78, 189}}},
                  Notice(ChainLink(1).size() + ChainLink(2).size() + Esc("ESC&f3y0X").size() + DotRaster().size(),
                         "a macro run from a macro two levels deep is not run") +
                      Notice(ChainLink(1).size() + ChainLink(2).size() + ChainLink(3).size(),
                             "macro 4 is stored but never run")},
        MacroCase{"SelfCallEndsAtTheLimit", kSelfCall + Use(1, 3), {{{75, 187}, {85, 188}, {95, 189}}},
                  Notice(Esc("ESC&f1y0X").size() + 22 + Esc("ESC*p+10X").size(),
                         "a macro run from a macro two levels deep is not run")},
        // Definitions are temporary until made permanent; a reset deletes
        // the temporary ones.
        MacroCase{"PermanentStaysAcrossAReset",
                  Define(1, DotRaster()) + Define(2, DotRaster("\x40")) + Esc("ESC&f10XESCE") + Use(1, 3) + Use(2, 3),
                  {{{76, 187}}},
                  Notice(Define(1, DotRaster()).size() + Define(2, DotRaster("\x40")).size() + 8,
                         "macro 1 is not defined; it is not run")},
        MacroCase{"MadeTemporaryAgain",
                  Define(1, DotRaster()) + Esc("ESC&f10XESC&f9XESCE") + Use(1, 3) + DotRaster("\x40"),
                  {{{76, 187}}},
                  Notice(Define(1, DotRaster()).size() + 13, "macro 1 is not defined; it is not run")},
        MacroCase{"DeleteOne", Define(1, DotRaster()) + Define(2, DotRaster("\x40")) + Use(1, 8) + Use(1, 3) + Use(2, 3),
                  {{{76, 187}}},
                  Notice(Define(1, DotRaster()).size() + Define(2, DotRaster("\x40")).size() + Use(1, 8).size(),
                         "macro 1 is not defined; it is not run")},
        MacroCase{"DeleteTemporary",
                  Define(1, DotRaster()) + Define(2, DotRaster("\x40")) + Esc("ESC&f10XESC&f7X") + Use(1, 3) +
                      Use(2, 3),
                  {{{76, 187}}},
                  Notice(Define(1, DotRaster()).size() + Define(2, DotRaster("\x40")).size() + 11,
                         "macro 1 is not defined; it is not run")},
        MacroCase{"DeleteAll",
                  Define(1, DotRaster()) + Esc("ESC&f10X") + Define(2, DotRaster("\x40")) + Esc("ESC&f6X") +
                      Use(1, 3) + Use(2, 3) + DotRaster("\x20"),
                  {{{77, 187}}},
                  Notice(Define(1, DotRaster()).size() + 6 + Define(2, DotRaster("\x40")).size() + 5,
                         "macro 1 is not defined; it is not run")},
        // Deleting the overlay's macro ends the overlay.
        MacroCase{"DeletingTheOverlayEndsIt", kOverlay + DotRaster("\x40") + "\f" + Use(1, 8) + Define(1, kAt300) +
                                                  DotRaster("\x20"),
                  {{{76, 187}, kOverlayDot}, {{77, 187}}},
                  Notice(kOverlay.size() + DotRaster().size() + 1 + Use(1, 8).size(), "macro 1 is stored but never run")},
        // A redefinition replaces the macro.
        MacroCase{"Redefined", Define(1, DotRaster()) + Define(1, DotRaster("\x40")) + Use(1, 3),
                  {{{76, 187}}}, ""},
        // Inside a macro a reset and macro control other than call and
        // execute are not performed: one page, and macro 1 stays.
        MacroCase{"NoResetOrDeleteInsideAMacro",
                  Define(1, DotRaster() + Esc("ESCEESC&f6X") + DotRaster("\x40")) + Use(1, 3) + "\f" + Use(1, 3),
                  {{{75, 187}, {76, 188}}, {{75, 187}, {76, 188}}},
                  Notice(Esc("ESC&f1y0X").size() + 22,
                         "macro control other than call and execute, and resets, are not performed inside a "
                         "macro")},
        // Data is stepped over whole: the end command inside it is data.
        MacroCase{"DataThatLooksLikeTheEndIsStored",
                  Define(1, Esc("ESC*t300RESC*r1A") + Row(kLookAlike) + Esc("ESC*rB")) + Use(1, 3),
                  {Picture(75, 187, {"...##.##..#..##..##..##...##...#.#.##"})}, ""},
        // A stream that prints pages and stores a macro it never runs.
        MacroCase{"StoredButNeverRun", kNeverRunPrefix + Define(4, DotRaster("\x40")), {{{75, 187}}},
                  Notice(kNeverRunPrefix.size(), "macro 4 is stored but never run")},
        // A stream that prints no page: each macro on a page of its own, in
        // the order of their IDs, from where its definition began.
        MacroCase{"StoredMacrosPreviewed", kBeforeFirst + kFirst + Esc("ESC*p+50X") + kSecond,
                  {Picture(175, 150, {"##", "##"}), {{225, 150}}},
                  Notice(kBeforeFirst.size(),
                         "the input prints no page but stores macro 3: it is drawn on a page of its own, called "
                         "from where its definition begins") +
                      Notice(kBeforeFirst.size() + kFirst.size() + Esc("ESC*p+50X").size(),
                             "the input prints no page but stores macro 5: it is drawn on a page of its own, called "
                             "from where its definition begins")}),
    [](const testing::TestParamInfo<MacroCase> &info) { return std::string(info.param.name); });

// The memory for macros holds 100 bytes here: a definition of 100 bytes
// fits, one more does not, and nor does the next once the first is held.
TEST(Macros, ADefinitionPastTheMemoryIsDropped) {
    PreviewSettings settings;
    settings.page = PageByName("letter");
    settings.macroMemory = 100;
    const std::string fits = DotRaster() + std::string(100 - DotRaster().size(), '\0');
    const std::string tooLong = fits + std::string(1, '\0');
    const std::string afterFirst = Define(1, fits);
    const std::string stream = afterFirst + Define(2, DotRaster("\x40")) + Define(3, tooLong) + Use(1, 3) +
                               Use(2, 3) + Use(3, 3);
    for (const Reading &reading : {Reading{}, Reading{16, 5}}) {
        const Rendered r = RenderWith(stream, settings, reading);
        ASSERT_EQ(r.status, kRenderDone) << r.messages;
        EXPECT_EQ(r.pages, (std::vector<Dots>{{{75, 187}}}));
        const size_t secondEnd = afterFirst.size() + Define(2, DotRaster("\x40")).size() - Esc("ESC&f1X").size();
        const size_t thirdEnd = afterFirst.size() + Define(2, DotRaster("\x40")).size() + Define(3, tooLong).size() -
                                Esc("ESC&f1X").size();
        EXPECT_EQ(r.messages,
                  Notice(secondEnd, "macro 2 does not fit in the 100 bytes of macro memory; its definition is dropped") +
                      Notice(thirdEnd, "macro 3 does not fit in the 100 bytes of macro memory; its definition is "
                                       "dropped") +
                      Notice(stream.size() - Use(3, 3).size() - Use(2, 3).size(), "macro 2 is not defined; it is not run"));
    }
}

// A caller that must finish quickly bounds the runs: the fourth of five
// calls and the fifth are skipped, with one notice; unbounded, all five run.
// Each dot's raster leaves the cursor a row lower.
TEST(Macros, RunsPastTheCallersBoundAreSkipped) {
    const std::string defined = Define(1, DotRaster() + Esc("ESC*p+10X"));
    std::string stream = defined;
    for (int i = 0; i < 5; ++i) stream += Use(1, 3);
    PreviewSettings settings;
    settings.page = PageByName("letter");
    for (const Reading &reading : {Reading{}, Reading{16, 5}}) {
        settings.macroRuns = -1;
        Rendered r = RenderWith(stream, settings, reading);
        ASSERT_EQ(r.status, kRenderDone) << r.messages;
        EXPECT_EQ(r.pages, (std::vector<Dots>{{{75, 187}, {85, 188}, {95, 189}, {105, 190}, {115, 191}}}));
        EXPECT_EQ(r.messages, "");
        settings.macroRuns = 3;
        r = RenderWith(stream, settings, reading);
        ASSERT_EQ(r.status, kRenderDone) << r.messages;
        EXPECT_EQ(r.pages, (std::vector<Dots>{{{75, 187}, {85, 188}, {95, 189}}}));
        EXPECT_EQ(r.messages,
                  Notice(defined.size() + 3 * Use(1, 3).size(), "macro runs beyond the first 3 are not run"));
    }
}

}  // namespace
