#ifndef PREVIEW_PBM_WRITER_H
#define PREVIEW_PBM_WRITER_H

#include <cstdio>

#include "preview/page_canvas.h"

// Writes the part shown of the page as one raw PBM (P4) image; several in
// a row make the multi-image stream netpbm reads. 0, or -1 on a write error.
int WritePbm(std::FILE *out, const PageCanvas &canvas, const DotBox &shown);

#endif
