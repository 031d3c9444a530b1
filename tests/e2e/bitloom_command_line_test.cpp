// The converter's command line, file naming and name checks, run end to end.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/converter_run.h"
#include "tests/support/pcx_builder.h"

namespace {

const std::string &kBanner = kBitloomBanner;
const std::string &kUsage = kBitloomUsage;

// One black dot in the top left corner: one data row of one byte.
std::string DotPcx() {
    return MakePcx(BitMatrix::FromText({"#..", "..."}));
}

// A name as the table gives it, with "{dir}" standing for the test's folder.
std::string Placed(const TempDir &dir, std::string name) {
    if (name.rfind("{dir}", 0) == 0) name.replace(0, 5, dir.path());
    return name;
}

std::vector<std::string> Placed(const TempDir &dir, const std::vector<std::string> &names) {
    std::vector<std::string> placed;
    for (const std::string &name : names) placed.push_back(Placed(dir, name));
    return placed;
}

// Where a name leads, shortened ("./././A" is "A") so that the test itself
// can reach names as long as the longest the program takes.
std::string Location(const TempDir &dir, const std::string &name) {
    std::string placed = Placed(dir, name);
    if (placed[0] != '/') placed = dir / placed;
    return std::filesystem::path(placed).lexically_normal().string();
}

struct RefusalCase {
    const char *name;
    std::vector<std::string> args;
    std::string stdoutAfterBanner;
    int exitStatus;
    bool banner = true;  // false: the run prints no banner
};

void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

class Refusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, PrintExactlyAndWriteNothing) {
    const RefusalCase &c = GetParam();
    TempDir dir;
    WriteFileBytes(dir / "IMG.PCX", DotPcx());
    WriteFileBytes(dir / "IMG.PCL", "old");
    WriteFileBytes(dir / "A.PCX", DotPcx());
    ProgramResult r = RunBitloom(dir, c.args);
    EXPECT_EQ(r.out, (c.banner ? kBanner : "") + c.stdoutAfterBanner);
    EXPECT_EQ(r.exitStatus, c.exitStatus);
    EXPECT_EQ(ReadFileBytes(dir / "IMG.PCL"), "old");
    EXPECT_EQ(ReadFileBytes(dir / "IMG.PCX"), DotPcx());
    EXPECT_FALSE(FileExists(dir / "A.PCL"));
}

// 4092 characters: they fit, but not with the extension added.
const std::string kLongName(4092, 'n');
const std::string kLongPcx = kLongName + ".PCX";
const std::string kTooLong = "File Name Too Long (longest is 4095 characters)\n";

