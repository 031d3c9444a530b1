#include "converter/turn_plan.h"

#include <cstdlib>

namespace {

// The band buffer's size: a few pages, well inside the first-level cache.
// A band covers at least 4 byte columns, so that the steps taken per group
// are shared by enough bytes when there are many rows, and at most 512,
// which bounds the block buffer.
constexpr long kBandBytes = 1L << 15;
constexpr long kMinBandColumns = 4;
constexpr long kMaxBandColumns = 512;

// A band reads a few bytes of every source row. A picture larger than the
// cache is fetched from memory again for each band, a cache line of every
// row at a time, so there a band covers a cache line's 64 byte columns, as
// far as a band buffer of 1 MiB allows.
constexpr long kCachedPictureBytes = 1L << 21;
constexpr long kLineColumns = 64;
constexpr long kMaxBandBufferBytes = 1L << 20;

// Turned rows are gathered at least this many at a time, so that a small
// hold does not make a read of every tile for each turned row.
constexpr long kMinGatherRows = 64;

long Clamp(long value, long low, long high) {
    return value < low ? low : value > high ? high : value;
}

}  // namespace

long BandColumns(long width, long rows, long groups) {
    long columns = Clamp(kBandBytes / (8 * groups), kMinBandColumns, kMaxBandColumns);
    if (width * rows > kCachedPictureBytes && columns < kLineColumns) {
        columns = Clamp(kMaxBandBufferBytes / (8 * groups), kMinBandColumns, kLineColumns);
    }
    return columns < width ? columns : width;
}

int PlanStrips(const RowIndex &index, const int *have, long holdBytes, TurnPlan *plan) {
    plan->width = index.widest;
    plan->groups = (index.count + 7) / 8;
    const long turnedRows = 8 * plan->width;
    // A strip is a piece, or less when its tile would outgrow the hold.
    plan->stripGroups = holdBytes / turnedRows;
    if (plan->stripGroups > kPieceGroups) plan->stripGroups = kPieceGroups;
    if (plan->stripGroups < 1) plan->stripGroups = 1;
    if (plan->stripGroups > plan->groups) plan->stripGroups = plan->groups;
    plan->stripCount = (plan->groups + plan->stripGroups - 1) / plan->stripGroups;
    plan->strips = static_cast<TurnStrip *>(std::malloc(static_cast<size_t>(plan->stripCount) * sizeof(TurnStrip)));
    if (plan->strips == nullptr) return -1;
    plan->pieceBytes = 0;
    for (long q = 0; q < plan->groups; q = PieceEnd(q, plan->groups)) {
        long start;
        const long bytes = GroupSpan(index, have, q, PieceEnd(q, plan->groups), &start);
        if (bytes > plan->pieceBytes) plan->pieceBytes = bytes;
    }
    plan->scratchBytes = 0;
    for (long s = 0; s < plan->stripCount; ++s) {
        TurnStrip &strip = plan->strips[s];
        strip.q0 = s * plan->stripGroups;
        strip.q1 = strip.q0 + plan->stripGroups < plan->groups ? strip.q0 + plan->stripGroups : plan->groups;
        long start;
        strip.blank = GroupSpan(index, have, strip.q0, strip.q1, &start) == 0;
        strip.scratchStart = plan->scratchBytes;
        if (!strip.blank) plan->scratchBytes += turnedRows * (strip.q1 - strip.q0);
    }
    plan->gatherRows = holdBytes / plan->groups > kMinGatherRows ? holdBytes / plan->groups : kMinGatherRows;
    if (plan->gatherRows > turnedRows) plan->gatherRows = turnedRows;
    return 0;
}

long GroupSpan(const RowIndex &index, const int *have, long q0, long q1, long *start) {
    long first = -1;
    long end = -1;
    for (long r = 8 * q0; r < 8 * q1; ++r) {
        if (have[r] == 0) continue;
        if (first < 0) first = index.entries[r].offset;
        end = index.entries[r].offset + have[r];
    }
    *start = first < 0 ? 0 : first;
    return first < 0 ? 0 : end - first;
}

void ReleaseTurnPlan(TurnPlan *plan) {
    std::free(plan->strips);
    plan->strips = nullptr;
    plan->stripCount = 0;
}
