#ifndef CONVERTER_TURN_PLAN_H
#define CONVERTER_TURN_PLAN_H

#include "converter/pass_frame.h"

// How a turn takes the picture apart. Source rows go in groups of 8, each
// group making one byte of every turned row. A file in memory is turned
// whole, a band of byte columns at a time. A file read through a buffer is
// taken in strips of a piece each (or less): each strip is read once and
// turned whole into a tile that goes to a scratch file; the turned rows
// are then gathered from the tiles a few thousand at a time. So every byte
// is read and written a fixed number of times, whatever the picture's size,
// in memory of a fixed size.

// Pieces are the groups [32 p, 32 p + 32). Read just before they are
// turned, their rows' bytes are still in the second-level cache while every
// column of them is, and so is the part of the tile being filled, 32 bytes
// a turned row. A reader reads a piece, or a part of one, at a time.
constexpr long kPieceGroups = 32;

// The end of the part of [q, limit) that lies in q's piece.
inline long PieceEnd(long q, long limit) {
    const long end = (q / kPieceGroups + 1) * kPieceGroups;
    return end < limit ? end : limit;
}

struct TurnStrip {
    long q0;            // its groups, q0 to q1 - 1: rows 8 q0 to 8 q1 - 1
    long q1;
    bool blank;         // none of its rows has a byte: its tile is blank, and not written
    long scratchStart;  // where its tile lies in the scratch file: 8 W turned rows of q1 - q0 bytes
};

struct TurnPlan {
    long width = 0;         // W: the source's byte columns; 8 W turned rows
    long groups = 0;        // ceil(k / 8): the bytes of a turned row
    TurnStrip *strips = nullptr;
    long stripCount = 0;
    long stripGroups = 0;   // the groups of a strip (a piece, or fewer), the last one's perhaps fewer
    long pieceBytes = 0;    // the file bytes of the largest piece: a reader's buffer
    long scratchBytes = 0;  // the tiles, one after another
    long gatherRows = 0;    // turned rows gathered from the tiles at a time
};

// The byte columns turned at a time for a picture in memory: a band buffer
// in the first-level cache, larger for a picture larger than the cache
// (there a band reads a cache line of every row).
long BandColumns(long width, long rows, long groups);

// Plans the strips of the file indexed, each as many groups as make a tile
// of at most holdBytes (at least one group). have gives the bytes of each
// of the 8 ceil(k / 8) rows (0 for the rows that pad the last group). 0, or
// -1 without memory.
int PlanStrips(const RowIndex &index, const int *have, long holdBytes, TurnPlan *plan);
void ReleaseTurnPlan(TurnPlan *plan);

// The file bytes that hold the rows of the groups [q0, q1): from the first
// row with bytes to the end of the last (rows lie in the file in order).
// The byte count, 0 when no row has a byte; *start is the first byte's offset.
long GroupSpan(const RowIndex &index, const int *have, long q0, long q1, long *start);

#endif
