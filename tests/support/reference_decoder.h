#ifndef TESTS_SUPPORT_REFERENCE_DECODER_H
#define TESTS_SUPPORT_REFERENCE_DECODER_H

#include <string>

#include "converter/pcx_decoder.h"

// A direct transcription of the PCX decoding, slow on purpose: one byte at a
// time, one decoded byte at a time, every count kept in 16 bits, rows handed
// to the converter's raster writer. It is the reference that the block
// decoder must match byte for byte. Prints nothing; returns the status.
ConvertStatus SlowConvert(const std::string &pcx, const ConverterSettings &settings,
                          const ConverterNames &names, RasterStats *stats);

#endif
