#ifndef CONVERTER_PASS_FRAME_H
#define CONVERTER_PASS_FRAME_H

#include <cstdint>

#include "common/byte_span.h"
#include "common/file_view.h"
#include "converter/converter_settings.h"
#include "converter/output_file.h"

// A post-pass rewrites the raster file left under the output name: the file
// is moved aside to the temporary name, its header commands are copied to a
// new output, its rows indexed, and a body (rotation or negative) writes the
// new rows from the index.

struct RowEntry {
    int16_t length;  // the row's byte count; 0 for the blank forms without data
    long offset;     // position of the row's first data byte; 0 when length is 0
};

struct RowIndex {
    RowEntry *entries = nullptr;
    long capacity = 0;
    int16_t count = 0;
    int16_t widest = 0;
};

// The row writer of the bodies: blank rows (length 0) are held back and
// written before the next data row, in the zero-count form or, when the run
// asked for any other form, the no-count form.
struct PassWriter {
    OutputFile *out;
    BlankRowForm blankRowForm;
    long pending;
};

// 0, or -1 when a write failed (the message has been printed).
int PassEmitRow(PassWriter *writer, const unsigned char *bytes, int length);

// A body writes the transformed rows, reading them through the view of the
// raster file; it returns kStatusOk, kStatusPassWriteFailed,
// kStatusPassNoMemory or, when a read of the file fails, kStatusSeekFailed.
using PassBody = ConvertStatus (*)(FileView *file, const RowIndex &index, PassWriter *writer);

// Indexes the rows that follow the header, starting at the count field of
// the first row; the offsets are the file's (see ByteSpan::origin).
// kStatusOk, kStatusTooManyRows or kStatusPassNoMemory.
ConvertStatus IndexRows(ByteSpan *in, RowIndex *index);
void ReleaseRowIndex(RowIndex *index);

// Rewrites the raster file through body into out: header copy, index,
// body, end command. The header and the index are read through `in`, the
// rows' bytes through `rows`, both over the same file. The output is left
// open for the caller.
ConvertStatus TransformRaster(ByteSpan in, FileView *rows, PassBody body, BlankRowForm form, OutputFile *out);

// True for the statuses found while reading the file: the pass leaves the
// partial output in place for them.
bool IsReadStatus(ConvertStatus status);

struct PassRun {
    const ConverterSettings *settings;
    ConverterNames *names;
    bool temporaryCreated;  // a pass of this run moved the output aside
};

// One post-pass on the file under the output name.
ConvertStatus RunPass(PassBody body, PassRun *run);

// What a pass does with the raster file moved aside: reads it through in
// (a span over the whole file, or a window on it) and rows, and writes the
// new file to out. context is the step's own.
using PassStep = ConvertStatus (*)(ByteSpan *in, FileView *rows, OutputFile *out, void *context);

// RunPass with any step: the file under the output name is moved aside to
// the temporary name and rewritten by step.
ConvertStatus RunPassStep(PassStep step, void *context, PassRun *run);

// Removes the run's temporary file, if one of its passes made it.
void RemoveRunTemporary(PassRun *run);

#endif