INSTANTIATE_TEST_SUITE_P(
    Converter, Refusals,
    testing::Values(
        RefusalCase{"NoArguments", {}, kUsage, 255},
        RefusalCase{"ThreeNames", {"A", "B", "C"}, kUsage, 255},
        RefusalCase{"RotationOutOfRange", {"/L4", "A"}, kUsage, 255},
        RefusalCase{"RotationZero", {"/L0", "A"}, kUsage, 255},
        RefusalCase{"ScaleAbsent", {"/X", "A"}, kUsage, 255},
        RefusalCase{"ScaleFive", {"/X5", "A"}, kUsage, 255},
        RefusalCase{"ScaleBeyond16Bits", {"/X65538", "A"}, kUsage, 255},
        RefusalCase{"RotationBeyond16Bits", {"/L65537", "A"}, kUsage, 255},
        RefusalCase{"NegativeBeyond16Bits", {"/Z-40000", "A"}, kUsage, 255},
        RefusalCase{"UnknownLetter", {"/Q", "A"}, kUsage, 255},
        RefusalCase{"SlashAlone", {"/", "A"}, kUsage, 255},
        RefusalCase{"OptionAfterNamesIsAName", {"/N", "A", "B", "/X2"}, kUsage, 255},
        RefusalCase{"DefaultOutputIsInput", {"IMG.PCL"}, "File Names Cannot Be The Same\n", 250},
        RefusalCase{"SameNames", {"IMG.PCX", "IMG.PCX"}, "File Names Cannot Be The Same\n", 250},
        RefusalCase{"OutputIsInputSpelledOtherwise", {"IMG.PCX", "./IMG.PCX"}, "File Names Cannot Be The Same\n", 250},
        RefusalCase{"OutputIsTemporary", {"IMG.PCX", "IMG.TMP"}, "", 246},
        RefusalCase{"InputIsTemporary", {"IMG.TMP"}, "", 246},
        RefusalCase{"PcxNameTooLong", {kLongPcx}, kTooLong, 255},
        RefusalCase{"PcxNameTooLongWithExtension", {kLongName}, kTooLong, 255},
        RefusalCase{"OutputNameTooLongWithExtension", {"A", kLongName}, kTooLong, 255},
        RefusalCase{"SecondSlashMakesAName", {"/L1/x", "A"}, "Unable To Open PCX File (/L1/x.PCX)\nNot Completed.\n", 254},
        RefusalCase{"Help", {"--help"}, kUsage, 0},
        RefusalCase{"Version", {"--version"}, "bitloom 1.62a\n", 0, false},
        RefusalCase{"HelpWithANameIsAName", {"--help", "A"}, "Unable To Open PCX File (--help.PCX)\nNot Completed.\n", 254},
        RefusalCase{"VersionAfterAnOptionIsAName", {"/N", "--version"},
                    "Unable To Open PCX File (--version.PCX)\nNot Completed.\n", 254},
        RefusalCase{"LoneOptionIsThePcxName", {"/N"}, "Unable To Open PCX File (/N.PCX)\nNot Completed.\n", 254},
        RefusalCase{"MissingPcx", {"MISSING"}, "Unable To Open PCX File (MISSING.PCX)\nNot Completed.\n", 254}),
    [](const testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

// Names of 4095 characters, the longest the system takes: "./" repeated
// leads to the test's folder. A turn moves the output aside to a temporary
// name just as long.
const std::string kLongestPcx = [] {
    std::string dots;
    for (int i = 0; i < 2045; ++i) dots += "./";
    return dots + "L.PCX";
}();
const std::string kLongestPcl = kLongestPcx.substr(0, kLongestPcx.size() - 3) + "PCL";

struct NamingCase {
    const char *name;
    std::string pcxFile;             // the name the run must read
    std::vector<std::string> args;
    std::string outputFile;          // the name the run must write
    std::string prologue;            // what the output begins with
    int scale = 1;
};

void PrintTo(const NamingCase &c, std::ostream *os) { *os << c.name; }

class Naming : public testing::TestWithParam<NamingCase> {};

TEST_P(Naming, ReadsAndWritesTheNamedFiles) {
    const NamingCase &c = GetParam();
    TempDir dir;
    WriteFileBytes(Location(dir, c.pcxFile), DotPcx());
    ProgramResult r = RunBitloom(dir, Placed(dir, c.args));
    EXPECT_EQ(r.exitStatus, 0) << r.out;
    EXPECT_EQ(r.out, ConvertedText(Placed(dir, c.pcxFile), Placed(dir, c.outputFile), c.scale, 8 * c.scale));
    ASSERT_TRUE(FileExists(Location(dir, c.outputFile)));
    std::string bytes = ReadFileBytes(Location(dir, c.outputFile));
    std::string prologue = Esc(c.prologue);
    EXPECT_EQ(bytes.substr(0, prologue.size()), prologue);
}

INSTANTIATE_TEST_SUITE_P(
    Converter, Naming,
    testing::Values(
        NamingCase{"ExtensionAdded", "A.PCX", {"A"}, "A.PCL", "ESC*t300RESC*r1A"},
        NamingCase{"DotBeyondLastFourGetsExtension", "A.B.PCX", {"A.B"}, "A.B.PCL", "ESC*t300R"},
        NamingCase{"ShortExtensionKept", "IMAGE.P", {"IMAGE.P"}, "IMA.PCL", "ESC*t300R"},
        NamingCase{"OutputExtensionAdded", "IMG.PCX", {"IMG", "X.Y"}, "X.Y.PCL", "ESC*t300R"},
        NamingCase{"OutputWithoutDot", "IMG.PCX", {"IMG", "OUT"}, "OUT.PCL", "ESC*t300R"},
        NamingCase{"TemporaryComparedWithCase", "IMG.PCX", {"IMG.PCX", "img.tmp"}, "img.tmp", "ESC*t300R"},
        NamingCase{"LptNotAPortIsAFile", "IMG.PCX", {"IMG", "lptx"}, "lptx", "ESC*t300R"},
        NamingCase{"Lpt4IsAFile", "IMG.PCX", {"IMG", "LPT4"}, "LPT4", "ESC*t300R"},
        NamingCase{"ScaleOneAccepted", "A.PCX", {"/X1", "A"}, "A.PCL", "ESC*t300RESC*r1A"},
        NamingCase{"ScaleFour", "A.PCX", {"/x4", "A"}, "A.PCL", "ESC*t75RESC*r1A", 4},
        NamingCase{"ModeZero", "A.PCX", {"/M", "A"}, "A.PCL", "ESC*t300RESC*r0FESC*r1A"},
        NamingCase{"ModeZeroWithRotation", "A.PCX", {"/M", "/L2", "A"}, "A.PCL", "ESC*t300RESC*r0FESC*r1A"},
        NamingCase{"RotationAbsentMeansOne", "A.PCX", {"/L", "A"}, "A.PCL", "ESC*t300RESC*r3FESC*r1A"},
        NamingCase{"RotationMinusOneMeansOne", "A.PCX", {"/L-1", "A"}, "A.PCL", "ESC*t300RESC*r3FESC*r1A"},
        NamingCase{"LastScaleWins", "A.PCX", {"/X4", "/X3", "A"}, "A.PCL", "ESC*t100R", 3},
        NamingCase{"IgnoredValues", "A.PCX", {"/F3", "/Z9", "A", "B"}, "B.PCL", "ESC*t300R"},
        NamingCase{"AbsolutePaths", "{dir}/logo.pcx", {"{dir}/logo.pcx", "{dir}/logo.pcl"}, "{dir}/logo.pcl",
                   "ESC*t300RESC*r1A"},
        NamingCase{"AbsolutePcxName", "{dir}/A.PCX", {"{dir}/A"}, "{dir}/A.PCL", "ESC*t300RESC*r1A"},
        NamingCase{"AbsoluteOutputName", "IMG.PCX", {"IMG", "{dir}/OUT"}, "{dir}/OUT.PCL", "ESC*t300RESC*r1A"},
        NamingCase{"ValueThenAbsolutePaths", "{dir}/logo.pcx", {"/X2", "{dir}/logo.pcx", "{dir}/logo.pcl"},
                   "{dir}/logo.pcl", "ESC*t150RESC*r1A", 2},
        NamingCase{"TurnBetweenAbsolutePaths", "{dir}/logo.pcx", {"/L1", "{dir}/logo.pcx", "{dir}/logo.pcl"},
                   "{dir}/logo.pcl", "ESC*t300RESC*r3FESC*r1A"},
        NamingCase{"LongestNamesWithTurnAndTemporary", kLongestPcx, {"/L", kLongestPcx}, kLongestPcl,
                   "ESC*t300RESC*r3FESC*r1A"},
        NamingCase{"OptionLikeNameAfterDotSlash", "./--help.PCX", {"./--help"}, "./--help.PCL", "ESC*t300R"}),
    [](const testing::TestParamInfo<NamingCase> &info) { return std::string(info.param.name); });

}  // namespace
