#ifndef CONVERTER_PBM_READER_H
#define CONVERTER_PBM_READER_H

#include "converter/converter_settings.h"
#include "converter/pcx_decoder.h"
#include "converter/raster_writer.h"

// netpbm's bi-level pictures: PBM, raw ("P4": rows of bits padded to a byte)
// and plain ("P1": a digit '0' or '1' per dot), and the black-and-white PAM
// ("P7": a byte per dot, 0 black and 1 white), which netpbm's dithering
// writes. In a PBM a 1 is a printed dot, so its rows go to the raster writer
// as they are, with the bits past the width cleared; a PAM's rows are packed
// into the same bits.

// The largest picture the converter takes: the report and the passes count
// rows and dots in 16 bits.
enum { kPbmLargestSide = 32767 };

// True when the first two bytes of a file name it a PBM or PAM picture.
bool IsPbmMagic(const unsigned char first[2]);

// Converts the PBM or PAM picture whose first two bytes, the magic number,
// have been read from source already; the rest of its header and its rows
// come from source. Only the first picture of a stream is read. Returns
// kStatusNotPcx for a header that is not read as one (no width, a width or
// height of 0 or over kPbmLargestSide; for a PAM also a depth or maxval
// other than 1, or a tuple type other than BLACKANDWHITE or GRAYSCALE),
// kStatusReadFailed when reading fails or the rows are cut short or hold
// something else than dots (the output begun is removed), else the writer's
// status.
ConvertStatus ConvertPbm(const PcxSource &source, const unsigned char magic[2], const ConverterSettings &settings,
                         const ConverterNames &names, RasterStats *stats);

#endif
