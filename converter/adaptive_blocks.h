#ifndef CONVERTER_ADAPTIVE_BLOCKS_H
#define CONVERTER_ADAPTIVE_BLOCKS_H

// PCL method 5, adaptive compression: the rows go in blocks of at most
// 32,767 bytes, each block under one "ESC*b<n>W". Inside a block every
// entry is a command byte and a two-byte count, high byte first:
//   0, 2, 3   one row in method 0, 2 or 3; the count is its bytes, which follow;
//   4         count empty rows; the seed row becomes zero;
//   5         count more copies of the row before; the seed row stays.
// Printers differ on the seed row between blocks (some clear it after each
// block, some keep it), so the first entry of a block refers to no earlier
// row: a row unencoded, in PackBits or empty, never delta row or a copy.
//
// The plan decides each row's entry as the rows come, greedily: the
// smallest entry the row can have, a run made longer where the row
// continues one, and a new block where the entry does not fit the block
// under way. Fed the same rows it decides the same way, so it sizes the
// file on a first reading and guides the writing on the second.

constexpr long kLongestAdaptiveBlock = 32767;
// The count of a run of rows: two bytes take 65,535, but readers that take
// them as a signed number stop at 32,767.
constexpr long kLongestAdaptiveRun = 32767;
constexpr long kAdaptiveEntryHeader = 3;

enum AdaptiveCommand {
    kAdaptiveUnencoded = 0,
    kAdaptivePackBits = 2,
    kAdaptiveDeltaRow = 3,
    kAdaptiveEmptyRows = 4,
    kAdaptiveRepeatedRows = 5,
};

// What a row takes in each method, in bytes without its entry header.
struct AdaptiveRow {
    long unencoded;  // the row's bytes, trailing zero bytes trimmed; 0 for an empty row
    long packBits;
    long deltaRow;
    bool repeats;    // the row equals the row before
};

struct AdaptivePlan {
    long blockBytes = 0;       // the block under way; 0 when none is
    int lastCommand = -1;      // its last entry's command; -1 before its first
    long runRows = 0;          // the rows of that entry when it is a run
    long long closedBytes = 0; // the blocks closed, each with its "ESC*b<n>W"
    unsigned commands = 0;     // bit c set: some entry has command c
    bool impossible = false;   // a row fits no block: the file cannot be written so
};

// How a row is written.
struct AdaptiveStep {
    bool startsBlock;  // a new block begins with this row (the one under way, if any, is done)
    bool extendsRun;   // the row adds one to the count of the block's last entry
    int command;
    long dataBytes;    // bytes after the header: the row's, for commands 0, 2 and 3
};

AdaptiveStep PlanAdaptiveRow(AdaptivePlan *plan, const AdaptiveRow &row);

// The bytes of all rows so written: every block with its "ESC*b<n>W", and
// the mode commands "ESC*b5M" before and "ESC*b0M" after. Closes the block
// under way.
long long FinishAdaptivePlan(AdaptivePlan *plan);

#endif
