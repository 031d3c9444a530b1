// Landscape macros end to end: the move that opens the macro, the details
// lines, and the refusal of a file the scan cannot read.
#include <gtest/gtest.h>

#include "tests/support/converter_run.h"
#include "tests/support/download_run.h"
#include "tests/support/pcx_builder.h"
#include "tests/support/raster_reader.h"
#include "tests/support/test_pictures.h"

namespace {

std::string Rows(int count) {
    std::string rows;
    for (int i = 0; i < count; ++i) rows += Esc("ESC*b1W") + "\x80";
    return rows;
}

// 300 rows at 100 dpi: 900 dots high.
const std::string k900Dots = Esc("ESC*t100RESC*r1A") + Rows(300) + Esc("ESC*rB");
// The same rows started at the left margin.
const std::string kLeftMargin = Esc("ESC*t100RESC*r0A") + Rows(300) + Esc("ESC*rB");
// Its first command is not a resolution: not measured.
const std::string kNoResolution = Esc("ESC*r1AESC*t100R") + Rows(300) + Esc("ESC*rB");

struct LandscapeCase {
    const char *name;
    std::string macro;
    std::vector<std::string> args;  // after the file name ENV.PCL
    std::string opening;            // ESC spelled out; the file and the closing follow
    std::string closing;
    std::string stdoutAfterBanner;
    int exitStatus = 0;
};

void PrintTo(const LandscapeCase &c, std::ostream *os) { *os << c.name; }

class DownloadLandscape : public testing::TestWithParam<LandscapeCase> {};

TEST_P(DownloadLandscape, OpensMacroWithMove) {
    const LandscapeCase &c = GetParam();
    PortFile port("lpt1");
    TempDir dir;
    WriteFileBytes(dir / "ENV.PCL", c.macro);
    std::vector<std::string> args{"ENV.PCL"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ProgramResult r = RunDownload(dir, args);
    EXPECT_EQ(r.out, kDownloadBanner + c.stdoutAfterBanner);
    EXPECT_EQ(r.exitStatus, c.exitStatus);
    std::string expected = c.opening.empty() ? "" : Esc(c.opening) + c.macro + Esc(c.closing);
    EXPECT_EQ(port.Received(), expected);
}

const std::string kSent31 = "\nDownloading ENV.PCL as a permanent macro #31 to LPT1 OK\n";

INSTANTIATE_TEST_SUITE_P(
    Download, DownloadLandscape,
    testing::Values(
        LandscapeCase{"CursorRestore", k900Dots, {"/M31", "/C", "/L"}, "ESC&f31yXESC&fSESC*p+900X",
                      "ESC&f1SESC&f1XESC&f10X", kSent31},
        LandscapeCase{"Details", k900Dots, {"/M31", "/C", "/L", "/D"}, "ESC&f31yXESC&fSESC*p+900X",
                      "ESC&f1SESC&f1XESC&f10X",
                      "Resolution 100\nRows 300\n" + kSent31 + "Horizontal adjustment of 900 dots made.\n"},
        LandscapeCase{"OverlayTemporary", k900Dots, {"/M4", "/O", "/T", "/l"}, "ESC&f4yXESC*p+900X",
                      "ESC&f1XESC&f9XESC&f4X", "\nDownloading ENV.PCL as a temporary overlay macro #4 to LPT1 OK\n"},
        LandscapeCase{"LeftMarginNoMove", kLeftMargin, {"/M31", "/L", "/D"}, "ESC&f31yX", "ESC&f1XESC&f10X",
                      "Resolution 100\nRows 300\n" + kSent31},
        LandscapeCase{"NotMeasuredNoMove", kNoResolution, {"/M31", "/L", "/D"}, "ESC&f31yX", "ESC&f1XESC&f10X",
                      "Rows 0\n" + kSent31},
        LandscapeCase{"DetailsWithoutLandscapePrintNothing", k900Dots, {"/M31", "/D"}, "ESC&f31yX",
                      "ESC&f1XESC&f10X", kSent31},
        LandscapeCase{"FailedSendNoAdjustmentLine", k900Dots, {"/M31", "/L", "/D", "/3"}, "", "",
                      "Resolution 100\nRows 300\nUnsuccessful\n", 1}),
    [](const testing::TestParamInfo<LandscapeCase> &info) { return std::string(info.param.name); });

TEST(DownloadLandscapeScan, MissingFileShowsUsageAndSendsNothing) {
    PortFile port("lpt1");
    TempDir dir;
    ProgramResult r = RunDownload(dir, {"MISSING.PCL", "/M5", "/L", "/D"});
    EXPECT_EQ(r.out, kDownloadBanner + kDownloadUsage);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(port.Received(), "");
}

// The road of a picture: 300 scanlines converted at /X3 measure 900 dots.
TEST(DownloadLandscapeScan, MeasuresConverterOutput) {
    BitMatrix picture(8, 300);
    for (int y = 0; y < 300; y += 2) picture.set(y % 8, y);
    picture.set(0, 299);
    TempDir dir;
    WriteFileBytes(dir / "ENV.PCX", MakePcx(picture));
    ASSERT_EQ(RunBitloom(dir, {"/X3", "ENV"}).exitStatus, 0);
    PortFile port("lpt1");
    ProgramResult r = RunDownload(dir, {"ENV.PCL", "/M20", "/L", "/D"});
    EXPECT_EQ(r.out, kDownloadBanner + "Resolution 100\nRows 300\n" +
                         "\nDownloading ENV.PCL as a permanent macro #20 to LPT1 OK\n" +
                         "Horizontal adjustment of 900 dots made.\n");
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(port.Received(), Esc("ESC&f20yXESC*p+900X") + ReadFileBytes(dir / "ENV.PCL") + Esc("ESC&f1XESC&f10X"));
}

// A compressed macro moves the cursor as far as the uncompressed one: the
// method changes between its rows do not end the count, and the rows of
// method-5 blocks, their runs of blank and repeated rows among them, count
// as the rows they print, across every block.
TEST(DownloadLandscapeScan, CompressedMacroMovesAsFar) {
    const std::vector<std::pair<std::string, std::string>> pictures = {
        {"logo", ReadFileBytes(std::string(TEST_SOURCE_DIR) + "/examples/logo.pcx")},
        {"text page", MakePcx(TextPage(1))}};
    for (const auto &[picture, pcx] : pictures) {
        SCOPED_TRACE(picture);
        TempDir dir;
        WriteFileBytes(dir / "ENV.PCX", pcx);
        ASSERT_EQ(RunBitloom(dir, {"/X2", "/L1", "ENV", "PLAIN"}).exitStatus, 0);
        for (const std::string method : {"/C", "/C2", "/C3", "/C5"}) {
            SCOPED_TRACE(method);
            ASSERT_EQ(RunBitloom(dir, {"/X2", "/L1", method, "ENV", "SMALL"}).exitStatus, 0);
            RasterFile small = ReadRaster(ReadFileBytes(dir / "SMALL.PCL"));
            if (method == "/C" && picture == "logo") {
                ASSERT_GT(small.modeCommands, 3) << "the test needs a macro that changes method between rows";
            }
            if (method == "/C5") {
                ASSERT_GE(small.blockSizes.size(), picture == "logo" ? 1u : 2u) << "the test needs method-5 blocks";
            }
            // Its height: every row of the uncompressed macro, 2 dots each at 150 dpi.
            const size_t rows = ReadRaster(ReadFileBytes(dir / "PLAIN.PCL")).rows.size();
            EXPECT_EQ(small.rows.size(), rows);
            const std::string dots = std::to_string(2 * rows);
            for (const std::string name : {"PLAIN.PCL", "SMALL.PCL"}) {
                PortFile port("lpt1");
                ProgramResult r = RunDownload(dir, {name, "/M21", "/L", "/C", "/D"});
                EXPECT_EQ(r.out, kDownloadBanner + "Resolution 150\nRows " + std::to_string(rows) + "\n" +
                                     "\nDownloading " + name + " as a permanent macro #21 to LPT1 OK\n" +
                                     "Horizontal adjustment of " + dots + " dots made.\n");
                const std::string expected = Esc("ESC&f21yXESC&fSESC*p+" + dots + "X") + ReadFileBytes(dir / name) +
                                             Esc("ESC&f1SESC&f1XESC&f10X");
                EXPECT_TRUE(port.Received() == expected) << name;
            }
        }
    }
}

}  // namespace
