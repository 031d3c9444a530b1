#ifndef CONVERTER_RASTER_WRITER_H
#define CONVERTER_RASTER_WRITER_H

#include <cstdint>

#include "converter/compression.h"
#include "converter/converter_settings.h"
#include "converter/output_file.h"
#include "converter/raster_commands.h"

// The converter's own writing of the raster file (see raster_commands.h
// for its layout): rows come one at a time as the picture is decoded, and a
// raster to be compressed is handed whole to the compression at the end.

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

#endif
