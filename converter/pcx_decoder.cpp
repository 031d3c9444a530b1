#include "converter/pcx_decoder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "common/wrap16.h"
#include "converter/pbm_reader.h"

namespace {

constexpr long kPieceSize = 1L << 16;  // the PCX file is read this much at a time
constexpr unsigned kRunByte = 192;     // from here up (both top bits set) a byte starts a run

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

void ReportReadFailure(const ConverterNames &names) {
    std::printf("Error Reading PCX File (%s)\n", names.pcx);
}

// Reads until size bytes have arrived or the file ends; *got tells how many
// came. 0, or -1 when reading failed.
int ReadFully(const PcxSource &source, unsigned char *bytes, long size, long *got) {
    *got = 0;
    while (*got < size) {
        long n = source.read(source.context, bytes + *got, size - *got);
        if (n < 0) return -1;
        if (n == 0) break;
        *got += n;
    }
    return 0;
}

ConvertStatus CompleteRow(PcxDecoder *d, RasterWriter *writer) {
    ClearSurplusBits(d->line, d->header.BytesPerLine, d->header.XSize);
    return EmitRow(writer, d->line, d->header.BytesPerLine);
}

// Counts decoded bytes against the scanline, all planes together; once
// TotalBytes are counted the next scanline starts. The count wraps in 16
// bits like every count of the format.
void CountDecoded(PcxDecoder *d, int count) {
    d->consumed = Wrap16(d->consumed + count);
    if (d->consumed >= d->header.TotalBytes) {
        d->placed = 0;
        d->consumed = 0;
    }
}

// A run is stored 16 bytes at a time, each time two 8-byte writes of its
// value, so that a run of up to 16 bytes costs no more than a literal. The
// line has kRunSlack bytes of slack after the row for what the last write
// puts beyond the run; the codes that follow overwrite it.
constexpr long kRunSlack = 16;

inline void StoreSixteen(unsigned char *dest, uint64_t pattern) {
    std::memcpy(dest, &pattern, sizeof pattern);
    std::memcpy(dest + 8, &pattern, sizeof pattern);
}

// Each byte value inverted, 8 times over: a clear PCX bit is a printed dot.
constexpr struct Patterns {
    uint64_t of[256];
    constexpr Patterns() : of() {
        for (unsigned b = 0; b < 256; ++b) of[b] = 0x0101010101010101ull * (~b & 0xFFu);
    }
} kPatterns;

// The codes of a 1-bit picture's first plane: literals (below 192) and runs
// of every length, taken in one loop with no branch on which kind comes,
// up to the first code that would cross the row's end (placed reaching
// BytesPerLine) or the scanline's (TotalBytes counted); those, and a run
// byte whose value is not in s, are left to the caller. Each step reads
// one byte: a run byte only notes its count, and its value byte then
// places count copies, so no step waits for the one before to know where
// its code starts. Returns the bytes taken, 0 when the first code is left.
long TakeCodes(PcxDecoder *d, const unsigned char *s, long available, RasterWriter *writer,
               ConvertStatus *status) {
    const long bytesPerLine = d->header.BytesPerLine;
    long limit = d->header.TotalBytes - d->consumed;
    if (limit < 1) return 0;  // every code ends the scanline: one at a time
    if (bytesPerLine - d->placed < limit) limit = bytesPerLine - d->placed;
    unsigned char *dest = d->line + d->placed;
    long i = 0;
    long n = 0;
    // In plain arithmetic, for which kind comes is random in fine detail:
    // value is 1 when s[i] is a run's value, and carry is what s[i] places
    // unless it is a run byte: the count of the run byte before it, else 1.
    long value = 0;
    long carry = 1;
    for (; i < available; ++i) {
        const long b = s[i];
        const long runByte = ((b + 64) >> 8) & (value ^ 1);  // 192 and up, where a code starts
        const long advance = carry & (runByte - 1);           // a run byte places nothing
        if (n + advance > limit) break;
        // A run byte is stored too, and overwritten by its value.
        const uint64_t pattern = kPatterns.of[b];
        StoreSixteen(dest + n, pattern);
        for (long k = 16; k < advance; k += 16) StoreSixteen(dest + n + k, pattern);
        n += advance;
        carry = ((b & 63) & -runByte) + (runByte ^ 1);
        value = runByte;
    }
    if (value != 0) --i;  // the run byte whose value was not taken
    if (i == 0) return 0;
    d->placed += n;
    if (d->placed == bytesPerLine) *status = CompleteRow(d, writer);
    CountDecoded(d, static_cast<int>(n));
    return i;
}

// Literals of a later plane (placed has reached BytesPerLine): counted, not
// placed, up to the first run or the scanline's end. Returns the bytes
// taken, 0 when s[0] is a run byte.
long SkipLiterals(PcxDecoder *d, const unsigned char *s, long available) {
    // A TotalBytes of 0 or below ends the scanline behind every byte.
    long limit = d->header.TotalBytes - d->consumed;
    if (limit < 1) limit = 1;
    long i = 0;
    while (i < available && i < limit && s[i] < kRunByte) ++i;
    if (i > 0) CountDecoded(d, static_cast<int>(i));
    return i;
}

// Reads and decodes the picture's data to the end of the file. A run byte
// whose value is in the next piece waits at the start of the buffer; at the
// end of the file it is dropped, like a scanline left incomplete.
ConvertStatus DecodeData(const PcxSource &source, PcxDecoder *d, RasterWriter *writer) {
    static unsigned char piece[kPieceSize];
    long kept = 0;
    for (;;) {
        long got = source.read(source.context, piece + kept, kPieceSize - kept);
        if (got < 0) return kStatusReadFailed;
        if (got == 0) return kStatusOk;
        const long size = kept + got;
        long used = 0;
        ConvertStatus status = DecodePiece(d, piece, size, &used, writer);
        if (status != kStatusOk) return status;
        kept = size - used;
        if (kept > 0) piece[0] = piece[used];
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
    d->line = static_cast<unsigned char *>(std::calloc(static_cast<size_t>(d->lineSize + kRunSlack), 1));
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
        if (d->placed == bytesPerLine) status = CompleteRow(d, writer);
    }
    CountDecoded(d, count);
    return status;
}

ConvertStatus DecodePiece(PcxDecoder *d, const unsigned char *bytes, long size, long *used,
                          RasterWriter *writer) {
    ConvertStatus status = kStatusOk;
    long i = 0;
    while (i < size && status == kStatusOk) {
        const unsigned b = bytes[i];
        if (b >= kRunByte && i + 1 == size) break;  // its value comes with the next piece
        long taken = 0;
        if (!d->multiBit) {
            taken = d->placed < d->header.BytesPerLine ? TakeCodes(d, bytes + i, size - i, writer, &status)
                                                       : SkipLiterals(d, bytes + i, size - i);
        }
        if (taken > 0) {
            i += taken;
        } else if (b >= kRunByte) {
            status = PlaceRun(d, static_cast<int>(b & 63u), bytes[i + 1], writer);
            i += 2;
        } else {
            status = PlaceRun(d, 1, b, writer);
            ++i;
        }
    }
    *used = i;
    return status;
}

long ReadDescriptor(void *context, unsigned char *bytes, long size) {
    const int fd = *static_cast<const int *>(context);
    for (;;) {
        ssize_t got = read(fd, bytes, static_cast<size_t>(size));
        if (got >= 0) return static_cast<long>(got);
        if (errno != EINTR) return -1;
    }
}

ConvertStatus ConvertSource(const PcxSource &source, const ConverterSettings &settings,
                            const ConverterNames &names, RasterStats *stats) {
    *stats = RasterStats{};
    unsigned char bytes[kPcxHeaderSize] = {};
    long got = 0;
    // The first two bytes tell a PBM or PAM picture from a PCX file, whatever
    // the name says; the input is read once, from its start, so a pipe will do.
    bool headerRead = ReadFully(source, bytes, 2, &got) == 0;
    if (headerRead && got == 2 && IsPbmMagic(bytes)) return ConvertPbm(source, bytes, settings, names, stats);
    if (headerRead && got == 2) {
        long rest = 0;
        headerRead = ReadFully(source, bytes + 2, kPcxHeaderSize - 2, &rest) == 0;
        got += rest;
    }
    PcxHeader header = ParsePcxHeader(bytes);
    if (got == kPcxHeaderSize && settings.dump) PrintHeader(header);
    if (header.manufacturer != 10 && !settings.force) {
        std::printf("Not A Valid PCX File\n");
        return kStatusNotPcx;
    }
    if (!headerRead) {
        ReportReadFailure(names);
        return kStatusReadFailed;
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
    if (status == kStatusOk) status = DecodeData(source, &decoder, &writer);
    if (status == kStatusOk) {
        status = FinishRasterOutput(&writer);
    } else if (status == kStatusReadFailed) {
        ReportReadFailure(names);
        AbandonRasterOutput(&writer, names);  // no cut-off picture is left behind
    } else {
        CloseRasterOutput(&writer);  // the partly written output stays on disk
    }
    *stats = writer.stats;
    ReleasePcxDecoder(&decoder);
    return status;
}

ConvertStatus Convert(const ConverterSettings &settings, const ConverterNames &names,
                      RasterStats *stats) {
    *stats = RasterStats{};
    // Standard input is read as it is given, and stays open.
    int fd = names.standardInput ? STDIN_FILENO : open(names.pcx, O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 || (names.standardInput && fcntl(fd, F_GETFD) < 0)) {
        std::printf("Unable To Open PCX File (%s)\n", names.pcx);
        return kStatusCannotOpenPcx;
    }
    ConvertStatus status = ConvertSource(PcxSource{ReadDescriptor, &fd}, settings, names, stats);
    if (!names.standardInput) (void)close(fd);  // read only: closing it cannot lose anything
    return status;
}
