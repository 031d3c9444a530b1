// The downloader's refusals, run end to end: exact messages, exit status,
// and nothing sent to the port.
#include <gtest/gtest.h>

#include "tests/support/download_run.h"

namespace {

const std::string kUsage =
    "\nUsage: DOWNLOAD macroFile /M# [/O] [/L] [/C] [/P or /T] [/1 or /2 or /3]\n"
    "       DOWNLOAD fontFile /I# [/P or /T] [/1 or /2 or /3]\n"
    "\nBrackets [] indicate optional parameters\n"
    "macroFile - file containing the macro escape sequences\n"
    "fontFile - soft font file to be downloaded\n"
    "/I# is a font ID you must assign to the font (ex: /I85)\n"
    "/M# is a macro ID you must assign to the macro (ex: /M31)\n"
    "/O print macro on every page\n"
    "/L download macro for landscape (envelope) printing\n"
    "/C restore printer cursor to its pre-macro position\n"
    "/P or /T font or macro status (Permanent (default) or Temporary)\n"
    "/1, /2 or /3 is the printer number (1 = LPT1, and so on); default is /1";

struct RefusalCase {
    const char *name;
    std::vector<std::string> args;
    std::string stdoutAfterBanner;
    int exitStatus;
};

void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

class DownloadRefusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(DownloadRefusals, PrintExactlyAndSendNothing) {
    const RefusalCase &c = GetParam();
    PortFile lpt1("lpt1");
    TempDir dir;
    WriteFileBytes(dir / "LOGO.PCL", "\x1b*t300R\x1b*r1A\x1b*b1W\x80\x1b*rB");
    WriteFileBytes(dir / "FONT.SFP", "font");
    ProgramResult r = RunDownload(dir, c.args);
    EXPECT_EQ(r.out, kDownloadBanner + c.stdoutAfterBanner);
    EXPECT_EQ(r.exitStatus, c.exitStatus);
    EXPECT_EQ(lpt1.Received(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Download, DownloadRefusals,
    testing::Values(
        RefusalCase{"NoArguments", {}, kUsage, 0},
        RefusalCase{"NoId", {"LOGO.PCL"}, kUsage, 0},
        RefusalCase{"NoIdWithOptions", {"LOGO.PCL", "/O", "/C", "/T"}, kUsage, 0},
        RefusalCase{"PermanentAndTemporary", {"LOGO.PCL", "/M5", "/P", "/T"}, kUsage, 0},
        RefusalCase{"FontLandscape", {"FONT.SFP", "/I85", "/L"}, kUsage, 0},
        RefusalCase{"FontOverlay", {"FONT.SFP", "/I85", "/O"}, kUsage, 0},
        RefusalCase{"FontAndMacro", {"FONT.SFP", "/I85", "/M3"}, kUsage, 0},
        RefusalCase{"SlashAlone", {"LOGO.PCL", "/M5", "/"}, kUsage, 0},
        RefusalCase{"UnknownOption", {"LOGO.PCL", "/M5", "/q"}, "Unknown option /Q\n" + kUsage, 0},
        RefusalCase{"DigitZero", {"LOGO.PCL", "/M5", "/0"}, "Unknown option /0\n" + kUsage, 0},
        RefusalCase{"DigitFour", {"LOGO.PCL", "/M5", "/4"}, "Unknown option /4\n" + kUsage, 0},
        RefusalCase{"MacroIdAbsent", {"LOGO.PCL", "/M"}, "Macro ID (65535) out of range.\n", 3},
        RefusalCase{"MacroId40000", {"LOGO.PCL", "/M40000"}, "Macro ID (40000) out of range.\n", 3},
        RefusalCase{"MacroIdNegative", {"LOGO.PCL", "/M-2"}, "Macro ID (65534) out of range.\n", 3},
        RefusalCase{"MacroIdBeyond16Bits", {"LOGO.PCL", "/M65567"}, "Macro ID (65567) out of range.\n", 3},
        RefusalCase{"FontIdAbsent", {"FONT.SFP", "/I"}, "Font ID (65535) out of range.\n", 3},
        RefusalCase{"FontId32768", {"FONT.SFP", "/I32768"}, "Font ID (32768) out of range.\n", 3},
        RefusalCase{"FontIdFarBeyondAsTyped", {"FONT.SFP", "/I-123456789"}, "Font ID (-123456789) out of range.\n", 3}),
    [](const testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

}  // namespace
