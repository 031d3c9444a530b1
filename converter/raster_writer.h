#ifndef CONVERTER_RASTER_WRITER_H
#define CONVERTER_RASTER_WRITER_H

#include <cstddef>
#include <cstdint>

#include "converter/converter_settings.h"
#include "converter/output_file.h"

// The raster macro file, in order:
//   ESC*t<dpi>R            raster resolution, 300 / scale
//   [ESC*r3F]              presentation mode 3, when turned and not /M
//   [ESC*r0F]              presentation mode 0, with /M
//   ESC*r1A                start raster graphics at the cursor
//   ESC*b<n>W <n bytes>    one per row, trailing zero bytes trimmed;
//                          blank rows as ESC*b0W, ESC*bW or ESC*b1W + 0
//   ESC*rB                 end raster graphics
// Blank rows after the last data row are not written.

// What the compression wrote (/C), for the report.
struct CompressionFigures {
    long bytes = 0;              // the compressed file
    long uncompressedBytes = 0;  // the raster it was made from
    unsigned methods = 0;        // bit m set: some row is in method m
};

struct RasterStats {
    int16_t rows = 0;    // rows up to and including the last data row
    int16_t widest = 0;  // the longest data row, in bytes
    CompressionFigures compressed;  // when the writer compressed the raster
};

struct RasterWriter {
    OutputFile out;  // the output, or the spool where the raster waits
    BlankRowForm blankRowForm = kBlankZeroCount;
    long pendingBlank = 0;  // blank rows not yet written
    RasterStats stats;
    // A raster to be compressed waits whole in a spool (out), while the
    // methods of its rows are chosen as they come, and goes compressed to
    // destination at the end.
    struct WritingChoice *choice = nullptr;
    OutputFile destination;
};

// True when the writer itself compresses: with no pass after the
// conversion. Otherwise the compression is a pass of its own, the last.
bool CompressesWhileWriting(const ConverterSettings &settings);

// Writes count bytes; on failure prints "Error Writing Converted Image" with
// the output's descriptor and count, and returns -1.
int WriteChecked(OutputFile *out, const void *bytes, size_t count);

// Prints the write-failure line for descriptor fd and a request of count bytes.
void ReportWriteFailure(int fd, size_t count);

// Writes what is buffered and closes; on failure prints the write-failure
// line and returns -1.
int CloseChecked(OutputFile *out);

// The command texts, each written through WriteChecked (0 or -1).
int WriteResolutionCommand(OutputFile *out, int dotsPerInch);
int WriteRowCommand(OutputFile *out, int length);
int WriteBlankRow(OutputFile *out, BlankRowForm form);
int WriteEndCommand(OutputFile *out);

// Creates the output (or opens the printer device) and writes the prologue.
ConvertStatus OpenRasterOutput(RasterWriter *writer, const ConverterSettings &settings,
                               const ConverterNames &names);

// Writes one row of length bytes, trimmed, or counts it as pending blank.
ConvertStatus EmitRow(RasterWriter *writer, const unsigned char *row, int length);

// Writes the end command and closes the output; a spooled raster is
// compressed into the destination first.
ConvertStatus FinishRasterOutput(RasterWriter *writer);

// Closes an output that will not be finished and removes the file, so that
// no cut-off raster file is left behind; a printer device is only closed.
void AbandonRasterOutput(RasterWriter *writer, const ConverterNames &names);

// Closes an output that will not be finished; the partly written file
// stays.
void CloseRasterOutput(RasterWriter *writer);

// 1 + the index of the last non-zero byte (0 when all are zero).
int TrimmedLength(const unsigned char *row, int length);

#endif
