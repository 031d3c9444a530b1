// The plan of a turn through a scratch file: its strips cover every group
// once and in order, and what it holds in memory at once (a tile, a piece
// of the file, the gathered parts of the tiles) stays within the hold
// whatever the picture's shape, the largest a raster file can have among
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "converter/turn_plan.h"

namespace {

// The file bytes from the first row of [r0, r1) with bytes to the end of the
// last, worked from the offsets this test laid the rows at; 0 for none.
long RowsSpan(const std::vector<long> &at, const std::vector<int> &have, long r0, long r1) {
    long first = r0;
    while (first < r1 && have[static_cast<size_t>(first)] == 0) ++first;
    if (first == r1) return 0;
    long last = r1 - 1;
    while (have[static_cast<size_t>(last)] == 0) --last;
    return at[static_cast<size_t>(last)] + have[static_cast<size_t>(last)] - at[static_cast<size_t>(first)];
}

struct PlanCase {
    const char *name;
    long rows;
    long width;      // every row's length but where blankEvery says
    long blankEvery; // every n-th row blank, 0 for none
    long hold;
    long blankFrom;  // rows from here on blank, or -1
};

void PrintTo(const PlanCase &c, std::ostream *os) { *os << c.name; }

class TurnPlans : public testing::TestWithParam<PlanCase> {};

TEST_P(TurnPlans, CoverEveryGroupWithinTheHold) {
    const PlanCase &c = GetParam();
    const long groups = (c.rows + 7) / 8;
    std::vector<RowEntry> entries(static_cast<size_t>(c.rows));
    std::vector<int> have(static_cast<size_t>(8 * groups), 0);
    std::vector<long> at(static_cast<size_t>(8 * groups), 0);
    long offset = 12;
    for (long r = 0; r < c.rows; ++r) {
        const bool blank = (c.blankEvery > 0 && r % c.blankEvery == 0) || (c.blankFrom >= 0 && r >= c.blankFrom);
        const long length = blank ? 0 : c.width;
        at[static_cast<size_t>(r)] = length > 0 ? offset + 8 : 0;
        entries[static_cast<size_t>(r)] = RowEntry{static_cast<int16_t>(length), at[static_cast<size_t>(r)]};
        have[static_cast<size_t>(r)] = static_cast<int>(length);
        offset += 8 + length;
    }
    RowIndex index{entries.data(), c.rows, static_cast<int16_t>(c.rows), static_cast<int16_t>(c.width)};
    TurnPlan plan;
    ASSERT_EQ(PlanStrips(index, have.data(), c.hold, &plan), 0);
    const long turnedRows = 8 * c.width;

    long next = 0;
    long scratch = 0;
    for (long s = 0; s < plan.stripCount; ++s) {
        const TurnStrip &strip = plan.strips[s];
        EXPECT_EQ(strip.q0, next) << "strip " << s;
        EXPECT_GT(strip.q1, strip.q0) << "strip " << s;
        next = strip.q1;
        // A tile is at most the hold, unless one group alone is more.
        EXPECT_LE(turnedRows * (strip.q1 - strip.q0), std::max(c.hold, turnedRows)) << "strip " << s;
        const bool noBytes = std::all_of(have.begin() + 8 * strip.q0, have.begin() + 8 * strip.q1, [](int n) { return n == 0; });
        EXPECT_EQ(strip.blank, noBytes) << "strip " << s;
        EXPECT_EQ(strip.scratchStart, scratch) << "strip " << s;
        if (!strip.blank) scratch += turnedRows * (strip.q1 - strip.q0);
    }
    EXPECT_EQ(next, groups);
    EXPECT_EQ(plan.scratchBytes, scratch);
    // A reader's buffer holds the largest piece exactly: no piece overflows it,
    // and it is no larger than one needs.
    long largest = 0;
    for (long p = 0; p < groups; p += kPieceGroups) {
        largest = std::max(largest, RowsSpan(at, have, 8 * p, 8 * std::min(p + kPieceGroups, groups)));
    }
    EXPECT_EQ(plan.pieceBytes, largest);
    EXPECT_LE(plan.pieceBytes, kPieceGroups * 8 * (c.width + 8));
    EXPECT_GE(plan.gatherRows, 1);
    EXPECT_LE(plan.gatherRows, turnedRows);
    EXPECT_LE(plan.gatherRows * groups, std::max(c.hold, 64 * groups));
    ReleaseTurnPlan(&plan);
}

constexpr long kHold = 8L << 20;

INSTANTIATE_TEST_SUITE_P(
    TurnPlan, TurnPlans,
    testing::Values(PlanCase{"LargestRasterFile", 32767, 32767, 0, kHold, -1},
                    PlanCase{"WidePictureFewRows", 20, 32767, 0, kHold, -1},
                    PlanCase{"TallNarrowPicture", 32767, 1, 0, kHold, -1},
                    PlanCase{"DocumentOf32000Dots", 32000, 4000, 7, kHold, -1},
                    PlanCase{"BlankRowsAtTheEnd", 4000, 300, 0, 1L << 16, 1000},
                    PlanCase{"SmallestHold", 300, 70, 3, 1, -1},
                    PlanCase{"OddRowCount", 9, 1, 0, 1, -1}),
    [](const testing::TestParamInfo<PlanCase> &info) { return std::string(info.param.name); });

// Four groups: two rows with bytes inside group 0, none in group 1, two in
// group 2 from its first row, and in group 3 its last row alone, cut short
// by the end of the file so that fewer of its bytes are read than its length
// says. Bytes in a group's first and last rows catch a range that leaves out
// either, or runs a row past its end into group 2.
TEST(TurnPlanGroupSpan, RunsFromTheFirstRowWithBytesToTheEndOfTheLast) {
    std::vector<RowEntry> entries(32, RowEntry{0, 0});
    std::vector<int> have(32, 0);
    const struct { long row; int16_t length; int have; } laid[] = {
        {2, 5, 5}, {4, 3, 3}, {16, 7, 7}, {20, 4, 4}, {31, 10, 6}};
    for (const auto &l : laid) {
        entries[static_cast<size_t>(l.row)] = RowEntry{l.length, 100 + 16 * l.row};
        have[static_cast<size_t>(l.row)] = l.have;
    }
    const RowIndex index{entries.data(), 32, 32, 10};
    const struct { const char *name; long q0, q1, bytes, start; } cases[] = {
        {"NoRowHasAByte", 1, 2, 0, 0},
        {"NoGroups", 2, 2, 0, 0},
        {"OneRowCutShort", 3, 4, 6, 596},         // 596 + 6, not its length 10
        {"EmptyRowsAtBothEnds", 0, 1, 35, 132},   // rows 2 to 4: 132 to 164 + 3
        {"FirstRowOfTheGroup", 2, 3, 68, 356},    // rows 16 to 20: 356 to 420 + 4
        {"EmptyGroupFirst", 1, 3, 68, 356},
        {"EmptyGroupBetween", 0, 3, 292, 132},    // rows 2 to 20: 132 to 420 + 4
        {"EveryGroup", 0, 4, 470, 132},           // rows 2 to 31: 132 to 596 + 6
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        long start = -1;
        EXPECT_EQ(GroupSpan(index, have.data(), c.q0, c.q1, &start), c.bytes);
        // Where an empty span starts is of no use to anyone, so it is not held to a value.
        if (c.bytes > 0) {
            EXPECT_EQ(start, c.start);
        }
    }
}

}  // namespace
