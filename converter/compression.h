#ifndef CONVERTER_COMPRESSION_H
#define CONVERTER_COMPRESSION_H

#include "common/byte_span.h"
#include "common/file_view.h"
#include "converter/converter_settings.h"
#include "converter/output_file.h"
#include "converter/pass_frame.h"
#include "converter/raster_writer.h"

// Compression is the last step of a run: the finished raster, uncompressed,
// is written anew with each row in PCL method 0, 2 or 3. Rows stay one
// "ESC*b<n>W" each. "ESC*b<m>M" comes before the first row and wherever the
// method changes; after the end command "ESC*b0M" sets the printer back to
// method 0 when the rows left it in another. A raster that no method makes
// smaller is written as it was, without any mode command.

// Rewrites the raster file read through in (positioned at its start) and
// rows into out, compressed as compression asks. Reads the rows twice: once
// to choose their methods, once to write them. kStatusOk, a read status of
// the header, kStatusSeekFailed when a read fails, kStatusPassWriteFailed
// or kStatusPassNoMemory.
ConvertStatus CompressRaster(ByteSpan *in, FileView *rows, Compression compression, OutputFile *out,
                             CompressionFigures *figures);

// The compression as a pass of its own on the file under the output name.
ConvertStatus RunCompressionPass(PassRun *run, CompressionFigures *figures);

// Compresses the raster written to spool (see CreateSpool, written to its
// end command) into out. The statuses of CompressRaster, kStatusPassWriteFailed
// too when the spool's last bytes cannot be written.
ConvertStatus CompressSpool(OutputFile *spool, Compression compression, OutputFile *out,
                            CompressionFigures *figures);

#endif
