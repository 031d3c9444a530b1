#include "converter/pcx_decoder.h"

#include <cstdlib>
#include <cstring>

#include "common/wrap16.h"

namespace {

int16_t Word(const unsigned char *bytes, int offset) {
    return Wrap16(bytes[offset] | (bytes[offset + 1] << 8));
}

void PrintHeader(const PcxHeader &h) {
    std::printf("manufacturer = %d\n", h.manufacturer);
    std::printf("version = %d\n", h.version);
    std::printf("encoding = %d\n", h.encoding);
    std::printf("bits per pixel = %d\n", h.bitsPerPixel);
    std::printf("hres = %d\n", h.hres);
    std::printf("vres = %d\n", h.vres);
    std::printf("NPlanes = %d\n", h.NPlanes);
    std::printf("BytesPerLine = %d\n", h.BytesPerLine);
    std::printf("PaletteInfo = %d\n", h.PaletteInfo);
    std::printf("Dimensions XMin %d, YMin %d, XMax %d, YMax %d\n", h.XMin, h.YMin, h.XMax, h.YMax);
    std::printf("XSize = %d, YSize = %d, TotalBytes = %d\n", h.XSize, h.YSize, h.TotalBytes);
}

// Multi-bit pictures: of each decoded byte's four 2-bit pixels (pixel i in
// bits 2i and 2i+1) only the value 3 counts as white; two decoded bytes make
// one row byte, the earlier one in the high nibble.
unsigned WhiteNibble(unsigned value) {
    unsigned nibble = 0;
    for (int i = 0; i < 4; ++i) {
        if (((value >> (2 * i)) & 3u) == 3u) nibble |= 1u << i;
    }
    return nibble;
}

void PlaceMultiBit(PcxDecoder *d, int count, unsigned value) {
    unsigned nibble = WhiteNibble(value);
    for (int i = 0; i < count; ++i) {
        if (d->halfBytePending) {
            // A run may pack past the row's end; what would fall outside the
            // line buffer is dropped (such a scanline completes no row).
            if (d->placed < d->lineSize) {
                d->line[d->placed] = static_cast<unsigned char>(~(d->heldNibble + nibble));
            }
            ++d->placed;
            d->heldNibble = 0;
            d->halfBytePending = false;
        } else {
            d->heldNibble = nibble << 4;
            d->halfBytePending = true;
        }
    }
}

}  // namespace

PcxHeader ParsePcxHeader(const unsigned char bytes[kPcxHeaderSize]) {
    PcxHeader h{};
    h.manufacturer = SignedByte(bytes[0]);
    h.version = SignedByte(bytes[1]);
    h.encoding = SignedByte(bytes[2]);
    h.bitsPerPixel = SignedByte(bytes[3]);
    h.XMin = Word(bytes, 4);
    h.YMin = Word(bytes, 6);
    h.XMax = Word(bytes, 8);
    h.YMax = Word(bytes, 10);
    h.hres = Word(bytes, 12);
    h.vres = Word(bytes, 14);
    h.NPlanes = SignedByte(bytes[65]);
    h.BytesPerLine = Word(bytes, 66);
    h.PaletteInfo = Word(bytes, 68);
    h.XSize = Wrap16(h.XMax - h.XMin + 1);
    h.YSize = Wrap16(h.YMax - h.YMin + 1);
    h.TotalBytes = Wrap16(static_cast<long>(h.NPlanes) * h.BytesPerLine);
    return h;
}

ConvertStatus StartPcxDecoder(PcxDecoder *d, const PcxHeader &header) {
    d->header = header;
    // A negative BytesPerLine never places a byte; one spare byte keeps the
    // buffer non-empty, as the row length + 1 of a normal header does.
    d->lineSize = header.BytesPerLine > 0 ? header.BytesPerLine + 1L : 1L;
    d->line = static_cast<unsigned char *>(std::calloc(static_cast<size_t>(d->lineSize), 1));
    if (d->line == nullptr) return kStatusNoMemory;
    d->placed = 0;
    d->consumed = 0;
    d->multiBit = header.bitsPerPixel >= 2;  // 2 to 127; negative bytes are 1-bit
    d->heldNibble = 0;
    d->halfBytePending = false;
    return kStatusOk;
}

void ReleasePcxDecoder(PcxDecoder *d) {
    std::free(d->line);
    d->line = nullptr;
}

