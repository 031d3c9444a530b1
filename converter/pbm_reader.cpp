#include "converter/pbm_reader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr long kPieceSize = 1L << 16;  // the picture is read this much at a time

// What reading a byte gives besides a byte.
enum : int {
    kEnd = -1,     // the input has ended
    kFailed = -2,  // reading failed
};

// The input, read a piece at a time through one buffer: however large the
// picture, it is never held whole.
struct PbmInput {
    const PcxSource *source;
    unsigned char *piece;
    long at;
    long end;
};

// Gets the next piece; kEnd or kFailed, else 0.
int Refill(PbmInput *in) {
    long got = in->source->read(in->source->context, in->piece, kPieceSize);
    if (got < 0) return kFailed;
    if (got == 0) return kEnd;
    in->at = 0;
    in->end = got;
    return 0;
}

int NextByte(PbmInput *in) {
    if (in->at == in->end) {
        int refilled = Refill(in);
        if (refilled != 0) return refilled;
    }
    return in->piece[in->at++];
}

// A byte of the header or of a plain picture's digits: a comment, from "#"
// to the next CR or LF, reads as that line end, a blank, as netpbm's own
// programs read it (a comment after the height ends the header).
int NextTextByte(PbmInput *in) {
    int c = NextByte(in);
    if (c == '#') {
        do c = NextByte(in);
        while (c >= 0 && c != '\n' && c != '\r');
    }
    return c;
}

bool IsBlank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}

// What reading the header found.
enum HeaderResult { kHeaderOk, kHeaderBad, kHeaderFailed };

// A decimal number after any blanks, which must end in a blank (the one
// after the height is the last byte of the header). Numbers beyond the
// largest side are held at one more than it.
HeaderResult ReadNumber(PbmInput *in, long *value) {
    int c = NextTextByte(in);
    while (IsBlank(c)) c = NextTextByte(in);
    if (c == kFailed) return kHeaderFailed;
    if (!IsDigit(c)) return kHeaderBad;
    *value = 0;
    for (; IsDigit(c); c = NextTextByte(in)) {
        *value = *value * 10 + (c - '0');
        if (*value > kPbmLargestSide) *value = kPbmLargestSide + 1;
    }
    if (c == kFailed) return kHeaderFailed;
    return IsBlank(c) ? kHeaderOk : kHeaderBad;
}

HeaderResult ReadSize(PbmInput *in, long *width, long *height) {
    HeaderResult r = ReadNumber(in, width);
    if (r == kHeaderOk) r = ReadNumber(in, height);
    if (r != kHeaderOk) return r;
    const bool fits = *width >= 1 && *width <= kPbmLargestSide && *height >= 1 && *height <= kPbmLargestSide;
    return fits ? kHeaderOk : kHeaderBad;
}

// A raw row: the row's bytes as they come. 0, or kEnd or kFailed.
int ReadRawRow(PbmInput *in, unsigned char *row, long rowBytes) {
    long placed = 0;
    while (placed < rowBytes) {
        if (in->at == in->end) {
            int refilled = Refill(in);
            if (refilled != 0) return refilled;
        }
        long n = in->end - in->at;
        if (n > rowBytes - placed) n = rowBytes - placed;
        std::memcpy(row + placed, in->piece + in->at, static_cast<size_t>(n));
        in->at += n;
        placed += n;
    }
    return 0;
}

// A plain row: width digits, blanks and comments between them passed over.
// 0, or kEnd or kFailed; a byte that is no digit counts as a failed read.
int ReadPlainRow(PbmInput *in, unsigned char *row, long rowBytes, long width) {
    std::memset(row, 0, static_cast<size_t>(rowBytes));
    for (long x = 0; x < width; ++x) {
        int c = NextTextByte(in);
        while (IsBlank(c)) c = NextTextByte(in);
        if (c < 0) return c;
        if (c == '1') {
            row[x / 8] |= static_cast<unsigned char>(0x80u >> (x % 8));
        } else if (c != '0') {
            return kFailed;
        }
    }
    return 0;
}

void ReportReadFailure(const ConverterNames &names) {
    std::printf("Error Reading PCX File (%s)\n", names.pcx);
}

}  // namespace

bool IsPbmMagic(const unsigned char first[2]) {
    return first[0] == 'P' && (first[1] == '4' || first[1] == '1');
}

ConvertStatus ConvertPbm(const PcxSource &source, const unsigned char magic[2], const ConverterSettings &settings,
                         const ConverterNames &names, RasterStats *stats) {
    *stats = RasterStats{};
    const bool plain = magic[1] == '1';
    if (settings.dump) {
        std::printf("No PCX header: the picture is a %s PBM (P%c)\n", plain ? "plain" : "raw", magic[1]);
    }
    static unsigned char piece[kPieceSize];
    PbmInput in{&source, piece, 0, 0};
    long width = 0;
    long height = 0;
    HeaderResult header = ReadSize(&in, &width, &height);
    if (header == kHeaderFailed) {
        ReportReadFailure(names);
        return kStatusReadFailed;
    }
    if (header == kHeaderBad) {
        std::printf("Not A Valid PCX File\n");
        return kStatusNotPcx;
    }

    // As wide as ppmtopcx makes a PCX's row of this picture, which keeps the
    // raster file and the report of the two alike.
    const long rowBytes = (width + 7) / 8;
    auto *row = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(rowBytes)));
    if (row == nullptr) {
        std::printf("Insufficient Memory\n");
        return kStatusNoMemory;
    }
    std::printf("*** Converting %s (PBM)\n", names.pcx);
    std::printf("*** Writing output to %s...", names.output);

    RasterWriter writer;
    ConvertStatus status = OpenRasterOutput(&writer, settings, names);
    bool readFailed = false;
    for (long y = 0; y < height && status == kStatusOk && !readFailed; ++y) {
        int r = plain ? ReadPlainRow(&in, row, rowBytes, width) : ReadRawRow(&in, row, rowBytes);
        if (r != 0) {
            readFailed = true;  // cut short, or no picture's data
            break;
        }
        ClearSurplusBits(row, static_cast<int16_t>(rowBytes), static_cast<int16_t>(width));
        status = EmitRow(&writer, row, static_cast<int>(rowBytes));
    }
    if (readFailed) {
        ReportReadFailure(names);
        AbandonRasterOutput(&writer, names);  // no cut-off picture is left behind
        status = kStatusReadFailed;
    } else if (status == kStatusOk) {
        status = FinishRasterOutput(&writer);
    } else {
        CloseRasterOutput(&writer);  // the partly written output stays, as for a PCX
    }
    *stats = writer.stats;
    std::free(row);
    return status;
}
