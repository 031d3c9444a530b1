// The landscape scan over small macro files: the converter's own output,
// hand-made rasters and hostile files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "converter/run_control.h"
#include "download/landscape_scan.h"
#include "tests/support/files.h"
#include "tests/support/pcx_builder.h"

namespace {

struct ScanResult {
    int status;
    int adjustment;
    bool leftMargin;
    std::string printed;  // with details on
};

// Scans twice, with and without details: the figures must not depend on it,
// and only the run with details prints.
ScanResult ScanFile(const std::string &path) {
    DownloadSettings quiet;
    testing::internal::CaptureStdout();
    int quietStatus = LandscapeScan(path.c_str(), &quiet);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    DownloadSettings detailed;
    detailed.details = true;
    testing::internal::CaptureStdout();
    int status = LandscapeScan(path.c_str(), &detailed);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(quietStatus, status);
    EXPECT_EQ(quiet.landscapeAdjustment, detailed.landscapeAdjustment);
    EXPECT_EQ(quiet.leftMargin, detailed.leftMargin);
    return ScanResult{status, detailed.landscapeAdjustment, detailed.leftMargin, printed};
}

ScanResult ScanBytes(const std::string &bytes) {
    TempDir dir;
    WriteFileBytes(dir / "M.PCL", bytes);
    return ScanFile(dir / "M.PCL");
}

// count rows of one data byte each, as "ESC*b1W" and the byte.
std::string DataRows(int count) {
    std::string rows;
    for (int i = 0; i < count; ++i) rows += Esc("ESC*b1W") + "\x80";
    return rows;
}

struct ScanCase {
    const char *name;
    std::string bytes;
    int adjustment;
    bool leftMargin;
    std::string printed;
};

void PrintTo(const ScanCase &c, std::ostream *os) { *os << c.name; }

class LandscapeScanTable : public testing::TestWithParam<ScanCase> {};

TEST_P(LandscapeScanTable, MeasuresFirstRasterBlock) {
    const ScanCase &c = GetParam();
    ScanResult r = ScanBytes(c.bytes);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.adjustment, c.adjustment);
    EXPECT_EQ(r.leftMargin, c.leftMargin);
    EXPECT_EQ(r.printed, c.printed);
}

const std::string kStart300 = Esc("ESC*t300RESC*r1A");
const std::string kEnd = Esc("ESC*rB");

// A file whose first row's count is the largest that fits: the step over
// its data goes 32770 bytes on, where the second row's count stands. Bytes
// without an ESC come first, so that a step counted in 16 bits, which goes
// 32766 bytes back, would land in bytes already read.
std::string LargestCountFile() {
    return std::string(40000, 'x') + kStart300 + Esc("ESC*b32767W") + std::string(32767, '\0') +
           Esc("ESC*b1W") + "\x80" + kEnd;
}

