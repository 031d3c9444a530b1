#ifndef PREVIEW_RASTER_DECODING_H
#define PREVIEW_RASTER_DECODING_H

#include "common/command_data.h"

// The raster compression modes. Each decoder turns the data of one
// ESC*b#W into the row buffer (width bytes, the seed row of the delta
// modes): data that reaches past the row is dropped, a row that ends early
// leaves the rest as the mode says, a code cut off by the end of the data
// is ignored. A decoder stops reading once the row can change no more; the
// data it leaves is the caller's to step over.

// Mode 0: the bytes as they are; the rest of the row is blank.
void DecodeUnencoded(CommandData *data, unsigned char *row, long width);
// Mode 1: pairs of a repeat count (0 to 255, meaning 1 to 256) and a byte.
void DecodeRunLength(CommandData *data, unsigned char *row, long width);
// Mode 2: TIFF PackBits.
void DecodePackBits(CommandData *data, unsigned char *row, long width);
// Mode 3: changes to the seed row, which the row holds on entry.
void DecodeDeltaRow(CommandData *data, unsigned char *row, long width);
// Mode 9: changes to the seed row, literal or repeated.
void DecodeReplacementDelta(CommandData *data, unsigned char *row, long width);

// Mode 5: a block of rows, each a command byte and a two-byte count:
// 0 to 3 one row in that mode from count bytes, 4 count blank rows, 5 the
// seed row count more times. emit(context, times) prints the row buffer
// times times.
using EmitRows = void (*)(void *context, long times);

struct AdaptiveResult {
    int badCommand;   // -1, or the row command that is not 0 to 5
    long badOffset;   // its position in the data
};

AdaptiveResult DecodeAdaptiveBlock(CommandData *data, unsigned char *row, long width, EmitRows emit,
                                   void *context);

#endif
