#include <gtest/gtest.h>

#include <string>

#include "common/decimal_field.h"

namespace {

struct FieldCase {
    const char *name;
    std::string bytes;
    int terminator;
    int maxChars;
    int16_t value;
    long endPos;  // where the reader stands afterwards
};

class DecimalField : public testing::TestWithParam<FieldCase> {};

TEST_P(DecimalField, ReadsValueAndStopsWhereExpected) {
    const FieldCase &c = GetParam();
    ByteSpan in{reinterpret_cast<const unsigned char *>(c.bytes.data()), static_cast<long>(c.bytes.size()), 0};
    EXPECT_EQ(ReadDecimalField(&in, c.terminator, c.maxChars), c.value);
    EXPECT_EQ(in.pos, c.endPos);
}

INSTANTIATE_TEST_SUITE_P(
    Common, DecimalField,
    testing::Values(
        FieldCase{"TerminatorFirst", "W12", 'W', 5, 0, 1},
        FieldCase{"Plain", "300R", 'R', 4, 300, 4},
        FieldCase{"FiveDigitsFit", "12345W", 'W', 5, 12345, 6},
        FieldCase{"SixthCharacterTooMany", "123456W", 'W', 5, -1, 6},
        FieldCase{"FourMaxForResolution", "1200R", 'R', 4, 1200, 5},
        FieldCase{"NonDigitsTakenUnchecked", "1AW", 'W', 5, 27, 3},        // 1 * 10 + ('A' - '0')
        FieldCase{"ByteAbove127IsNegative", "\xC8W", 'W', 5, -104, 2},   // -56 - 48
        FieldCase{"WrapsIn16Bits", "40000W", 'W', 5, -25536, 6},
        FieldCase{"EndOfFileInField", "12", 'W', 5, -1, 2},
        FieldCase{"EmptyFile", "", 'W', 5, -1, 0},
        FieldCase{"EndCommandLetter", "B", 'W', 5, -1, 1}),
    [](const testing::TestParamInfo<FieldCase> &info) { return std::string(info.param.name); });

}  // namespace
