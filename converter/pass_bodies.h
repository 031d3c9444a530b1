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

#endif
