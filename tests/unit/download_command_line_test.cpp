// The downloader's command line: options, refusals, consistency and defaults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "download/command_line.h"

namespace {

// The settings that matter for sending, in one line, e.g.
// "macro 31 P10 LPT1 overlay".
std::string Describe(const DownloadSettings &s) {
    std::string out = s.fontMode ? "font " + std::to_string(s.fontId) + " P" + std::to_string(s.fontControl)
                                 : "macro " + std::to_string(s.macroId) + " P" + std::to_string(s.macroControl);
    if (s.temporary) out += " temporary";
    out += " LPT" + std::to_string(s.printer);
    if (s.overlay) out += " overlay";
    if (s.cursorRestore) out += " cursor";
    if (s.landscape) out += " landscape";
    if (s.details) out += " details";
    return out;
}

struct ParseCase {
    const char *name;
    std::vector<std::string> args;  // after the program name
    DownloadParseResult result;
    std::string expected;  // Describe() when accepted; the refused letter or ID otherwise
};

void PrintTo(const ParseCase &c, std::ostream *os) { *os << c.name; }

class DownloadCommandLine : public testing::TestWithParam<ParseCase> {};

TEST_P(DownloadCommandLine, ParsesAsExpected) {
    const ParseCase &c = GetParam();
    std::vector<const char *> argv{"download"};
    for (const std::string &a : c.args) argv.push_back(a.c_str());
    DownloadSettings settings;
    DownloadArguments arguments;
    DownloadParseResult result =
        ParseDownloadArguments(static_cast<int>(argv.size()), argv.data(), &settings, &arguments);
    ASSERT_EQ(result, c.result);
    switch (result) {
    case kParseOk:
        EXPECT_EQ(Describe(settings), c.expected);
        EXPECT_STREQ(arguments.file, c.args[0].c_str());
        break;
    case kParseUnknownOption:
        EXPECT_EQ(std::string(1, static_cast<char>(arguments.unknownOption)), c.expected);
        break;
    case kParseFontIdOutOfRange:
    case kParseMacroIdOutOfRange:
        if (arguments.refusedTyped != nullptr) {
            EXPECT_EQ(std::string(arguments.refusedTyped, static_cast<size_t>(arguments.refusedTypedLength)),
                      c.expected);
        } else {
            EXPECT_EQ(std::to_string(arguments.refusedId), c.expected);
        }
        break;
    case kParseUsage: EXPECT_EQ(c.expected, ""); break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Download, DownloadCommandLine,
    testing::Values(
        // Accepted
        ParseCase{"MacroPermanentByDefault", {"F", "/M20"}, kParseOk, "macro 20 P10 LPT1"},
        ParseCase{"FontPermanentByDefault", {"F", "/I85"}, kParseOk, "font 85 P5 LPT1"},
        ParseCase{"TemporaryMacro", {"F", "/M5", "/T"}, kParseOk, "macro 5 P9 temporary LPT1"},
        ParseCase{"TemporaryFont", {"F", "/I5", "/t"}, kParseOk, "font 5 P4 temporary LPT1"},
        ParseCase{"PermanentRepeated", {"F", "/M5", "/P", "/P"}, kParseOk, "macro 5 P10 LPT1"},
        ParseCase{"LowerCase", {"F", "/m7", "/o", "/2", "/d"}, kParseOk, "macro 7 P10 LPT2 overlay details"},
        ParseCase{"LastIdKept", {"F", "/M1", "/M2"}, kParseOk, "macro 2 P10 LPT1"},
        ParseCase{"LastPrinterKept", {"F", "/M1", "/3", "/1"}, kParseOk, "macro 1 P10 LPT1"},
        ParseCase{"PrinterValueIgnored", {"F", "/M1", "/32"}, kParseOk, "macro 1 P10 LPT3"},
        ParseCase{"OverlayDropsCursorRestore", {"F", "/M31", "/C", "/O"}, kParseOk, "macro 31 P10 LPT1 overlay"},
        ParseCase{"CursorRestore", {"F", "/M31", "/C", "/L"}, kParseOk, "macro 31 P10 LPT1 cursor landscape"},
        ParseCase{"FontTakesCursorFlag", {"F", "/I85", "/C"}, kParseOk, "font 85 P5 LPT1 cursor"},
        ParseCase{"LargestId", {"F", "/M32767"}, kParseOk, "macro 32767 P10 LPT1"},
        ParseCase{"IdZero", {"F", "/I0"}, kParseOk, "font 0 P5 LPT1"},
        ParseCase{"IdAfterBlanks", {"F", "/M \t12"}, kParseOk, "macro 12 P10 LPT1"},
        ParseCase{"IdWithoutDigitsIsZero", {"F", "/Mx"}, kParseOk, "macro 0 P10 LPT1"},
        ParseCase{"StopsAtFirstNonOption", {"F", "/M5", "EXTRA", "/Q", "/I3"}, kParseOk, "macro 5 P10 LPT1"},
        ParseCase{"FileMayLookLikeAnOption", {"/M5", "/M6"}, kParseOk, "macro 6 P10 LPT1"},
        ParseCase{"AbsolutePathFile", {"/srv/macros/logo.pcl", "/M20", "/O"}, kParseOk, "macro 20 P10 LPT1 overlay"},
        ParseCase{"HelpWithAnIdIsAFile", {"--help", "/I85"}, kParseOk, "font 85 P5 LPT1"},
        // Usage
        ParseCase{"NoArguments", {}, kParseUsage, ""},
        ParseCase{"FileOnly", {"F"}, kParseUsage, ""},
        ParseCase{"NeitherFontNorMacro", {"F", "/P", "/1"}, kParseUsage, ""},
        ParseCase{"PermanentThenTemporary", {"F", "/M5", "/P", "/T"}, kParseUsage, ""},
        ParseCase{"TemporaryThenPermanent", {"F", "/M5", "/T", "/P"}, kParseUsage, ""},
        ParseCase{"FontWithMacro", {"F", "/I5", "/M6"}, kParseUsage, ""},
        ParseCase{"FontWithOverlay", {"F", "/I5", "/O"}, kParseUsage, ""},
        ParseCase{"FontWithLandscape", {"F", "/I85", "/L"}, kParseUsage, ""},
        ParseCase{"SlashAlone", {"F", "/M5", "/"}, kParseUsage, ""},
        // Unknown options, digits included
        ParseCase{"UnknownLetter", {"F", "/M5", "/q"}, kParseUnknownOption, "Q"},
        ParseCase{"DigitZero", {"F", "/M5", "/0"}, kParseUnknownOption, "0"},
        ParseCase{"DigitFour", {"F", "/4"}, kParseUnknownOption, "4"},
        ParseCase{"DigitNine", {"F", "/9"}, kParseUnknownOption, "9"},
        ParseCase{"UnknownBeforeBadId", {"F", "/X", "/M70000"}, kParseUnknownOption, "X"},
        // IDs out of range
        ParseCase{"MacroIdAbsent", {"F", "/M"}, kParseMacroIdOutOfRange, "65535"},
        ParseCase{"FontIdAbsent", {"F", "/I"}, kParseFontIdOutOfRange, "65535"},
        ParseCase{"MinusOne", {"F", "/M-1"}, kParseMacroIdOutOfRange, "65535"},
        ParseCase{"NegativeAsUnsigned", {"F", "/I-5"}, kParseFontIdOutOfRange, "65531"},
        ParseCase{"JustAbove", {"F", "/I32768"}, kParseFontIdOutOfRange, "32768"},
        ParseCase{"FortyThousand", {"F", "/M40000"}, kParseMacroIdOutOfRange, "40000"},
        ParseCase{"BeyondSixteenBitsAsTyped", {"F", "/M70000"}, kParseMacroIdOutOfRange, "70000"},
        ParseCase{"WouldWrapToSmallIdAsTyped", {"F", "/M65541"}, kParseMacroIdOutOfRange, "65541"},
        ParseCase{"NegativeBeyondSixteenBits", {"F", "/I -99999"}, kParseFontIdOutOfRange, "-99999"},
        ParseCase{"BadIdBeforeUnknown", {"F", "/M70000", "/X"}, kParseMacroIdOutOfRange, "70000"},
        ParseCase{"BadIdBeforeConflict", {"F", "/I5", "/M", "/L"}, kParseMacroIdOutOfRange, "65535"}),
    [](const testing::TestParamInfo<ParseCase> &info) { return std::string(info.param.name); });

}  // namespace
