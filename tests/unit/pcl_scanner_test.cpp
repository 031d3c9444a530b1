// Command stepping: each stream as the list of items the scanner gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/pcl_scanner.h"
#include "tests/support/files.h"
#include "tests/support/pcl_memory_stream.h"

namespace {

// One item as text: "*b2M", "*b3W[abc]", "(8U", "&a+10.5H", "E" (two
// characters), "'x'" (a byte), "malformed@5", "truncated@0".
std::vector<std::string> Items(const std::string &stream) {
    MemoryPcl memory;
    InputStream input;
    EXPECT_EQ(OpenMemoryPcl(&memory, reinterpret_cast<const unsigned char *>(stream.data()),
                            static_cast<long>(stream.size()), kInputBufferSize, kInputBufferSize, &input),
              0);
    PclScanner scanner;
    StartScanner(&scanner, &input);
    std::vector<std::string> items;
    for (;;) {
        PclItem item;
        NextItem(&scanner, &item);
        std::string text;
        switch (item.kind) {
        case kPclEnd: CloseInputStream(&input); return items;
        case kPclByte:
            text.push_back('\'');
            text.push_back(static_cast<char>(item.byte));
            text.push_back('\'');
            break;
        case kPclEscape: text.push_back(static_cast<char>(item.byte)); break;
        case kPclMalformed:
            text = "malformed@";
            text += std::to_string(item.offset);
            break;
        case kPclTruncated:
            text = "truncated@";
            text += std::to_string(item.offset);
            break;
        case kPclCommand: {
            text.push_back(static_cast<char>(item.parameterized));
            if (item.group != 0) text.push_back(static_cast<char>(item.group));
            if (item.hasSign) text += item.value < 0 ? "-" : "+";
            if (item.hasValue) {
                const int64_t magnitude = item.value < 0 ? -item.value : item.value;
                text += std::to_string(magnitude / kPclValueScale);
                if (magnitude % kPclValueScale != 0) {
                    text += ".";
                    text += std::to_string(magnitude % kPclValueScale);
                }
            }
            text.push_back(static_cast<char>(item.terminator));
            if (item.data != nullptr) {
                text += "[";
                text.append(reinterpret_cast<const char *>(item.data), static_cast<size_t>(item.dataLength));
                text += "]";
            }
            break;
        }
        }
        items.push_back(text);
        if (item.kind == kPclTruncated) {
            CloseInputStream(&input);
            return items;
        }
    }
}

struct ScanCase {
    const char *name;
    std::string stream;
    std::vector<std::string> items;
};

void PrintTo(const ScanCase &c, std::ostream *os) { *os << c.name; }

class Scanning : public testing::TestWithParam<ScanCase> {};

TEST_P(Scanning, StepsByTheCommandSyntax) { EXPECT_EQ(Items(GetParam().stream), GetParam().items); }

INSTANTIATE_TEST_SUITE_P(
    Scanner, Scanning,
    testing::Values(
        ScanCase{"Simple", Esc("ESC*t300RESC*r1A"), {"*t300R", "*r1A"}},
        ScanCase{"Combined", Esc("ESC*b2m3W") + "abc" + Esc("ESC*rB"), {"*b2M", "*b3W[abc]", "*rB"}},
        ScanCase{"DataAfterLowerCaseW", Esc("ESC*b1w") + "x" + "2w" + "yz" + "0Y", {"*b1W[x]", "*b2W[yz]", "*b0Y"}},
        ScanCase{"DataHoldsEscapes", Esc("ESC)s4WESCEESC&p2XESCE"), {")s4W[\x1b" "E\x1b&]", "'p'", "'2'", "'X'", "E"}},
        ScanCase{"GroupLess", Esc("ESC(8UESC(s1p12v0T"), {"(8U", "(s1P", "(s12V", "(s0T"}},
        ScanCase{"SignsAndDecimals", Esc("ESC&a+10.5HESC&a-.25V"), {"&a+10.5000H", "&a-0.2500V"}},
        ScanCase{"CombinedCutByEscape", Esc("ESC&a1hESC&a2V"), {"&a1H", "malformed@0", "&a2V"}},
        ScanCase{"NoValue", Esc("ESC&fSESC*rB"), {"&fS", "*rB"}},
        ScanCase{"TwoCharacter", Esc("ESCEESC9") + "A\r", {"E", "9", "'A'", "'\r'"}},
        ScanCase{"BrokenByControlByte", Esc("ESC*r1\nESC*rB"), {"malformed@0", "*rB"}},
        ScanCase{"BrokenByEscape", Esc("ESC*r1ESC*rB"), {"malformed@0", "*rB"}},
        ScanCase{"EscapeThenControl", Esc("ESC\x01") + "A", {"malformed@0", "'A'"}},
        ScanCase{"EndsInsideCommand", Esc("ESC*rB ESC*t30"), {"*rB", "' '", "truncated@5"}},
        ScanCase{"EndsAfterEscape", Esc("ESC"), {"truncated@0"}},
        ScanCase{"DataPastTheEnd", Esc("ESC*b5W") + "ab", {"truncated@0"}}),
    [](const testing::TestParamInfo<ScanCase> &info) { return std::string(info.param.name); });

}  // namespace
