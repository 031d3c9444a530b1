// The plan of a turn through a scratch file: its strips cover every group
// once and in order, and what it holds in memory at once (a tile, a piece
// of the file, the gathered parts of the tiles) stays within the hold
// whatever the picture's shape, the largest a raster file can have among
// them.
#include <gtest/gtest.h>

#include <vector>

#include "converter/turn_plan.h"

namespace {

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
    long offset = 12;
    for (long r = 0; r < c.rows; ++r) {
        const bool blank = (c.blankEvery > 0 && r % c.blankEvery == 0) || (c.blankFrom >= 0 && r >= c.blankFrom);
        const long length = blank ? 0 : c.width;
        entries[static_cast<size_t>(r)] = RowEntry{static_cast<int16_t>(length), length > 0 ? offset + 8 : 0};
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
        long start;
        EXPECT_EQ(strip.blank, GroupSpan(index, have.data(), strip.q0, strip.q1, &start) == 0) << "strip " << s;
        EXPECT_EQ(strip.scratchStart, scratch) << "strip " << s;
        if (!strip.blank) scratch += turnedRows * (strip.q1 - strip.q0);
    }
    EXPECT_EQ(next, groups);
    EXPECT_EQ(plan.scratchBytes, scratch);
    for (long q = 0; q < groups; q = PieceEnd(q, groups)) {
        long start;
        EXPECT_LE(GroupSpan(index, have.data(), q, PieceEnd(q, groups), &start), plan.pieceBytes) << "piece at " << q;
    }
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

}  // namespace
