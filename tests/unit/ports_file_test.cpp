// The ports file's lines, one table of texts and what LPTn maps to in them.
#include <gtest/gtest.h>

#include <string>

#include "common/ports_file.h"

namespace {

struct PortsCase {
    const char *name;
    std::string text;
    int number;
    int result;
    bool found;
    std::string target;
    int line;            // of a malformed file
    std::string reason;
};

void PrintTo(const PortsCase &c, std::ostream *os) { *os << c.name; }

class PortsFileLookup : public testing::TestWithParam<PortsCase> {};

TEST_P(PortsFileLookup, FindsTargetOrNamesFault) {
    const PortsCase &c = GetParam();
    PortsLookup lookup;
    EXPECT_EQ(LookUpPortsText(c.text.data(), c.text.size(), c.number, &lookup), c.result);
    EXPECT_EQ(lookup.found, c.found);
    EXPECT_EQ(std::string(lookup.target), c.target);
    EXPECT_EQ(lookup.line, c.line);
    EXPECT_EQ(std::string(lookup.reason), c.reason);
}

const std::string kLong(kPortTargetSize, 'x');  // one character too many

INSTANTIATE_TEST_SUITE_P(
    Ports, PortsFileLookup,
    testing::Values(
        PortsCase{"Empty", "", 1, 0, false, "", 0, ""},
        PortsCase{"OnlyCommentsAndBlanks", "# LPT1 = /dev/lp0\n\n   \t\n  # indented\n", 1, 0, false, "", 0, ""},
        PortsCase{"Plain", "LPT1 = /dev/usb/lp0\n", 1, 0, true, "/dev/usb/lp0", 0, ""},
        PortsCase{"AnyCaseNoBlanksLastLineOpen", "LPT1=/dev/lp0\nlpt2=socket://printer:9100", 2, 0, true,
                  "socket://printer:9100", 0, ""},
        PortsCase{"BlanksTabsAndDosLineEnds", "  Lpt3\t=\t|lp -d office -o raw  \r\n", 3, 0, true,
                  "|lp -d office -o raw", 0, ""},
        PortsCase{"HashAndEqualsInsideTargetKept", "LPT1 = |lp -o x=y # desk\n", 1, 0, true, "|lp -o x=y # desk", 0,
                  ""},
        PortsCase{"OtherPortOnly", "LPT2 = /dev/lp1\n", 1, 0, false, "", 0, ""},
        PortsCase{"NoEquals", "# printers\n\nLPT1 /dev/usb/lp0\n", 1, -1, false, "", 3,
                  "no '=' in \"LPT1 /dev/usb/lp0\""},
        PortsCase{"UnknownPort", "LPT4 = /dev/lp3\n", 1, -1, false, "", 1, "unknown port \"LPT4\" (LPT1 to LPT3)"},
        PortsCase{"PortNameWithoutDigit", "LPT = /dev/lp0\n", 1, -1, false, "", 1,
                  "unknown port \"LPT\" (LPT1 to LPT3)"},
        PortsCase{"NoName", " = /dev/lp0\n", 1, -1, false, "", 1, "unknown port \"\" (LPT1 to LPT3)"},
        PortsCase{"NoTarget", "lpt2 =  \n", 2, -1, false, "", 1, "no target for LPT2"},
        PortsCase{"MappedTwice", "LPT1 = /dev/lp0\n# again\nlpt1 = /dev/lp1\n", 1, -1, false, "", 3,
                  "LPT1 is mapped again (first on line 1)"},
        // A mistake in any line makes the file unusable, even behind the
        // line that maps the port asked for.
        PortsCase{"FaultBehindTheMapping", "LPT1 = /dev/lp0\nLPT2 /dev/lp1\n", 1, -1, false, "", 2,
                  "no '=' in \"LPT2 /dev/lp1\""},
        PortsCase{"TargetTooLong", "LPT1 = " + kLong + "\n", 1, -1, false, "", 1, "the target of LPT1 is too long"},
        PortsCase{"LongestTarget", "LPT1 = " + kLong.substr(1) + "\n", 1, 0, true, kLong.substr(1), 0, ""},
        PortsCase{"NulByte", std::string("LPT1 = /dev/lp0\0x\n", 18), 1, -1, false, "", 1,
                  "a NUL byte in the line"},
        PortsCase{"FaultyLineQuotedUpTo80Characters", std::string(100, 'L') + "\n", 1, -1, false, "", 1,
                  "no '=' in \"" + std::string(80, 'L') + "\""}),
    [](const testing::TestParamInfo<PortsCase> &info) { return std::string(info.param.name); });

}  // namespace