INSTANTIATE_TEST_SUITE_P(
    Download, LandscapeScanTable,
    testing::Values(
        ScanCase{"NoCountBlankRows", kStart300 + Esc("ESC*bWESC*bWESC*b1W") + "\x80" + Esc("ESC*bW") + kEnd, 4,
                 false, "Resolution 300\nRows 4\n"},
        ScanCase{"MultiDigitCounts", Esc("ESC*t150RESC*r1AESC*b12W") + std::string(12, '\x7f') + Esc("ESC*b0W") + kEnd,
                 4, false, "Resolution 150\nRows 2\n"},
        ScanCase{"CompressionModeBeforeFirstRow", Esc("ESC*t300RESC*r1AESC*b2MESC*bM") + DataRows(3) + kEnd, 3, false,
                 "Resolution 300\nRows 3\n"},
        // Compressed macros set the method between rows where it changes,
        // and set it back after the end command.
        ScanCase{"ModeChangesBetweenRowsStepOver",
                 kStart300 + Esc("ESC*b2M") + DataRows(2) + Esc("ESC*b3M") + DataRows(3) + Esc("ESC*bM") + DataRows(1) +
                     Esc("ESC*b0M") + DataRows(1) + kEnd + Esc("ESC*b0M"),
                 7, false, "Resolution 300\nRows 7\n"},
        ScanCase{"ModeCommandJustBeforeEnd", kStart300 + DataRows(2) + Esc("ESC*b0M") + kEnd + DataRows(5), 2, false,
                 "Resolution 300\nRows 2\n"},
        ScanCase{"CombinedModeAndCount",
                 kStart300 + Esc("ESC*b2m2W") + "\x01\x80" + Esc("ESC*b3m12W") + std::string(12, 'M') + DataRows(1) + kEnd,
                 3, false, "Resolution 300\nRows 3\n"},
        ScanCase{"LeftMarginThenModeChanges", Esc("ESC*t150RESC*r0AESC*b2M") + DataRows(2) + Esc("ESC*b3M") + DataRows(2) +
                     kEnd,
                 8, true, "Resolution 150\nRows 4\n"},
        // Method 5: a block holds rows, runs of empty rows and of copies;
        // each counts as the rows it prints.
        ScanCase{"AdaptiveBlockRowsAndRuns",
                 kStart300 + Esc("ESC*b5MESC*b17W") + std::string("\0\0\1\x80\4\0\3\2\0\2\0\x80\5\0\2", 15) +
                     "\3\0" + kEnd + Esc("ESC*b0M"),
                 7, false, "Resolution 300\nRows 7\n"},
        ScanCase{"AdaptiveRunsAboveAByteTwoBlocks",
                 Esc("ESC*t150RESC*r1AESC*b5MESC*b7W") + std::string("\4\1\x2c\0\0\1\x80", 7) + Esc("ESC*b6W") +
                     std::string("\0\0\1\x80\5\0", 6) + Esc("ESC*b3W") + std::string("\5\0\1", 3) + kEnd,
                 2 * 303, false, "Resolution 150\nRows 303\n"},
        ScanCase{"AdaptiveCombinedModeAndCount", kStart300 + Esc("ESC*b5m6W") + std::string("\4\0\2\5\0\3", 6) + kEnd,
                 5, false, "Resolution 300\nRows 5\n"},
        ScanCase{"AdaptiveThenDeltaRowAgain",
                 kStart300 + Esc("ESC*b5MESC*b3W") + std::string("\4\0\3", 3) + Esc("ESC*b3MESC*b2W") + "\0\x80" + kEnd,
                 4, false, "Resolution 300\nRows 4\n"},
        ScanCase{"AdaptiveAfterLeftMarginStart",
                 Esc("ESC*t300RESC*r0AESC*b5MESC*b3W") + std::string("\4\0\4", 3) + kEnd, 4, true,
                 "Resolution 300\nRows 4\n"},
        // An unknown command skips the rest of its block; an entry cut off
        // by the block's end counts no more; a row's bytes end with their
        // block; a block under 3 bytes prints one row.
        ScanCase{"AdaptiveUnknownCommandEndsItsBlock",
                 kStart300 + Esc("ESC*b5MESC*b10W") + std::string("\0\0\1\x80\x09\0\0\4\0\x32", 10) +
                     Esc("ESC*b4W") + std::string("\0\0\1\x80", 4) + kEnd,
                 2, false, "Resolution 300\nRows 2\n"},
        ScanCase{"AdaptiveEntriesCutByTheirBlock",
                 kStart300 + Esc("ESC*b5MESC*b5W") + std::string("\0\0\x09\x80\x80", 5) + Esc("ESC*b5W") +
                     std::string("\4\0\3\5\0", 5) + Esc("ESC*b1W") + "\x80" + Esc("ESC*b0W") + kEnd,
                 6, false, "Resolution 300\nRows 6\n"},
        // The file ends inside a block: what it holds counts, and the
        // count ends there.
        ScanCase{"AdaptiveBlockCutShort", kStart300 + Esc("ESC*b5MESC*b20W") + std::string("\4\0\2\0\0\1\x80\5\0", 9),
                 3, false, "Resolution 300\nRows 3\n"},
        ScanCase{"AdaptiveRowDataCutShort", kStart300 + Esc("ESC*b5MESC*b20W") + std::string("\4\0\2\0\0\x09\x80", 7),
                 3, false, "Resolution 300\nRows 3\n"},
        ScanCase{"EscapesInsideRowDataSkipped", kStart300 + Esc("ESC*b3WESC*tESC*b2WESC*") + kEnd, 2, false,
                 "Resolution 300\nRows 2\n"},
        ScanCase{"OtherCommandsBeforeRowsIgnored", Esc("ESC*t300RESC&l1OESC*r3FESC*r0FESC*r1A") + DataRows(5) + kEnd,
                 5, false, "Resolution 300\nRows 5\n"},
        ScanCase{"AmpersandGroupBTakenAsRow", Esc("ESC*t300RESC*r1AESC&b1W") + "\x80" + DataRows(1) + kEnd, 2,
                 false, "Resolution 300\nRows 2\n"},
        ScanCase{"FirstEscapeNotResolution", Esc("ESC*r1AESC*t150R") + DataRows(3) + kEnd, 0, false, "Rows 0\n"},
        ScanCase{"NoEscapeAtAll", "just some text\r\n", 0, false, "Rows 0\n"},
        ScanCase{"EmptyFile", "", 0, false, "Rows 0\n"},
        ScanCase{"Resolution200OneDotARow", Esc("ESC*t200RESC*r1A") + DataRows(200) + kEnd, 200, false,
                 "Resolution 200\nRows 200\n"},
        ScanCase{"ResolutionAbove300", Esc("ESC*t600RESC*r1A") + DataRows(10) + kEnd, 0, false,
                 "Resolution 600\nRows 10\n"},
        ScanCase{"TwoResolutionsLastUsed", Esc("ESC*t300RESC*t100RESC*r1A") + DataRows(7) + kEnd, 21, false,
                 "Resolution 300\nResolution 100\nRows 7\n"},
        ScanCase{"OnlySecondBlockIgnored", kStart300 + DataRows(2) + kEnd + Esc("ESC*t75RESC*r1A") + DataRows(9) + kEnd,
                 2, false, "Resolution 300\nRows 2\n"},
        // Starts at the left margin: no move is wanted, but the rows are
        // counted for the details line.
        ScanCase{"NoRowsEndBeforeAnyRow", kStart300 + kEnd, 0, true, "Resolution 300\nRows 0\n"},
        ScanCase{"LeftMarginStart", Esc("ESC*t150RESC*r0A") + DataRows(3) + Esc("ESC*b0W") + kEnd, 8, true,
                 "Resolution 150\nRows 4\n"},
        ScanCase{"LeftMarginWithoutParameter", Esc("ESC*t300RESC*rAESC*b2M") + DataRows(2) + kEnd, 2, true,
                 "Resolution 300\nRows 2\n"},
        ScanCase{"LeftMarginFollowedByOtherCommand", Esc("ESC*t300RESC*r0AESC*r3F") + DataRows(2) + kEnd, 0, true,
                 "Resolution 300\nRows 0\n"},
        // Hostile files: each must end, and never count a field twice.
        ScanCase{"CountWrapsNegative", kStart300 + DataRows(2) + Esc("ESC*b40000W") + DataRows(4) + kEnd, 2, false,
                 "Resolution 300\nRows 2\n"},
        ScanCase{"CountTooLong", kStart300 + Esc("ESC*b123456W") + DataRows(4), 0, false, "Resolution 300\nRows 0\n"},
        ScanCase{"SeekPastEnd", kStart300 + DataRows(1) + Esc("ESC*b900W") + "\x01\x02", 2, false,
                 "Resolution 300\nRows 2\n"},
        ScanCase{"LargestCountSteppedForward", LargestCountFile(), 2, false, "Resolution 300\nRows 2\n"},
        ScanCase{"AllEscapeBytes", std::string(5000, '\x1b'), 0, false, "Rows 0\n"},
        ScanCase{"EscapeBytesAfterResolution", Esc("ESC*t300R") + std::string(5001, '\x1b'), 0, false,
                 "Resolution 300\nRows 0\n"},
        ScanCase{"EndsInsideEscape", Esc("ESC*t300RESC*"), 0, false, "Resolution 300\nRows 0\n"},
        ScanCase{"EndsInsideRowCommand", Esc("ESC*t300RESC*r1AESC*b1"), 0, false, "Resolution 300\nRows 0\n"},
        ScanCase{"ResolutionFieldTooLong", Esc("ESC*t12345RESC*r1A") + DataRows(3), 0, false, "Rows 0\n"},
        ScanCase{"ResolutionFieldUnterminated", Esc("ESC*t30"), 0, false, "Rows 0\n"},
        // Bytes above 127 count as negative digits: -56 - 48 = -104, then -1144.
        ScanCase{"ResolutionFieldNegativeGarbage", Esc("ESC*t\xc8\xc8RESC*r1A") + DataRows(3), 0, false,
                 "Resolution -1144\nRows 0\n"},
        ScanCase{"ResolutionFieldLetters", Esc("ESC*tabcRESC*r1A") + DataRows(3), 0, false,
                 "Resolution 5451\nRows 3\n"}),
    [](const testing::TestParamInfo<ScanCase> &info) { return std::string(info.param.name); });

