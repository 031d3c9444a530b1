// File naming and option values of the converter's command line.
#include <gtest/gtest.h>

#include "converter/command_line.h"

namespace {

struct NameCase {
    const char *name;
    const char *pcxArg;
    const char *outputArg;
    ConvertStatus status;
    std::string pcx;
    std::string output;
    int device;
};

void PrintTo(const NameCase &c, std::ostream *os) { *os << c.name; }

class Names : public testing::TestWithParam<NameCase> {};

TEST_P(Names, AreFormedAndChecked) {
    const NameCase &c = GetParam();
    ConverterArguments arguments;
    arguments.pcx = c.pcxArg;
    arguments.output = c.outputArg;
    ConverterNames names;
    EXPECT_EQ(NameConverterFiles(arguments, &names), c.status);
    if (c.status == kStatusNameTooLong) return;
    EXPECT_EQ(std::string(names.pcx), c.pcx);
    EXPECT_EQ(std::string(names.output), c.output);
    EXPECT_EQ(names.outputDevice, c.device);
    EXPECT_EQ(names.standardInput, c.pcx == "-");
}

// The longest name the system takes is 4095 characters.
const std::string k4091(4091, 'a');
const std::string k4092(4092, 'a');
const std::string kPcx4096 = k4092 + ".PCX";
const std::string kOutput4095 = k4091 + ".pcl";

INSTANTIATE_TEST_SUITE_P(
    Converter, Names,
    testing::Values(
        NameCase{"OptionLikeOutputIsAName", "A", "/N", kStatusOk, "A.PCX", "/N.PCL", 0},
        NameCase{"ShortNameExtended", "AB", nullptr, kStatusOk, "AB.PCX", "AB.PCL", 0},
        NameCase{"DotTooFarBack", "A.BCDE", nullptr, kStatusOk, "A.BCDE.PCX", "A.BCDE.PCL", 0},
        NameCase{"DefaultDropsLastFour", "IMAGE.P", nullptr, kStatusOk, "IMAGE.P", "IMA.PCL", 0},
        NameCase{"PortAnyCase", "A", "lPt2", kStatusOk, "A.PCX", "lPt2", 2},
        NameCase{"PortThree", "A", "LPT3", kStatusOk, "A.PCX", "LPT3", 3},
        NameCase{"LptZeroIsAFile", "A", "LPT0", kStatusOk, "A.PCX", "LPT0", 0},
        NameCase{"FiveLettersIsNoPort", "A", "LPT12", kStatusOk, "A.PCX", "LPT12.PCL", 0},
        NameCase{"PortSkipsChecks", "LPT1.PCX", "LPT1", kStatusOk, "LPT1.PCX", "LPT1", 1},
        NameCase{"ExtendedTo4095Fits", k4091.c_str(), nullptr, kStatusOk, k4091 + ".PCX", k4091 + ".PCL", 0},
        NameCase{"Typed4096Refused", kPcx4096.c_str(), nullptr, kStatusNameTooLong, "", "", 0},
        NameCase{"ExtensionPassesTheLimit", k4092.c_str(), nullptr, kStatusNameTooLong, "", "", 0},
        NameCase{"OutputExtensionPassesTheLimit", "A", k4092.c_str(), kStatusNameTooLong, "", "", 0},
        NameCase{"Output4095Fits", "A", kOutput4095.c_str(), kStatusOk, "A.PCX", kOutput4095, 0},
        NameCase{"TemporaryOfShortExtension", "A.BC", "ATMP.PCL", kStatusOk, "A.BC", "ATMP.PCL", 0},
        NameCase{"SameNames", "X.PCX", "X.PCX", kStatusSameNames, "X.PCX", "X.PCX", 0},
        NameCase{"OutputIsTemporary", "X.PCX", "X.TMP", kStatusTemporaryName, "X.PCX", "X.TMP", 0},
        NameCase{"StandardInputKeepsItsName", "-", "OUT", kStatusOk, "-", "OUT.PCL", 0},
        NameCase{"StandardInputToAPort", "-", "lpt1", kStatusOk, "-", "lpt1", 1},
        // From standard input the temporary name is made from the output's.
        NameCase{"StandardInputOutputIsTemporary", "-", "OUT.TMP", kStatusTemporaryName, "-", "OUT.TMP", 0},
        NameCase{"StandardInputShortOutputIsTemporary", "-", "TMP", kStatusOk, "-", "TMP.PCL", 0},
        NameCase{"DotSlashDashIsAFile", "./-", "OUT", kStatusOk, "./-.PCX", "OUT.PCL", 0},
        NameCase{"DashWithExtensionIsAFile", "-.PBM", nullptr, kStatusOk, "-.PBM", "-.PCL", 0}),
    [](const testing::TestParamInfo<NameCase> &info) { return std::string(info.param.name); });

TEST(ConverterNames, TemporaryReplacesLastThreeCharacters) {
    char temporary[kNameBufferSize];
    FormTemporaryName("IMAGE.PCL", temporary);
    EXPECT_STREQ(temporary, "IMAGE.TMP");
    FormTemporaryName("A.BC", temporary);
    EXPECT_STREQ(temporary, "ATMP");
    // Never longer than its name, so a name that fits gives one that fits.
    FormTemporaryName(kOutput4095.c_str(), temporary);
    EXPECT_EQ(std::string(temporary), k4091 + ".TMP");
}

struct OptionCase {
    const char *name;
    std::vector<const char *> argv;
    ConvertStatus status;
    int scale, rotations;
    BlankRowForm form;
    const char *pcx, *output;  // the names picked out; output nullptr when absent
};

void PrintTo(const OptionCase &c, std::ostream *os) { *os << c.name; }

class Options : public testing::TestWithParam<OptionCase> {};

TEST_P(Options, SetSettingsOrAskForUsage) {
    const OptionCase &c = GetParam();
    std::vector<const char *> argv = {"bitloom"};
    argv.insert(argv.end(), c.argv.begin(), c.argv.end());
    ConverterSettings settings;
    ConverterArguments arguments;
    ASSERT_EQ(ParseConverterArguments(static_cast<int>(argv.size()), argv.data(), &settings, &arguments), c.status);
    if (c.status != kStatusOk) return;
    EXPECT_EQ(settings.scale, c.scale);
    EXPECT_EQ(settings.rotations, c.rotations);
    EXPECT_EQ(settings.blankRowForm, c.form);
    EXPECT_STREQ(arguments.pcx, c.pcx);
    EXPECT_STREQ(arguments.output, c.output);
}

INSTANTIATE_TEST_SUITE_P(
    Converter, Options,
    testing::Values(
        OptionCase{"LeadingBlanksAndSign", {"/X +3", "/L\t2", "A"}, kStatusOk, 3, 2, kBlankZeroCount, "A", nullptr},
        OptionCase{"DigitsStopAtNonDigit", {"/X2abc", "A"}, kStatusOk, 2, 0, kBlankZeroCount, "A", nullptr},
        OptionCase{"NoDigitsIsZero", {"/Xabc", "A"}, kStatusUsage, 0, 0, kBlankZeroCount, nullptr, nullptr},
        OptionCase{"RotationWrapsToMinusOne", {"/L65535", "A"}, kStatusOk, 1, 1, kBlankZeroCount, "A", nullptr},
        OptionCase{"Above16BitsRefused", {"/L65536", "A"}, kStatusUsage, 0, 0, kBlankZeroCount, nullptr,
                   nullptr},
        OptionCase{"HugeNumberRefused", {"/N123456789012345678901234567890", "A"}, kStatusUsage, 0, 0,
                   kBlankZeroCount, nullptr, nullptr},
        OptionCase{"ZOneThenZStays", {"/Z1", "/Z", "A"}, kStatusOk, 1, 0, kBlankOneByte, "A", nullptr},
        OptionCase{"ZThenZOne", {"/Z", "/z1", "A"}, kStatusOk, 1, 0, kBlankOneByte, "A", nullptr},
        OptionCase{"ZWithOtherValue", {"/Z7", "A"}, kStatusOk, 1, 0, kBlankNoCount, "A", nullptr},
        OptionCase{"LastRotationWins", {"/L3", "/L1", "A"}, kStatusOk, 1, 1, kBlankZeroCount, "A", nullptr},
        OptionCase{"SingleArgumentIsAName", {"/X9"}, kStatusOk, 1, 0, kBlankZeroCount, "/X9", nullptr},
        OptionCase{"AbsolutePathsAreNames", {"/srv/in/logo.pcx", "/srv/out/logo.pcl"}, kStatusOk, 1, 0,
                   kBlankZeroCount, "/srv/in/logo.pcx", "/srv/out/logo.pcl"},
        OptionCase{"OptionsThenAbsolutePaths", {"/X2", "/l1", "/srv/in/logo.pcx", "/srv/out/logo.pcl"}, kStatusOk,
                   2, 1, kBlankZeroCount, "/srv/in/logo.pcx", "/srv/out/logo.pcl"},
        OptionCase{"ValueThenAbsolutePath", {"/X3", "/srv/in/logo.pcx"}, kStatusOk, 3, 0, kBlankZeroCount,
                   "/srv/in/logo.pcx", nullptr},
        OptionCase{"AbsolutePathEndsTheOptions", {"/srv/logo.pcx", "/L2"}, kStatusOk, 1, 0, kBlankZeroCount,
                   "/srv/logo.pcx", "/L2"},
        OptionCase{"SecondSlashMakesAName", {"/L1/x", "A"}, kStatusOk, 1, 0, kBlankZeroCount, "/L1/x", "A"},
        OptionCase{"DoubleSlashIsAName", {"//", "A"}, kStatusOk, 1, 0, kBlankZeroCount, "//", "A"},
        OptionCase{"AbsolutePathsCountAsNames", {"/N", "/srv/a.pcx", "/srv/b.pcl", "C"}, kStatusUsage, 0, 0,
                   kBlankZeroCount, nullptr, nullptr}),
    [](const testing::TestParamInfo<OptionCase> &info) { return std::string(info.param.name); });

}  // namespace
