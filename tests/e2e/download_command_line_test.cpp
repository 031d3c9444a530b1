// The downloader's refusals, run end to end: exact messages, exit status,
// and nothing sent to the port.
#include <gtest/gtest.h>

#include "tests/support/download_run.h"

namespace {

struct RefusalCase {
    const char *name;
    std::vector<std::string> args;
    std::string stdoutAfterBanner;
    int exitStatus;
    bool banner = true;  // false: the run prints no banner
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
    EXPECT_EQ(r.out, (c.banner ? kDownloadBanner : "") + c.stdoutAfterBanner);
    EXPECT_EQ(r.exitStatus, c.exitStatus);
    EXPECT_EQ(lpt1.Received(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Download, DownloadRefusals,
    testing::Values(
        RefusalCase{"NoArguments", {}, kDownloadUsage, 0},
        RefusalCase{"Help", {"--help"}, kDownloadUsage, 0},
        RefusalCase{"Version", {"--version"}, "download 1.1\n", 0, false},
        RefusalCase{"VersionWithAnIdIsAFile", {"--version", "/M5"}, "Unsuccessful\n", 1},
        RefusalCase{"NoId", {"LOGO.PCL"}, kDownloadUsage, 0},
        RefusalCase{"NoIdWithOptions", {"LOGO.PCL", "/O", "/C", "/T"}, kDownloadUsage, 0},
        RefusalCase{"PermanentAndTemporary", {"LOGO.PCL", "/M5", "/P", "/T"}, kDownloadUsage, 0},
        RefusalCase{"FontLandscape", {"FONT.SFP", "/I85", "/L"}, kDownloadUsage, 0},
        RefusalCase{"FontOverlay", {"FONT.SFP", "/I85", "/O"}, kDownloadUsage, 0},
        RefusalCase{"FontAndMacro", {"FONT.SFP", "/I85", "/M3"}, kDownloadUsage, 0},
        RefusalCase{"SlashAlone", {"LOGO.PCL", "/M5", "/"}, kDownloadUsage, 0},
        RefusalCase{"UnknownOption", {"LOGO.PCL", "/M5", "/q"}, "Unknown option /Q\n" + kDownloadUsage, 0},
        RefusalCase{"DigitZero", {"LOGO.PCL", "/M5", "/0"}, "Unknown option /0\n" + kDownloadUsage, 0},
        RefusalCase{"DigitFour", {"LOGO.PCL", "/M5", "/4"}, "Unknown option /4\n" + kDownloadUsage, 0},
        RefusalCase{"MacroIdAbsent", {"LOGO.PCL", "/M"}, "Macro ID (65535) out of range.\n", 3},
        RefusalCase{"MacroId40000", {"LOGO.PCL", "/M40000"}, "Macro ID (40000) out of range.\n", 3},
        RefusalCase{"MacroIdNegative", {"LOGO.PCL", "/M-2"}, "Macro ID (65534) out of range.\n", 3},
        RefusalCase{"MacroIdBeyond16Bits", {"LOGO.PCL", "/M65567"}, "Macro ID (65567) out of range.\n", 3},
        RefusalCase{"FontIdAbsent", {"FONT.SFP", "/I"}, "Font ID (65535) out of range.\n", 3},
        RefusalCase{"FontId32768", {"FONT.SFP", "/I32768"}, "Font ID (32768) out of range.\n", 3},
        RefusalCase{"FontIdFarBeyondAsTyped", {"FONT.SFP", "/I-123456789"}, "Font ID (-123456789) out of range.\n", 3}),
    [](const testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

}  // namespace
