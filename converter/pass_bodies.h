#ifndef CONVERTER_PASS_BODIES_H
#define CONVERTER_PASS_BODIES_H

#include "converter/pass_frame.h"

// The bytes of a source row as the bodies see it: its own bytes, as far as
// the file holds them, never more than width. A negative length (a count
// field above 32767) is compared unsigned, so such a row spans the width.
long SourceRowBytes(const FileView &file, const RowEntry &entry, long width);

// Inverts every dot within the rectangle of the widest row by the row count.
ConvertStatus NegativeBody(FileView *file, const RowIndex &index, PassWriter *writer);

// Turns the picture 90 degrees counter-clockwise: the rightmost source dot
// column becomes the top output row, the top source row the leftmost dot.
ConvertStatus RotationBody(FileView *file, const RowIndex &index, PassWriter *writer);

// Two and three such turns in one pass: they write what RotationBody writes
// when it runs two or three times, each time on the previous result, the
// status included (a result without a dot, or with more than 32767 rows,
// stops the next turn). The header commands pass through a single turn
// unchanged, but for a resolution field outside 0 to 9999, which a turn
// writes back in a form that the next reads differently; the converter
// writes none such.
ConvertStatus HalfTurnBody(FileView *file, const RowIndex &index, PassWriter *writer);
ConvertStatus ThreeQuarterTurnBody(FileView *file, const RowIndex &index, PassWriter *writer);

// One, two and three turns and then the negative, in one pass: what the
// negative pass writes when it runs on the result of the turns, the status
// included, with the same proviso.
ConvertStatus RotationNegativeBody(FileView *file, const RowIndex &index, PassWriter *writer);
ConvertStatus HalfTurnNegativeBody(FileView *file, const RowIndex &index, PassWriter *writer);
ConvertStatus ThreeQuarterTurnNegativeBody(FileView *file, const RowIndex &index, PassWriter *writer);

#endif
