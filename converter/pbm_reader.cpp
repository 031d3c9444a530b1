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

// The pictures read here, by the second byte of their magic number.
enum PictureKind { kRawPbm, kPlainPbm, kPam };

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

bool Fits(long width, long height) {
    return width >= 1 && width <= kPbmLargestSide && height >= 1 && height <= kPbmLargestSide;
}

HeaderResult ReadPbmSize(PbmInput *in, long *width, long *height) {
    HeaderResult r = ReadNumber(in, width);
    if (r == kHeaderOk) r = ReadNumber(in, height);
    if (r != kHeaderOk) return r;
    return Fits(*width, *height) ? kHeaderOk : kHeaderBad;
}

// A PAM header is lines of a keyword and its value, each ended by a line
// feed; a line that begins with "#" is a comment. Within a line, the blanks
// are the PBM header's but the line feed.
bool IsLineBlank(int c) {
    return c != '\n' && IsBlank(c);
}

int SkipLineBlanks(PbmInput *in, int c) {
    while (IsLineBlank(c)) c = NextByte(in);
    return c;
}

// The header's input gave no byte, or not the one the header needs.
HeaderResult Unexpected(int c) {
    return c == kFailed ? kHeaderFailed : kHeaderBad;
}

// c and what follows it on the line must be blanks up to its line feed.
HeaderResult LineEnd(PbmInput *in, int c) {
    c = SkipLineBlanks(in, c);
    return c == '\n' ? kHeaderOk : Unexpected(c);
}

// The word starting with c, kept in word when it has 8 bytes at most, the
// longest keyword's length; a longer word is kept as "" (no keyword). *c
// becomes the byte after it.
enum { kKeywordSize = 9 };

void ReadKeyword(PbmInput *in, int *c, char word[kKeywordSize]) {
    int length = 0;
    for (; *c >= 0 && !IsBlank(*c); *c = NextByte(in)) {
        if (length < kKeywordSize) word[length] = static_cast<char>(*c);
        ++length;
    }
    word[length < kKeywordSize ? length : 0] = '\0';
}

// The value of WIDTH, HEIGHT, DEPTH or MAXVAL from c on, the rest of its
// line: a decimal number, held at one more than the largest side beyond it.
HeaderResult ReadLineNumber(PbmInput *in, int c, long *value) {
    c = SkipLineBlanks(in, c);
    if (!IsDigit(c)) return Unexpected(c);
    *value = 0;
    for (; IsDigit(c); c = NextByte(in)) {
        *value = *value * 10 + (c - '0');
        if (*value > kPbmLargestSide) *value = kPbmLargestSide + 1;
    }
    return LineEnd(in, c);
}

// The tuple type: the rest of each TUPLTYPE line without the blanks around
// it, the lines' parts joined by a blank. The two taken are short, so a
// longer one is only marked as too long.
struct TupleType {
    char text[16];
    int length;
    bool tooLong;
};

void AddToTupleType(TupleType *type, char c) {
    if (type->length + 1 < static_cast<int>(sizeof type->text)) {
        type->text[type->length++] = c;
        type->text[type->length] = '\0';
    } else {
        type->tooLong = true;
    }
}

HeaderResult ReadTupleType(PbmInput *in, int c, TupleType *type) {
    c = SkipLineBlanks(in, c);
    if (c < 0 || c == '\n') return Unexpected(c);  // a TUPLTYPE line names one
    if (type->length > 0 || type->tooLong) AddToTupleType(type, ' ');
    int blanks = 0;  // held back: they belong to the type only if more follows
    for (; c >= 0 && c != '\n'; c = NextByte(in)) {
        if (IsLineBlank(c)) {
            ++blanks;
            continue;
        }
        for (; blanks > 0; --blanks) AddToTupleType(type, ' ');
        AddToTupleType(type, static_cast<char>(c));
    }
    return c == '\n' ? kHeaderOk : Unexpected(c);
}

// The header's fields that take a number, each given once.
enum PamField { kPamWidth, kPamHeight, kPamDepth, kPamMaxval, kPamFields };
const char *const kPamFieldNames[kPamFields] = {"WIDTH", "HEIGHT", "DEPTH", "MAXVAL"};

// One line of the header from its first byte c: a comment, an empty line,
// a field, a tuple type, or ENDHDR, which sets *ended.
HeaderResult ReadPamLine(PbmInput *in, int c, long values[kPamFields], TupleType *type, bool *ended) {
    if (c == '#') {
        do c = NextByte(in);
        while (c >= 0 && c != '\n');
        return c == '\n' ? kHeaderOk : Unexpected(c);
    }
    c = SkipLineBlanks(in, c);
    if (c == '\n') return kHeaderOk;
    char word[kKeywordSize];
    ReadKeyword(in, &c, word);
    if (c == kFailed) return kHeaderFailed;
    if (std::strcmp(word, "ENDHDR") == 0) {
        *ended = true;
        return LineEnd(in, c);
    }
    if (std::strcmp(word, "TUPLTYPE") == 0) return ReadTupleType(in, c, type);
    for (int field = 0; field < kPamFields; ++field) {
        if (std::strcmp(word, kPamFieldNames[field]) != 0) continue;
        if (values[field] >= 0) return kHeaderBad;  // given twice
        return ReadLineNumber(in, c, &values[field]);
    }
    return kHeaderBad;  // no keyword of the header
}

