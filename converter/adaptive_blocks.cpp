#include "converter/adaptive_blocks.h"

#include "converter/raster_commands.h"

namespace {

struct Entry {
    int command;
    long dataBytes;
};

bool IsRun(int command) {
    return command == kAdaptiveEmptyRows || command == kAdaptiveRepeatedRows;
}

// The smallest entry for the row; first in its block, one that needs no
// earlier row. On a tie the simpler method: unencoded, then PackBits.
Entry SmallestEntry(const AdaptiveRow &row, bool first) {
    if (row.unencoded == 0) return Entry{kAdaptiveEmptyRows, 0};
    if (row.repeats && !first) return Entry{kAdaptiveRepeatedRows, 0};
    Entry best{kAdaptiveUnencoded, row.unencoded};
    if (row.packBits < best.dataBytes) best = Entry{kAdaptivePackBits, row.packBits};
    if (!first && row.deltaRow < best.dataBytes) best = Entry{kAdaptiveDeltaRow, row.deltaRow};
    return best;
}

void CloseBlock(AdaptivePlan *plan) {
    if (plan->blockBytes == 0) return;
    plan->closedBytes += RowCommandBytes(plan->blockBytes) + plan->blockBytes;
    plan->blockBytes = 0;
    plan->lastCommand = -1;
    plan->runRows = 0;
}

}  // namespace

AdaptiveStep PlanAdaptiveRow(AdaptivePlan *plan, const AdaptiveRow &row) {
    Entry entry = SmallestEntry(row, plan->lastCommand < 0);
    if (IsRun(entry.command) && entry.command == plan->lastCommand && plan->runRows < kLongestAdaptiveRun) {
        ++plan->runRows;
        return AdaptiveStep{false, true, entry.command, 0};
    }
    if (plan->blockBytes + kAdaptiveEntryHeader + entry.dataBytes > kLongestAdaptiveBlock) {
        CloseBlock(plan);
        entry = SmallestEntry(row, true);
    }
    const bool startsBlock = plan->blockBytes == 0;
    if (kAdaptiveEntryHeader + entry.dataBytes > kLongestAdaptiveBlock) plan->impossible = true;
    plan->blockBytes += kAdaptiveEntryHeader + entry.dataBytes;
    plan->lastCommand = entry.command;
    plan->runRows = IsRun(entry.command) ? 1 : 0;
    plan->commands |= 1u << entry.command;
    return AdaptiveStep{startsBlock, false, entry.command, entry.dataBytes};
}

long long FinishAdaptivePlan(AdaptivePlan *plan) {
    CloseBlock(plan);
    return plan->closedBytes + 2 * kModeCommandBytes;
}