TEST(LandscapeScan, UnreadableFileIsRefused) {
    TempDir dir;
    DownloadSettings settings;
    EXPECT_EQ(LandscapeScan((dir / "MISSING.PCL").c_str(), &settings), -1);
    EXPECT_EQ(LandscapeScan(dir.path().c_str(), &settings), -1);
}

// A million rows of "ESC*bW": the count ends, and, counted in 16 bits,
// is 1000000 - 15 * 65536.
TEST(LandscapeScan, EndsOnHugeFileOfTinyRows) {
    std::string bytes = kStart300;
    for (int i = 0; i < 1000000; ++i) bytes += Esc("ESC*bW");
    bytes += kEnd;
    ScanResult r = ScanBytes(bytes);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.adjustment, 16960);
    EXPECT_EQ(r.printed, "Resolution 300\nRows 16960\n");
}

// The file is read through a window of 64 KiB: every command, count field
// and step over row data that straddles the window's edge must give what
// the scan of the file held whole gives.
TEST(LandscapeScan, WindowEdgesChangeNothing) {
    const std::vector<std::string> bodies = {
        Esc("ESC*t150RESC*r1A") + DataRows(40) + kEnd,
        Esc("ESC*t100RESC*b2MESC*r1AESC*b2M") + DataRows(5) + kEnd,
        Esc("ESC*t300RESC*r0AESC*b2MESC*b1W") + "\x80" + Esc("ESC*b0W") + kEnd,
        Esc("ESC*t300RESC*r1AESC*b3M") + DataRows(2) + Esc("ESC*b2M") + DataRows(1) + Esc("ESC*b12M") + DataRows(3) +
            Esc("ESC*b0m1W") + "\x80" + kEnd + Esc("ESC*b0M"),
        Esc("ESC*t300RESC*r1AESC*b5MESC*b10W") + std::string("\4\0\x20\0\0\1\x80\5\1\0", 10) +
            Esc("ESC*b3W") + std::string("\4\0\2", 3) + Esc("ESC*b3MESC*b1W") + "\x80" + kEnd + Esc("ESC*b0M"),
        Esc("ESC*t75RESC*r1AESC*b12345W") + std::string(12345, '\x7f') + Esc("ESC*bWESC*b32767W") +
            std::string(32767, '\x01') + Esc("ESC*b1W") + "\x80" + kEnd,
    };
    for (const std::string &body : bodies) {
        for (long pad = 65536 - 24; pad <= 65536 + 2; ++pad) {
            const std::string bytes = std::string(static_cast<size_t>(pad), 'x') + body;
            const ByteSpan whole{reinterpret_cast<const unsigned char *>(bytes.data()), static_cast<long>(bytes.size()), 0};
            testing::internal::CaptureStdout();
            const LandscapeFigures expected = MeasureLandscape(whole, true);
            const std::string expectedText = testing::internal::GetCapturedStdout();
            ScanResult r = ScanBytes(bytes);
            SCOPED_TRACE("pad " + std::to_string(pad) + ", " + expectedText);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.adjustment, expected.adjustment);
            EXPECT_EQ(r.leftMargin, expected.leftMargin);
            EXPECT_EQ(r.printed, expectedText);
        }
    }
}

