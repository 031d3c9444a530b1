#ifndef CONVERTER_BIT_TRANSPOSE_H
#define CONVERTER_BIT_TRANSPOSE_H

#include <cstdint>

// The two ways a picture is turned a quarter. Counter-clockwise (/L1): the
// rightmost dot column becomes the top row, the top row the leftmost dots.
// Clockwise (three quarter turns at once): the leftmost dot column becomes
// the top row, the bottom row the leftmost dots.
enum TurnDirection { kCounterClockwise, kClockwise };

// The source rows as a turn reads them: row r's bytes from row[r], have[r]
// of them (the bytes beyond count as 0). Rows are taken in groups of 8,
// group q being rows 8q to 8q + 7; each group makes one byte of every
// turned row.
struct TurnRows {
    const unsigned char *const *row;
    const int *have;
};

// Turns the byte columns [x0, x1) of the groups [q0, q1) into 8 (x1 - x0)
// turned rows of q1 - q0 bytes each, the rows stride bytes apart from dest.
//   counter-clockwise: turned row 8 (x1 - 1 - x) + b is the dot column of
//     bit b (0, the rightmost dot) of byte column x, and byte q - q0 holds
//     group q, its first row in the leftmost dot;
//   clockwise: turned row 8 (x - x0) + t is dot column t (0, the leftmost)
//     of byte column x, and byte q1 - 1 - q holds group q, its last row in
//     the leftmost dot.
// blocks is room for x1 - x0 words.
void TurnColumns(const TurnRows &rows, long q0, long q1, long x0, long x1, TurnDirection direction,
                 uint64_t *blocks, unsigned char *dest, long stride);

// The same, 8 x 8 dots at a time in 64-bit words, on any processor:
// TurnColumns where the processor has no 16-byte vectors (SSE2).
void TurnColumnsPortable(const TurnRows &rows, long q0, long q1, long x0, long x1, TurnDirection direction,
                         uint64_t *blocks, unsigned char *dest, long stride);

#endif
