#include "converter/run_control.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "common/program_request.h"
#include "common/wrap16.h"
#include "converter/command_line.h"
#include "converter/compression.h"
#include "converter/pass_bodies.h"
#include "converter/pass_frame.h"
#include "converter/pcx_decoder.h"

namespace {

// The rotation first, then the negative, then the compression of the
// finished raster (without a turn or a negative the writer compresses it
// itself). The quarter turns asked for, and the negative after them, are
// made in one pass, which writes what the single passes write, each on the
// previous result.
ConvertStatus RunPasses(const ConverterSettings &settings, ConverterNames *names, CompressionFigures *figures) {
    static const PassBody kTurns[2][4] = {
        {nullptr, RotationBody, HalfTurnBody, ThreeQuarterTurnBody},
        {NegativeBody, RotationNegativeBody, HalfTurnNegativeBody, ThreeQuarterTurnNegativeBody}};
    PassRun run{&settings, names, false};
    ConvertStatus status = kStatusOk;
    const PassBody body = kTurns[settings.negative ? 1 : 0][settings.rotations];
    if (body != nullptr) status = RunPass(body, &run);
    if (settings.compression != kCompressionNone && !CompressesWhileWriting(settings) &&
        status == kStatusOk) {
        status = RunCompressionPass(&run, figures);
    }
    RemoveRunTemporary(&run);
    return status;
}

// What the rows were written with, in words: "a, b and c". In blocks of
// method 5 the runs of blank and of repeated rows count beside the methods.
std::string MethodNames(const CompressionFigures &f) {
    static const char *const kNames[] = {"uncompressed", nullptr, "PackBits", "delta row",
                                         "runs of blank rows", "runs of repeated rows"};
    std::string text;
    int left = 0;
    for (unsigned m = f.methods; m != 0; m &= m - 1) ++left;
    for (unsigned m = 0; m < sizeof kNames / sizeof kNames[0]; ++m) {
        if ((f.methods & (1u << m)) == 0 || kNames[m] == nullptr) continue;
        --left;
        text += kNames[m];
        if (left > 1) text += ", ";
        if (left == 1) text += " and ";
    }
    if (text.empty()) return "no rows";
    return f.adaptive ? "adaptive: " + text : text;
}

// The file's size against the raster's before compression, to the nearest
// per cent.
void PrintCompression(const CompressionFigures &f) {
    long percent = 100;
    if (f.uncompressedBytes > 0) percent = (200 * f.bytes + f.uncompressedBytes) / (2 * f.uncompressedBytes);
    std::printf("Compressed size       = %ld bytes (%ld%% of %ld; %s)\n", f.bytes, percent, f.uncompressedBytes,
                MethodNames(f).c_str());
}

// Sizes in dots and inches, in the 16-bit arithmetic of the report:
// (x % 300) / 3 is hundredths of an inch at 300 dots per inch.
void PrintReport(const RasterStats &stats, int scale, const char *output, const CompressionFigures *compressed) {
    int16_t height = Wrap16(static_cast<long>(stats.rows) * scale);
    int16_t width = Wrap16(static_cast<long>(stats.widest) * scale * 8);
    std::printf("Portrait image height = %d dots (%d.%02d inches)\n", height, height / 300,
                (height % 300) / 3);
    std::printf("Portrait image width  = %d dots (%d.%02d inches)\n", width, width / 300,
                (width % 300) / 3);
    if (compressed != nullptr) PrintCompression(*compressed);
    std::printf("\nTo test the macro, enter the following command at the DOS prompt:\n");
    std::printf("  PAGERUN %s\n", output);
}

// Two spellings of one name ("IMG.PCX" and "./IMG.PCX") pass the name
// checks, and removing the old output would then destroy the picture; so
// would standard input redirected from the output.
bool OutputIsThePicture(const ConverterNames &names) {
    struct stat output;
    struct stat picture;
    if (names.outputDevice != 0) return false;
    if (lstat(names.output, &output) != 0) return false;
    if (names.standardInput ? fstat(STDIN_FILENO, &picture) != 0 : stat(names.pcx, &picture) != 0) return false;
    return output.st_dev == picture.st_dev && output.st_ino == picture.st_ino;
}

}  // namespace

ConvertStatus RunConverter(int argc, const char *const *argv) {
    ProgramRequest request = ReadProgramRequest(argc, argv);
    if (request == kRequestVersion) {
        PrintConverterVersion();
        return kStatusOk;
    }
    PrintConverterBanner();
    if (request == kRequestHelp) {
        PrintConverterUsage();
        return kStatusOk;
    }
    ConverterSettings settings;
    ConverterArguments arguments;
    if (ParseConverterArguments(argc, argv, &settings, &arguments) != kStatusOk) {
        if (arguments.refusal != nullptr) std::printf("%s", arguments.refusal);
        PrintConverterUsage();
        return kStatusUsage;
    }
    ConverterNames names;
    ConvertStatus status = NameConverterFiles(arguments, &names);
    if (status == kStatusOk && OutputIsThePicture(names)) status = kStatusSameNames;
    if (status == kStatusNameTooLong) {
        std::printf("File Name Too Long (longest is %d characters)\n", kNameBufferSize - 1);
        return status;
    }
    if (status == kStatusSameNames) {
        std::printf("File Names Cannot Be The Same\n");
        return status;
    }
    if (status != kStatusOk) return status;  // a name equals the temporary name

    RasterStats stats;
    status = Convert(settings, names, &stats);
    CompressionFigures compressed = stats.compressed;
    if (status == kStatusOk) status = RunPasses(settings, &names, &compressed);

    if (status != kStatusOk) std::printf("Not ");
    std::printf("Completed.\n");
    if (status == kStatusOk) {
        PrintReport(stats, settings.scale, names.output,
                    settings.compression != kCompressionNone ? &compressed : nullptr);
    }
    if (status > 1) std::printf("Error %d\n", status);
    return status;
}
