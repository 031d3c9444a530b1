// What the downloader sends, byte for byte, and what it prints.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/download_run.h"

namespace {

// Control bytes, an ESC and bytes above 127: all must pass unchanged.
const std::string kMacro = std::string("\x1b*t300R\x1b*r1A\x1b*b3W\x00\x1a\xff\x1b*rB\r\n", 22);
const std::string kFont = std::string("\x1b)s64W\x00\x40\x01\x02\n\x1a", 13);

std::string Downloading(const std::string &what, const std::string &outcome = "OK") {
    return "\nDownloading " + what + " " + outcome + "\n";
}

struct FramingCase {
    const char *name;
    std::vector<std::string> args;
    std::string port;     // the port file that must receive
    std::string opening;  // ESC spelled out
    std::string closing;
    std::string stdoutAfterBanner;
};

void PrintTo(const FramingCase &c, std::ostream *os) { *os << c.name; }

class DownloadFraming : public testing::TestWithParam<FramingCase> {};

TEST_P(DownloadFraming, SendsFileBetweenItsCommands) {
    const FramingCase &c = GetParam();
    PortFile port(c.port);
    TempDir dir;
    WriteFileBytes(dir / "LOGO.PCL", kMacro);
    WriteFileBytes(dir / "FONT.SFP", kFont);
    ProgramResult r = RunDownload(dir, c.args);
    EXPECT_EQ(r.out, kDownloadBanner + c.stdoutAfterBanner);
    EXPECT_EQ(r.exitStatus, 0);
    const std::string &file = c.args[0] == "FONT.SFP" ? kFont : kMacro;
    EXPECT_EQ(port.Received(), Esc(c.opening) + file + Esc(c.closing));
}

INSTANTIATE_TEST_SUITE_P(
    Download, DownloadFraming,
    testing::Values(
        FramingCase{"Macro", {"LOGO.PCL", "/M20"}, "lpt1", "ESC&f20yX", "ESC&f1XESC&f10X",
                    Downloading("LOGO.PCL as a permanent macro #20 to LPT1")},
        FramingCase{"MacroTemporary", {"LOGO.PCL", "/M20", "/T"}, "lpt1", "ESC&f20yX", "ESC&f1XESC&f9X",
                    Downloading("LOGO.PCL as a temporary macro #20 to LPT1")},
        FramingCase{"MacroCursorRestore", {"LOGO.PCL", "/M31", "/C"}, "lpt1", "ESC&f31yXESC&fS",
                    "ESC&f1SESC&f1XESC&f10X", Downloading("LOGO.PCL as a permanent macro #31 to LPT1")},
        FramingCase{"MacroCursorRestoreTemporary", {"LOGO.PCL", "/C", "/T", "/M0"}, "lpt1", "ESC&f0yXESC&fS",
                    "ESC&f1SESC&f1XESC&f9X", Downloading("LOGO.PCL as a temporary macro #0 to LPT1")},
        FramingCase{"Overlay", {"LOGO.PCL", "/M31", "/O"}, "lpt1", "ESC&f31yX", "ESC&f1XESC&f10XESC&f4X",
                    Downloading("LOGO.PCL as a permanent overlay macro #31 to LPT1")},
        FramingCase{"OverlayDropsCursorRestore", {"LOGO.PCL", "/M31", "/O", "/C"}, "lpt1", "ESC&f31yX",
                    "ESC&f1XESC&f10XESC&f4X", Downloading("LOGO.PCL as a permanent overlay macro #31 to LPT1")},
        FramingCase{"OverlayTemporary", {"LOGO.PCL", "/o", "/t", "/m32767"}, "lpt1", "ESC&f32767yX",
                    "ESC&f1XESC&f9XESC&f4X", Downloading("LOGO.PCL as a temporary overlay macro #32767 to LPT1")},
        FramingCase{"Font", {"FONT.SFP", "/I85"}, "lpt1", "ESC*c85D", "ESC&f1XESC*c5F",
                    Downloading("FONT.SFP as a permanent font #85 to LPT1")},
        FramingCase{"FontTemporary", {"FONT.SFP", "/I0", "/T"}, "lpt1", "ESC*c0D", "ESC&f1XESC*c4F",
                    Downloading("FONT.SFP as a temporary font #0 to LPT1")},
        FramingCase{"FontIgnoresCursorRestore", {"FONT.SFP", "/I85", "/C", "/P"}, "lpt1", "ESC*c85D",
                    "ESC&f1XESC*c5F", Downloading("FONT.SFP as a permanent font #85 to LPT1")},
        FramingCase{"SecondPort", {"LOGO.PCL", "/M7", "/3", "/2"}, "lpt2", "ESC&f7yX", "ESC&f1XESC&f10X",
                    Downloading("LOGO.PCL as a permanent macro #7 to LPT2")},
        FramingCase{"LastIdKept", {"LOGO.PCL", "/M1", "/M2"}, "lpt1", "ESC&f2yX", "ESC&f1XESC&f10X",
                    Downloading("LOGO.PCL as a permanent macro #2 to LPT1")},
        FramingCase{"DetailsWithoutLandscape", {"LOGO.PCL", "/M2", "/D"}, "lpt1", "ESC&f2yX", "ESC&f1XESC&f10X",
                    Downloading("LOGO.PCL as a permanent macro #2 to LPT1")},
        FramingCase{"RestIgnoredAfterNonOption", {"LOGO.PCL", "/M5", "EXTRA", "/Q", "/2"}, "lpt1", "ESC&f5yX",
                    "ESC&f1XESC&f10X", Downloading("LOGO.PCL as a permanent macro #5 to LPT1")}),
    [](const testing::TestParamInfo<FramingCase> &info) { return std::string(info.param.name); });

// Files around the 30720-byte transfer buffer, and a 1 MiB macro: the port
// gets the file whole, whatever its length.
class DownloadFileSizes : public testing::TestWithParam<long> {};

TEST_P(DownloadFileSizes, SendsWholeFile) {
    std::string bytes(static_cast<size_t>(GetParam()), '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 37 + i / 251) & 0xFF);
    PortFile port("lpt1");
    TempDir dir;
    WriteFileBytes(dir / "BIG.PCL", bytes);
    ProgramResult r = RunDownload(dir, {"BIG.PCL", "/M20"});
    EXPECT_EQ(r.out, kDownloadBanner + Downloading("BIG.PCL as a permanent macro #20 to LPT1"));
    EXPECT_EQ(r.exitStatus, 0);
    std::string received = port.Received();
    ASSERT_EQ(received.size(), bytes.size() + 7 + 11);
    EXPECT_TRUE(received == Esc("ESC&f20yX") + bytes + Esc("ESC&f1XESC&f10X"));
}

INSTANTIATE_TEST_SUITE_P(Download, DownloadFileSizes,
                         testing::Values(0L, 1L, 30719L, 30720L, 30721L, 61440L, 1048576L));

struct FailureCase {
    const char *name;
    std::vector<std::string> args;
    long portSizeLimit;        // -1: none
    std::string stdoutAfterBanner;
    int exitStatus;
    std::string lpt1Received;  // ESC spelled out; "FILE43" stands for the file's first 43 bytes
};

void PrintTo(const FailureCase &c, std::ostream *os) { *os << c.name; }

class DownloadFailures : public testing::TestWithParam<FailureCase> {};

TEST_P(DownloadFailures, ReportAndSendOnlyWhatWasSent) {
    const FailureCase &c = GetParam();
    std::string file(100, 'x');
    for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>('A' + i % 26);
    PortFile lpt1("lpt1");
    std::remove((std::string(TEST_PORT_DIR) + "/lpt2").c_str());
    TempDir dir;
    WriteFileBytes(dir / "LOGO.PCL", file);
    ProgramResult r = RunDownload(dir, c.args, c.portSizeLimit);
    EXPECT_EQ(r.out, kDownloadBanner + c.stdoutAfterBanner);
    EXPECT_EQ(r.exitStatus, c.exitStatus);
    std::string expected = Esc(c.lpt1Received);
    size_t at = expected.find("FILE43");
    if (at != std::string::npos) expected.replace(at, 6, file.substr(0, 43));
    EXPECT_EQ(lpt1.Received(), expected);
    EXPECT_FALSE(FileExists(std::string(TEST_PORT_DIR) + "/lpt2"));
}

INSTANTIATE_TEST_SUITE_P(
    Download, DownloadFailures,
    testing::Values(
        // The file is opened before anything is sent: no macro definition is
        // left open in the printer.
        FailureCase{"MissingFile", {"MISSING.PCL", "/M5"}, -1, "Unsuccessful\n", 1, ""},
        FailureCase{"FolderAsFile", {".", "/M5"}, -1, "Unsuccessful\n", 1, ""},
        FailureCase{"PortCannotBeOpened", {"LOGO.PCL", "/M5", "/2"}, -1, "Cannot open LPT2\n", 2, ""},
        FailureCase{"PortFull", {"LOGO.PCL", "/M5", "/3"}, -1, "Unsuccessful\n", 1, ""},
        // The port takes 50 bytes: the copy ends short, and the closing
        // commands that follow cannot be written either.
        FailureCase{"PortStopsTakingBytes", {"LOGO.PCL", "/M20"}, 50,
                    Downloading("LOGO.PCL as a permanent macro #20 to LPT1", "Unsuccessful"), 1,
                    "ESC&f20yXFILE43"}),
    [](const testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

}  // namespace