// The converter's own output: 200 scanlines, blank ones among them, and
// every form of blank row and prologue it writes.
struct ConverterCase {
    const char *name;
    std::vector<std::string> options;
    int adjustment;
};

void PrintTo(const ConverterCase &c, std::ostream *os) { *os << c.name; }

class LandscapeScanOfConverterOutput : public testing::TestWithParam<ConverterCase> {};

TEST_P(LandscapeScanOfConverterOutput, GivesPictureHeightInDots) {
    const ConverterCase &c = GetParam();
    BitMatrix picture(16, 200);
    for (int y = 0; y < 200; y += 3) picture.set(0, y);
    picture.set(15, 0);
    picture.set(15, 199);
    TempDir dir;
    WriteFileBytes(dir / "IN.PCX", MakePcx(picture));
    // The converter takes an argument that begins with '/' for an option:
    // it runs in the folder, on relative names.
    std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    std::vector<const char *> argv{"bitloom"};
    for (const std::string &option : c.options) argv.push_back(option.c_str());
    argv.push_back("IN.PCX");
    argv.push_back("OUT.PCL");
    testing::internal::CaptureStdout();
    int status = RunConverter(static_cast<int>(argv.size()), argv.data());
    std::string report = testing::internal::GetCapturedStdout();
    std::filesystem::current_path(home);
    ASSERT_EQ(status, 0) << report;

    if (std::find(c.options.begin(), c.options.end(), "/C5") != c.options.end()) {
        EXPECT_NE(ReadFileBytes(dir / "OUT.PCL").find(Esc("ESC*b5M")), std::string::npos);
    }
    ScanResult r = ScanFile(dir / "OUT.PCL");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.adjustment, c.adjustment);
    EXPECT_FALSE(r.leftMargin);
}

