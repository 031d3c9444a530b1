#ifndef TESTS_SUPPORT_REFERENCE_BODIES_H
#define TESTS_SUPPORT_REFERENCE_BODIES_H

#include "converter/pass_frame.h"

// Direct transcriptions of the pass bodies' algorithms, slow on purpose:
// one seek and one byte read per source byte per column. They are the
// reference that the fast bodies must match byte for byte.
ConvertStatus SlowRotationBody(FileView *file, const RowIndex &index, PassWriter *writer);
ConvertStatus SlowNegativeBody(FileView *file, const RowIndex &index, PassWriter *writer);

// The fast body that makes quarters (1 to 3) quarter turns, and the negative
// after them when asked, in one pass: the one the converter picks for them.
PassBody FusedTurnBody(int quarters, bool negative);

#endif