void ClearSurplusBits(unsigned char *row, int16_t bytesPerLine, int16_t xSize) {
    long rowBits = bytesPerLine * 8L;
    // The padding is reckoned in 16 bits, like every count of the format; a
    // header whose width is negative or needs more bits than the row has
    // clears the whole row.
    int16_t pad = Wrap16(rowBits - xSize);
    if (xSize < 0 || pad >= rowBits) {
        std::memset(row, 0, static_cast<size_t>(bytesPerLine));
        return;
    }
    if (pad <= 0) return;
    long index = bytesPerLine - 1;
    int bits = pad;
    for (; bits >= 8; bits -= 8) row[index--] = 0;
    if (bits > 0) row[index] &= static_cast<unsigned char>(0xFFu << bits);
}

ConvertStatus PlaceRun(PcxDecoder *d, int count, unsigned value, RasterWriter *writer) {
    const int16_t bytesPerLine = d->header.BytesPerLine;
    ConvertStatus status = kStatusOk;
    // Only the first BytesPerLine bytes of a scanline are placed: the second
    // and later planes are dropped, and a run that reaches past the first
    // plane spoils the scanline's row.
    if (d->placed < bytesPerLine) {
        if (d->multiBit) {
            PlaceMultiBit(d, count, value);
        } else {
            long n = count < bytesPerLine - d->placed ? count : bytesPerLine - d->placed;
            // A clear PCX bit is a printed dot.
            std::memset(d->line + d->placed, static_cast<unsigned char>(~value), static_cast<size_t>(n));
            d->placed += count;
        }
        if (d->placed == bytesPerLine) {
            ClearSurplusBits(d->line, bytesPerLine, d->header.XSize);
            status = EmitRow(writer, d->line, bytesPerLine);
        }
    }
    d->consumed = Wrap16(d->consumed + count);
    if (d->consumed >= d->header.TotalBytes) {
        d->placed = 0;
        d->consumed = 0;
    }
    return status;
}

ConvertStatus ConvertStream(FILE *pcx, const ConverterSettings &settings,
                            const ConverterNames &names, RasterStats *stats) {
    unsigned char bytes[kPcxHeaderSize] = {};
    size_t got = std::fread(bytes, 1, kPcxHeaderSize, pcx);
    PcxHeader header = ParsePcxHeader(bytes);
    if (got == kPcxHeaderSize && settings.dump) PrintHeader(header);
    if (header.manufacturer != 10 && !settings.force) {
        std::printf("Not A Valid PCX File\n");
        return kStatusNotPcx;
    }

    PcxDecoder decoder{};
    if (StartPcxDecoder(&decoder, header) != kStatusOk) {
        std::printf("Insufficient Memory\n");
        return kStatusNoMemory;
    }
    std::printf("*** Converting %s (PCX Version %d)\n", names.pcx, header.version);
    if (header.NPlanes * header.bitsPerPixel > 1) {
        std::printf("(Converting color or grayscale images can have unpredictable results)\n");
    }
    std::printf("*** Writing output to %s...", names.output);

    RasterWriter writer;
    ConvertStatus status = OpenRasterOutput(&writer, settings, names);
    while (status == kStatusOk) {
        int b = getc_unlocked(pcx);
        if (b == EOF) break;
        int count = 1;
        unsigned value = static_cast<unsigned>(b);
        if (b >= 192) {
            count = b & 63;
            int v = getc_unlocked(pcx);
            if (v == EOF) break;
            value = static_cast<unsigned>(v);
        }
        status = PlaceRun(&decoder, count, value, &writer);
    }
    if (status == kStatusOk) {
        status = FinishRasterOutput(&writer);
    } else if (writer.out.fd >= 0) {
        CloseOutput(&writer.out);  // the partly written output stays on disk
    }
    *stats = writer.stats;
    ReleasePcxDecoder(&decoder);
    return status;
}

ConvertStatus Convert(const ConverterSettings &settings, const ConverterNames &names,
                      RasterStats *stats) {
    *stats = RasterStats{};
    FILE *pcx = std::fopen(names.pcx, "rb");
    if (pcx == nullptr) {
        std::printf("Unable To Open PCX File (%s)\n", names.pcx);
        return kStatusCannotOpenPcx;
    }
    static char buffer[1 << 16];
    // Without the large buffer the reads are only slower.
    (void)setvbuf(pcx, buffer, _IOFBF, sizeof buffer);
    ConvertStatus status = ConvertStream(pcx, settings, names, stats);
    (void)std::fclose(pcx);  // read only: closing it cannot lose anything
    return status;
}
