#ifndef CONVERTER_COMPRESSION_H
#define CONVERTER_COMPRESSION_H

#include "common/byte_span.h"
#include "common/file_view.h"
#include "converter/converter_settings.h"
#include "converter/output_file.h"
#include "converter/pass_frame.h"
#include "converter/raster_commands.h"

// Compression is the last step of a run: the finished raster, uncompressed,
// is written anew with each row in PCL method 0, 2 or 3, rows staying one
// "ESC*b<n>W" each; or, for /C5 where it is smaller, in blocks of method 5
// (see adaptive_blocks.h) after "ESC*b5M". "ESC*b<m>M" comes before the first row and wherever the
// method changes; after the end command "ESC*b0M" sets the printer back to
// method 0 when the rows left it in another. A raster that no method makes
// smaller is written as it was, without any mode command.

// What the compression wrote (/C), for the report.
struct CompressionFigures {
    long bytes = 0;              // the compressed file
    long uncompressedBytes = 0;  // the raster it was made from
    unsigned methods = 0;        // bit m set: some row is in method m (in a block: some entry has command m)
    bool adaptive = false;       // the rows are in blocks of method 5
};

// Rewrites the raster file read through in (positioned at its start) and
// rows into out, compressed as compression asks. Reads the rows twice: once
// to choose their methods, once to write them. kStatusOk, a read status of
// the header, kStatusSeekFailed when a read fails, kStatusPassWriteFailed
// or kStatusPassNoMemory.
ConvertStatus CompressRaster(ByteSpan *in, FileView *rows, Compression compression, OutputFile *out,
                             CompressionFigures *figures);

// The compression as a pass of its own on the file under the output name.
ConvertStatus RunCompressionPass(PassRun *run, CompressionFigures *figures);

// The choice of methods made as a writer writes the rows, so that the
// raster is read back only once. Null when memory is short.
struct WritingChoice;
WritingChoice *StartWritingChoice(Compression compression);

// Adds a row as it is written: length bytes, the last not zero (0 for a
// blank row). 0, or -1 when memory is short.
int ChooseWrittenRow(WritingChoice *choice, const unsigned char *row, long length);
void ReleaseWritingChoice(WritingChoice *choice);

// Compresses the raster written to spool (see CreateSpool, written to its
// end command), whose rows were given to choice as they were written, into
// out. The statuses of CompressRaster, kStatusPassWriteFailed too when the
// spool's last bytes cannot be written.
ConvertStatus CompressSpool(OutputFile *spool, WritingChoice *choice, OutputFile *out, CompressionFigures *figures);

#endif
