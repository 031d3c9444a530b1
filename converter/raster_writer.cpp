#include "converter/raster_writer.h"

#include <cstdio>
#include <unistd.h>

#include "common/wrap16.h"
#include "converter/compression.h"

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
        if (WriteRasterCommand(out, '3', 'F') != 0) return kStatusWriteFailed;
    }
    if (settings.modeZero) {
        if (WriteRasterCommand(out, '0', 'F') != 0) return kStatusWriteFailed;
    }
    if (WriteRasterCommand(out, '1', 'A') != 0) return kStatusWriteFailed;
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
