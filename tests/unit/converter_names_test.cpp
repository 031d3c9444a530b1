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
}

const std::string k75(75, 'a');
const std::string k76(76, 'a');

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
        NameCase{"SeventyNineFits", k75.c_str(), nullptr, kStatusOk, k75 + ".PCX", k75 + ".PCL", 0},
        NameCase{"EightyDoesNot", k76.c_str(), nullptr, kStatusNameTooLong, "", "", 0},
        NameCase{"OutputTooLong", "A", k76.c_str(), kStatusNameTooLong, "", "", 0},
        NameCase{"TemporaryOfShortExtension", "A.BC", "ATMP.PCL", kStatusOk, "A.BC", "ATMP.PCL", 0},
        NameCase{"SameNames", "X.PCX", "X.PCX", kStatusSameNames, "X.PCX", "X.PCX", 0},
        NameCase{"OutputIsTemporary", "X.PCX", "X.TMP", kStatusTemporaryName, "X.PCX", "X.TMP", 0}),
    [](const testing::TestParamInfo<NameCase> &info) { return std::string(info.param.name); });

TEST(ConverterNames, TemporaryReplacesLastThreeCharacters) {
    char temporary[kNameBufferSize];
    FormTemporaryName("IMAGE.PCL", temporary);
    EXPECT_STREQ(temporary, "IMAGE.TMP");
    FormTemporaryName("A.BC", temporary);
    EXPECT_STREQ(temporary, "ATMP");
}

struct OptionCase {
    const char *name;
    std::vector<const char *> argv;
    ConvertStatus status;
    int scale, rotations;
    BlankRowForm form;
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
}

INSTANTIATE_TEST_SUITE_P(
    Converter, Options,
    testing::Values(
        OptionCase{"LeadingBlanksAndSign", {"/X +3", "/L\t2", "A"}, kStatusOk, 3, 2, kBlankZeroCount},
        OptionCase{"DigitsStopAtNonDigit", {"/X2abc", "A"}, kStatusOk, 2, 0, kBlankZeroCount},
        OptionCase{"NoDigitsIsZero", {"/Xabc", "A"}, kStatusUsage, 0, 0, kBlankZeroCount},
        OptionCase{"RotationWrapsToMinusOne", {"/L65535", "A"}, kStatusOk, 1, 1, kBlankZeroCount},
        OptionCase{"Above16BitsRefused", {"/L65536", "A"}, kStatusUsage, 0, 0, kBlankZeroCount},
        OptionCase{"HugeNumberRefused", {"/N123456789012345678901234567890", "A"}, kStatusUsage, 0, 0, kBlankZeroCount},
        OptionCase{"ZOneThenZStays", {"/Z1", "/Z", "A"}, kStatusOk, 1, 0, kBlankOneByte},
        OptionCase{"ZThenZOne", {"/Z", "/z1", "A"}, kStatusOk, 1, 0, kBlankOneByte},
        OptionCase{"ZWithOtherValue", {"/Z7", "A"}, kStatusOk, 1, 0, kBlankNoCount},
        OptionCase{"LastRotationWins", {"/L3", "/L1", "A"}, kStatusOk, 1, 1, kBlankZeroCount},
        OptionCase{"SingleArgumentIsAName", {"/X9"}, kStatusOk, 1, 0, kBlankZeroCount}),
    [](const testing::TestParamInfo<OptionCase> &info) { return std::string(info.param.name); });

}  // namespace
