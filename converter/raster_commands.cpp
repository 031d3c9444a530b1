#include "converter/raster_commands.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/decimal_field.h"

namespace {

constexpr char kEsc = 27;

bool IsUpper(int c) {
    return c >= 'A' && c <= 'Z';
}

// Copies the commands between the resolution and the first row: every F
// command with its parameter, then the start command, always with the
// letter A. The reads here take the end of the file as a character like any
// other; it is no start parameter, so a file cut short ends with kStatusBadStart.
ConvertStatus CopyHeaderCommands(ByteSpan *in, OutputFile *out) {
    for (;;) {
        int parameter = ReadByte(in);
        int letter;
        if (IsUpper(parameter)) {
            letter = parameter;
            parameter = '0';
        } else {
            letter = ReadByte(in);
        }
        if (letter == 'F') {
            if (WriteRasterCommand(out, static_cast<char>(parameter), 'F') != 0) return kStatusPassWriteFailed;
            SeekRelative(in, 3);  // "ESC*r" of the next command
            continue;
        }
        if (parameter != '0' && parameter != '1') return kStatusBadStart;
        if (WriteRasterCommand(out, static_cast<char>(parameter), 'A') != 0) return kStatusPassWriteFailed;
        return kStatusOk;
    }
}

}  // namespace

void ReportWriteFailure(int fd, size_t count) {
    std::printf("Error Writing Converted Image (%d %d)\n", fd, static_cast<int>(count));
}

int CloseChecked(OutputFile *out) {
    int fd = out->fd;
    size_t unflushed = out->used;
    if (CloseOutput(out) == 0) return 0;
    ReportWriteFailure(fd, unflushed);
    return -1;
}

int WriteChecked(OutputFile *out, const void *bytes, size_t count) {
    if (WriteOutput(out, bytes, count) == 0) return 0;
    ReportWriteFailure(out->fd, count);
    return -1;
}

int WriteResolutionCommand(OutputFile *out, int dotsPerInch) {
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%c*t%dR", kEsc, dotsPerInch);  // at most 10 characters
    return WriteChecked(out, text, static_cast<size_t>(length));
}

// Written once per row: the digits are formed by hand, from the right, which
// costs a few stores where the formatted printer costs hundreds of steps.
int WriteRowCommand(OutputFile *out, int length) {
    char text[16];
    char *const end = text + sizeof text;
    char *p = end;
    *--p = 'W';
    unsigned magnitude = length < 0 ? 0u - static_cast<unsigned>(length) : static_cast<unsigned>(length);
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (length < 0) *--p = '-';
    *--p = 'b';
    *--p = '*';
    *--p = kEsc;
    return WriteChecked(out, p, static_cast<size_t>(end - p));
}

int WriteBlankRow(OutputFile *out, BlankRowForm form) {
    static const char kZeroCount[] = {kEsc, '*', 'b', '0', 'W'};
    static const char kNoCount[] = {kEsc, '*', 'b', 'W'};
    static const char kOneByte[] = {kEsc, '*', 'b', '1', 'W', 0};
    switch (form) {
    case kBlankNoCount: return WriteChecked(out, kNoCount, sizeof kNoCount);
    case kBlankOneByte: return WriteChecked(out, kOneByte, sizeof kOneByte);
    case kBlankZeroCount: break;
    }
    return WriteChecked(out, kZeroCount, sizeof kZeroCount);
}

int WriteEndCommand(OutputFile *out) {
    static const char kEnd[] = {kEsc, '*', 'r', 'B'};
    return WriteChecked(out, kEnd, sizeof kEnd);
}

int TrimmedLength(const unsigned char *row, int length) {
    // Eight bytes at a time while they are all zero: most rows of a page end
    // in white, and many are white all over.
    while (length >= 8) {
        uint64_t word;
        std::memcpy(&word, row + length - 8, sizeof word);
        if (word != 0) break;
        length -= 8;
    }
    while (length > 0 && row[length - 1] == 0) --length;
    return length;
}

int WriteRasterCommand(OutputFile *out, char parameter, char letter) {
    const char text[] = {kEsc, '*', 'r', parameter, letter};
    return WriteChecked(out, text, sizeof text);
}

int WriteModeCommand(OutputFile *out, int method) {
    const char text[] = {kEsc, '*', 'b', static_cast<char>('0' + method), 'M'};
    return WriteChecked(out, text, sizeof text);
}

long RowCommandBytes(long length) {
    // ESC * b <digits> W; a count has at most 5 digits.
    if (length < 10) return 5;
    if (length < 100) return 6;
    if (length < 1000) return 7;
    if (length < 10000) return 8;
    return 9;
}

ConvertStatus CopyRasterHeader(ByteSpan *in, OutputFile *out) {
    if (in->size < 3) return kStatusTooShort;
    if (in->data[0] != kEsc || in->data[1] != '*' || in->data[2] != 't') return kStatusNoResolution;
    in->pos = 3;
    int16_t resolution = ReadDecimalField(in, 'R', 4);
    if (resolution == -1) return kStatusBadResolution;
    if (WriteResolutionCommand(out, resolution) != 0) return kStatusPassWriteFailed;
    SeekRelative(in, 3);  // "ESC*r"
    ConvertStatus status = CopyHeaderCommands(in, out);
    if (status != kStatusOk) return status;
    SeekRelative(in, 3);  // "ESC*b" of the first row
    return kStatusOk;
}

