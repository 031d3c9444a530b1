#include "converter/raster_writer.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "common/wrap16.h"
#include "converter/compression.h"

namespace {

constexpr char kEsc = 27;

int WriteText(OutputFile *out, const char *text) {
    return WriteChecked(out, text, std::strlen(text));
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
    (void)std::snprintf(text, sizeof text, "%c*t%dR", kEsc, dotsPerInch);  // at most 10 characters
    return WriteText(out, text);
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

bool CompressesWhileWriting(const ConverterSettings &settings) {
    return settings.compression != kCompressionNone && settings.rotations == 0 && !settings.negative;
}

namespace {

// The printer port, or a new file under the output name.
int OpenDestination(const ConverterNames &names, OutputFile *out) {
    if (names.outputDevice != 0) return OpenOutputPort(names.outputDevice, out);
    unlink(names.output);  // a failure shows in the create
    return CreateOutputFile(names.output, out);
}

}  // namespace

ConvertStatus OpenRasterOutput(RasterWriter *writer, const ConverterSettings &settings,
                               const ConverterNames &names) {
    writer->blankRowForm = settings.blankRowForm;
    writer->pendingBlank = 0;
    writer->stats = RasterStats{};
    writer->choice = nullptr;
    int opened = OpenDestination(names, CompressesWhileWriting(settings) ? &writer->destination : &writer->out);
    if (opened == 0 && CompressesWhileWriting(settings)) {
        // The spool of a file goes beside it; a port's to the system's
        // temporary folder.
        const char *beside = names.outputDevice == 0 ? names.output : nullptr;
        writer->choice = StartWritingChoice(settings.compression);
        if (writer->choice == nullptr || CreateSpool(beside, &writer->out) != 0) {
            ReleaseWritingChoice(writer->choice);
            writer->choice = nullptr;
            CloseOutput(&writer->destination);
            if (names.outputDevice == 0) unlink(names.output);
            opened = -1;
        }
    }
    if (opened != 0) return kStatusCannotCreate;

    OutputFile *out = &writer->out;
    if (WriteResolutionCommand(out, 300 / settings.scale) != 0) return kStatusWriteFailed;
    if (settings.rotations > 0 && !settings.modeZero) {
        if (WriteText(out, "\x1b*r3F") != 0) return kStatusWriteFailed;
    }
    if (settings.modeZero) {
        if (WriteText(out, "\x1b*r0F") != 0) return kStatusWriteFailed;
    }
    if (WriteText(out, "\x1b*r1A") != 0) return kStatusWriteFailed;
    return kStatusOk;
}

namespace {

ConvertStatus NoMemoryForChoice() {
    std::printf("Insufficient Memory\n");
    return kStatusNoMemory;
}

}  // namespace

ConvertStatus EmitRow(RasterWriter *writer, const unsigned char *row, int length) {
    int n = TrimmedLength(row, length);
    if (n == 0) {
        ++writer->pendingBlank;
        return kStatusOk;
    }
    OutputFile *out = &writer->out;
    // Every pending blank row is written, however many: the 16-bit statistics
    // below wrap, the picture does not lose rows.
    for (long i = 0; i < writer->pendingBlank; ++i) {
        if (WriteBlankRow(out, writer->blankRowForm) != 0) return kStatusWriteFailed;
        if (writer->choice != nullptr && ChooseWrittenRow(writer->choice, row, 0) != 0) return NoMemoryForChoice();
    }
    if (writer->choice != nullptr && ChooseWrittenRow(writer->choice, row, n) != 0) return NoMemoryForChoice();
    writer->stats.rows = Wrap16(writer->stats.rows + writer->pendingBlank + 1);
    writer->pendingBlank = 0;
    if (n > writer->stats.widest) writer->stats.widest = Wrap16(n);
    if (WriteRowCommand(out, n) != 0) return kStatusWriteFailed;
    if (WriteChecked(out, row, static_cast<size_t>(n)) != 0) return kStatusWriteFailed;
    return kStatusOk;
}

namespace {

// Compresses the spooled raster into the destination and closes both.
ConvertStatus SendSpool(RasterWriter *writer) {
    ConvertStatus status =
        CompressSpool(&writer->out, writer->choice, &writer->destination, &writer->stats.compressed);
    ReleaseWritingChoice(writer->choice);
    writer->choice = nullptr;
    if (status != kStatusOk && status != kStatusPassWriteFailed) {
        (void)std::fprintf(stderr, "bitloom: the raster held for compression cannot be read back\n");
    }
    CloseOutput(&writer->out);
    if (status != kStatusOk) {
        CloseOutput(&writer->destination);
        return kStatusWriteFailed;
    }
    return CloseChecked(&writer->destination) == 0 ? kStatusOk : kStatusWriteFailed;
}

}  // namespace

ConvertStatus FinishRasterOutput(RasterWriter *writer) {
    OutputFile *out = &writer->out;
    ConvertStatus status = kStatusOk;
    if (WriteEndCommand(out) != 0) status = kStatusWriteFailed;
    if (status == kStatusOk && writer->choice != nullptr) return SendSpool(writer);
    if (status != kStatusOk) {
        CloseRasterOutput(writer);
    } else if (CloseChecked(out) != 0) {
        status = kStatusWriteFailed;
    }
    return status;
}

void AbandonRasterOutput(RasterWriter *writer, const ConverterNames &names) {
    const bool opened = writer->out.fd >= 0 || writer->destination.fd >= 0;
    if (!opened) return;
    CloseRasterOutput(writer);
    if (names.outputDevice == 0) unlink(names.output);
}

void CloseRasterOutput(RasterWriter *writer) {
    if (writer->out.fd >= 0) CloseOutput(&writer->out);
    if (writer->destination.fd >= 0) CloseOutput(&writer->destination);
    ReleaseWritingChoice(writer->choice);
    writer->choice = nullptr;
}