// A PAM header after its "P7", alone on its line. Only a black-and-white
// picture is taken: a sample per dot that is 0 or 1.
HeaderResult ReadPamHeader(PbmInput *in, long *width, long *height) {
    long values[kPamFields] = {-1, -1, -1, -1};
    TupleType type{};
    bool ended = false;
    HeaderResult r = LineEnd(in, NextByte(in));
    while (r == kHeaderOk && !ended) r = ReadPamLine(in, NextByte(in), values, &type, &ended);
    if (r != kHeaderOk) return r;
    *width = values[kPamWidth];
    *height = values[kPamHeight];
    const bool blackAndWhite = !type.tooLong && (std::strcmp(type.text, "BLACKANDWHITE") == 0 ||
                                                 std::strcmp(type.text, "GRAYSCALE") == 0);
    const bool bits = values[kPamDepth] == 1 && values[kPamMaxval] == 1;
    return Fits(*width, *height) && bits && blackAndWhite ? kHeaderOk : kHeaderBad;
}

// Up to wanted bytes of the input, where they lie in the piece: *bytes and
// *count, the count at least 1. 0, or kEnd or kFailed.
int NextSpan(PbmInput *in, long wanted, const unsigned char **bytes, long *count) {
    if (in->at == in->end) {
        int refilled = Refill(in);
        if (refilled != 0) return refilled;
    }
    *bytes = in->piece + in->at;
    *count = in->end - in->at < wanted ? in->end - in->at : wanted;
    in->at += *count;
    return 0;
}

// A raw row: the row's bytes as they come. 0, or kEnd or kFailed.
int ReadRawRow(PbmInput *in, unsigned char *row, long rowBytes) {
    for (long placed = 0; placed < rowBytes;) {
        const unsigned char *bytes = nullptr;
        long n = 0;
        int r = NextSpan(in, rowBytes - placed, &bytes, &n);
        if (r != 0) return r;
        std::memcpy(row + placed, bytes, static_cast<size_t>(n));
        placed += n;
    }
    return 0;
}

// A PAM row: a byte per dot, 0 black and 1 white, the other way round from
// PBM's bits. 0, or kEnd or kFailed; a byte over 1 counts as a failed read.
int ReadPamRow(PbmInput *in, unsigned char *row, long rowBytes, long width) {
    std::memset(row, 0, static_cast<size_t>(rowBytes));
    for (long x = 0; x < width;) {
        const unsigned char *bytes = nullptr;
        long n = 0;
        int r = NextSpan(in, width - x, &bytes, &n);
        if (r != 0) return r;
        for (long i = 0; i < n; ++i, ++x) {
            if (bytes[i] > 1) return kFailed;
            if (bytes[i] == 0) row[x / 8] |= static_cast<unsigned char>(0x80u >> (x % 8));
        }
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

// A row of the picture into row, packed as a PBM's raw row is. 0, or kEnd
// or kFailed.
int ReadRow(PbmInput *in, PictureKind kind, unsigned char *row, long rowBytes, long width) {
    switch (kind) {
    case kPlainPbm: return ReadPlainRow(in, row, rowBytes, width);
    case kPam: return ReadPamRow(in, row, rowBytes, width);
    default: return ReadRawRow(in, row, rowBytes);
    }
}

void ReportReadFailure(const ConverterNames &names) {
    std::printf("Error Reading PCX File (%s)\n", names.pcx);
}

}  // namespace

bool IsPbmMagic(const unsigned char first[2]) {
    return first[0] == 'P' && (first[1] == '4' || first[1] == '1' || first[1] == '7');
}

ConvertStatus ConvertPbm(const PcxSource &source, const unsigned char magic[2], const ConverterSettings &settings,
                         const ConverterNames &names, RasterStats *stats) {
    *stats = RasterStats{};
    const PictureKind kind = magic[1] == '7' ? kPam : magic[1] == '1' ? kPlainPbm : kRawPbm;
    if (settings.dump) {
        static const char *const kKindNames[] = {"a raw PBM", "a plain PBM", "a PAM"};
        std::printf("No PCX header: the picture is %s (P%c)\n", kKindNames[kind], magic[1]);
    }
    static unsigned char piece[kPieceSize];
    PbmInput in{&source, piece, 0, 0};
    long width = 0;
    long height = 0;
    HeaderResult header = kind == kPam ? ReadPamHeader(&in, &width, &height) : ReadPbmSize(&in, &width, &height);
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
    std::printf("*** Converting %s (%s)\n", names.pcx, kind == kPam ? "PAM" : "PBM");
    std::printf("*** Writing output to %s...", names.output);

    RasterWriter writer;
    ConvertStatus status = OpenRasterOutput(&writer, settings, names);
    bool readFailed = false;
    for (long y = 0; y < height && status == kStatusOk && !readFailed; ++y) {
        int r = ReadRow(&in, kind, row, rowBytes, width);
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
