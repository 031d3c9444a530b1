#ifndef PREVIEW_PCL_INTERPRETER_H
#define PREVIEW_PCL_INTERPRETER_H

#include <cstdint>
#include <cstdio>

#include "common/input_stream.h"
#include "preview/page_canvas.h"
#include "preview/page_geometry.h"

struct PreviewSettings {
    int resolution = 300;               // device dots per inch of the pictures
    const PageGeometry *page = nullptr; // -page: whole pages of this size; nullptr: bounding boxes of letter pages
    Orientation orientation = kPortrait;  // when the stream begins, and after ESC E
    bool quiet = false;                 // no notices of what is not drawn; errors still said
    int64_t macroMemory = int64_t{64} << 20;  // bytes of stored macros at most, as a printer's memory
    // Macro runs at most; past it a run is skipped with a notice. A printer
    // has no such bound, nor has pcltopbm: two levels of nesting still let a
    // short stream ask for millions of runs, and a caller that must finish
    // quickly (the fuzzer) sets one.
    int64_t macroRuns = -1;
};

// Receives each page that holds dots, with the part of it to show (the
// whole page, or the bounding box of its dots). Returns 0, or -1 to stop.
using PageSink = int (*)(void *context, const PageCanvas &canvas, const DotBox &shown);

enum RenderStatus {
    kRenderDone = 0,        // pages were drawn
    kRenderNothing = 1,     // the stream draws nothing (said on messages)
    kRenderFailed = 2,      // bad input or a page too large (said on messages)
    kRenderSinkFailed = 3,  // the sink returned -1
};

// Interprets the stream, read to its end, as a printer would and hands each
// page to sink.
// Warnings and errors go to messages, one line each, as "pcltopbm: ...".
RenderStatus RenderPcl(InputStream *input, const PreviewSettings &settings, PageSink sink, void *context,
                       std::FILE *messages);

#endif
