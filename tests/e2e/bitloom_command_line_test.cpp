// The converter's command line, file naming and name checks, run end to end.
#include <gtest/gtest.h>

#include "tests/support/converter_run.h"
#include "tests/support/pcx_builder.h"

namespace {

const std::string kBanner = "BITLOOM Version 1.62a\n";
const std::string kUsage =
    "\nBITLOOM - PCX To PCL File Conversion Utility\n"
    "\nUsage: BITLOOM [options] PCXFile[.PCX] [PCLFile[.PCL]]\n"
    "The following options are available:\n\n"
    "   /Ln rotate image counter-clockwise n times (n = 1, 2, or 3).\n"
    "   /N  create negative of the original.\n"
    "   /Xn increase image n times (n = 2, 3, or 4).\n"
    "\nPCXFile is the file name of a PCX format file to be converted.\n"
    "PCLFile (optional) is the file name of the PCL file created.\n\n"
    "\n";

// One black dot in the top left corner: one data row of one byte.
std::string DotPcx() {
    return MakePcx(BitMatrix::FromText({"#..", "..."}));
}

struct RefusalCase {
    const char *name;
    std::vector<std::string> args;
    std::string stdoutAfterBanner;
    int exitStatus;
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
    EXPECT_EQ(r.out, kBanner + c.stdoutAfterBanner);
    EXPECT_EQ(r.exitStatus, c.exitStatus);
    EXPECT_EQ(ReadFileBytes(dir / "IMG.PCL"), "old");
    EXPECT_EQ(ReadFileBytes(dir / "IMG.PCX"), DotPcx());
    EXPECT_FALSE(FileExists(dir / "A.PCL"));
}

const std::string kLongName(76, 'n');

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
        RefusalCase{"PcxNameTooLong", {kLongName}, "File Name Too Long (longest is 79 characters)\n", 255},
        RefusalCase{"OutputNameTooLong", {"A", kLongName}, "File Name Too Long (longest is 79 characters)\n", 255},
        RefusalCase{"LoneOptionIsThePcxName", {"/N"}, "Unable To Open PCX File (/N.PCX)\nNot Completed.\n", 254},
        RefusalCase{"MissingPcx", {"MISSING"}, "Unable To Open PCX File (MISSING.PCX)\nNot Completed.\n", 254}),
    [](const testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

struct NamingCase {
    const char *name;
    std::string pcxFile;             // the file the run must read
    std::vector<std::string> args;
    std::string outputFile;          // the file the run must write
    std::string prologue;            // what the output begins with
    int scale = 1;
};

void PrintTo(const NamingCase &c, std::ostream *os) { *os << c.name; }

class Naming : public testing::TestWithParam<NamingCase> {};

TEST_P(Naming, ReadsAndWritesTheNamedFiles) {
    const NamingCase &c = GetParam();
    TempDir dir;
    WriteFileBytes(dir / c.pcxFile, DotPcx());
    ProgramResult r = RunBitloom(dir, c.args);
    EXPECT_EQ(r.exitStatus, 0) << r.out;
    EXPECT_EQ(r.out, ConvertedText(c.pcxFile, c.outputFile, c.scale, 8 * c.scale));
    ASSERT_TRUE(FileExists(dir / c.outputFile));
    std::string bytes = ReadFileBytes(dir / c.outputFile);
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
        NamingCase{"IgnoredValues", "A.PCX", {"/F3", "/Z9", "A", "B"}, "B.PCL", "ESC*t300R"}),
    [](const testing::TestParamInfo<NamingCase> &info) { return std::string(info.param.name); });

}  // namespace
