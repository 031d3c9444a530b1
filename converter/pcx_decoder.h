#ifndef CONVERTER_PCX_DECODER_H
#define CONVERTER_PCX_DECODER_H

#include <cstdint>

#include "converter/converter_settings.h"
#include "converter/raster_writer.h"

// The 128-byte PCX header; byte fields are signed bytes, words signed 16-bit
// little-endian, as the header dump prints them.
struct PcxHeader {
    int manufacturer;
    int version;
    int encoding;
    int bitsPerPixel;
    int16_t XMin, YMin, XMax, YMax;
    int16_t hres, vres;
    int NPlanes;
    int16_t BytesPerLine;
    int16_t PaletteInfo;
    // Derived, in 16-bit arithmetic.
    int16_t XSize, YSize, TotalBytes;
};

enum { kPcxHeaderSize = 128 };

// Decodes the header fields from 128 bytes (missing bytes read as 0).
PcxHeader ParsePcxHeader(const unsigned char bytes[kPcxHeaderSize]);

// Where the PCX bytes come from: read fills up to size bytes and returns
// how many it gave, 0 at the end of the file and -1 when reading failed.
using PcxReadFunction = long (*)(void *context, unsigned char *bytes, long size);

struct PcxSource {
    PcxReadFunction read;
    void *context;
};

// Reads the open descriptor that context points to (an int).
long ReadDescriptor(void *context, unsigned char *bytes, long size);

// The scanline decoder: run-length decoding into one line buffer, a row
// handed to the raster writer whenever a scanline's first plane is complete.
struct PcxDecoder {
    PcxHeader header;
    unsigned char *line;      // BytesPerLine + 1 bytes, and slack for wide stores
    long lineSize;
    long placed;              // bytes placed for this scanline (never wraps)
    int16_t consumed;         // decoded bytes counted against TotalBytes
    bool multiBit;
    unsigned heldNibble;      // multi-bit pairing, kept across scanlines
    bool halfBytePending;
};

// 0, or kStatusNoMemory when the line buffer cannot be had.
ConvertStatus StartPcxDecoder(PcxDecoder *decoder, const PcxHeader &header);
void ReleasePcxDecoder(PcxDecoder *decoder);

// Places one run (count copies of value); emits a row through the writer when
// the scanline's row completes. Returns the writer's status.
ConvertStatus PlaceRun(PcxDecoder *decoder, int count, unsigned value, RasterWriter *writer);

// Decodes the encoded bytes[0, size) of the picture's data: literal bytes
// and runs, rows emitted as they complete. A run byte in the last place,
// whose value has not been read yet, is left over; *used tells how many
// bytes were decoded. Returns the writer's status.
ConvertStatus DecodePiece(PcxDecoder *decoder, const unsigned char *bytes, long size, long *used,
                          RasterWriter *writer);

// Clears the bits of a complete row that lie beyond the picture's width.
void ClearSurplusBits(unsigned char *row, int16_t bytesPerLine, int16_t xSize);

// The whole conversion of the run: opens and checks the PCX file or PBM or
// PAM picture named in names.pcx (standard input for names.standardInput) and
// writes the raster file through the writer. stats receives the figures of
// the report.
ConvertStatus Convert(const ConverterSettings &settings, const ConverterNames &names,
                      RasterStats *stats);

// The same, on bytes from source (the PCX name only labels the messages);
// a source that begins with a PBM or PAM magic number goes to the PBM and
// PAM reader.
ConvertStatus ConvertSource(const PcxSource &source, const ConverterSettings &settings,
                            const ConverterNames &names, RasterStats *stats);

#endif
