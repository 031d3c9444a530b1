#ifndef CONVERTER_RASTER_COMMANDS_H
#define CONVERTER_RASTER_COMMANDS_H

#include <cstddef>

#include "common/byte_span.h"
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
// Blank rows after the last data row are not written. A compressed file
// adds ESC*b<m>M commands between the rows and one after the end.
//
// Everything that writes such a file, the writer, the passes and the
// compression, writes its commands through here.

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
// "ESC*r" with a parameter character and a letter: "ESC*r3F", "ESC*r1A".
int WriteRasterCommand(OutputFile *out, char parameter, char letter);
int WriteRowCommand(OutputFile *out, int length);
int WriteBlankRow(OutputFile *out, BlankRowForm form);
int WriteEndCommand(OutputFile *out);
// "ESC*b<m>M", the compression method of the rows that follow.
int WriteModeCommand(OutputFile *out, int method);

// Bytes of "ESC*b<n>W" and of "ESC*b<m>M".
long RowCommandBytes(long length);
constexpr long kModeCommandBytes = 5;

// Checks the beginning of a raster file and copies its header commands to
// out: the resolution, every F command with its parameter, and the start
// command, always with the letter A. Leaves in at the first row's count
// field. kStatusOk, a read status (kStatusTooShort to kStatusBadStart) or
// kStatusPassWriteFailed.
ConvertStatus CopyRasterHeader(ByteSpan *in, OutputFile *out);

// 1 + the index of the last non-zero byte (0 when all are zero).
int TrimmedLength(const unsigned char *row, int length);

#endif