INSTANTIATE_TEST_SUITE_P(
    Download, LandscapeScanOfConverterOutput,
    testing::Values(ConverterCase{"X1", {"/X1"}, 200},
                    ConverterCase{"X2", {"/X2"}, 400},
                    ConverterCase{"X3", {"/X3"}, 600},
                    ConverterCase{"X4", {"/X4"}, 800},
                    ConverterCase{"X2NoCountBlankRows", {"/X2", "/Z"}, 400},
                    ConverterCase{"X2OneByteBlankRows", {"/X2", "/Z1"}, 400},
                    ConverterCase{"ModeZero", {"/M", "/X3"}, 600},
                    ConverterCase{"Negative", {"/N"}, 200},
                    ConverterCase{"TurnedOnce", {"/L1", "/X2"}, 32},
                    ConverterCase{"TurnedTwice", {"/L2"}, 200},
                    // Compressed, the methods changing between rows.
                    ConverterCase{"X2Compressed", {"/X2", "/C"}, 400},
                    ConverterCase{"PackBits", {"/C2"}, 200},
                    ConverterCase{"DeltaRow", {"/X3", "/C3"}, 600},
                    ConverterCase{"NegativeCompressed", {"/N", "/C"}, 200},
                    ConverterCase{"TurnedOnceCompressed", {"/L1", "/X2", "/C"}, 32},
                    // In blocks of method 5, runs of blank rows among them.
                    ConverterCase{"X2Adaptive", {"/X2", "/C5"}, 400},
                    ConverterCase{"NegativeAdaptive", {"/N", "/C5"}, 200},
                    ConverterCase{"TurnedOnceAdaptive", {"/L1", "/X2", "/C5"}, 32}),
    [](const testing::TestParamInfo<ConverterCase> &info) { return std::string(info.param.name); });

}  // namespace
