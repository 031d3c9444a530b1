#ifndef TESTS_SUPPORT_REFERENCE_BODIES_H
#define TESTS_SUPPORT_REFERENCE_BODIES_H

#include "converter/pass_frame.h"

// Direct transcriptions of the pass bodies' algorithms, slow on purpose:
// one seek and one byte read per source byte per column. They are the
// reference that the fast bodies must match byte for byte.
ConvertStatus SlowRotationBody(FileView *file, const RowIndex &index, PassWriter *writer);
ConvertStatus SlowNegativeBody(FileView *file, const RowIndex &index, PassWriter *writer);

#endif
