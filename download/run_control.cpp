#include "download/run_control.h"

#include <cstdio>
#include <cstdlib>

#include "common/program_request.h"
#include "download/command_line.h"
#include "download/landscape_scan.h"
#include "download/printer_port.h"

namespace {

const char kDownloadVersion[] = "1.1";

void PrintUsage() {
    std::printf("\nUsage: DOWNLOAD macroFile /M# [/O] [/L] [/C] [/P or /T] [/1 or /2 or /3]\n");
    std::printf("       DOWNLOAD fontFile /I# [/P or /T] [/1 or /2 or /3]\n");
    std::printf("\nBrackets [] indicate optional parameters\n");
    std::printf("macroFile - file containing the macro escape sequences\n");
    std::printf("fontFile - soft font file to be downloaded\n");
    std::printf("/I# is a font ID you must assign to the font (ex: /I85)\n");
    std::printf("/M# is a macro ID you must assign to the macro (ex: /M31)\n");
    std::printf("/O print macro on every page\n");
    std::printf("/L download macro for landscape (envelope) printing\n");
    std::printf("/C restore printer cursor to its pre-macro position\n");
    std::printf("/P or /T font or macro status (Permanent (default) or Temporary)\n");
    std::printf("/1, /2 or /3 is the printer number (1 = LPT1, and so on); default is /1");
}

void PrintIdOutOfRange(const char *kind, const DownloadArguments &arguments) {
    if (arguments.refusedTyped != nullptr) {
        std::printf("%s ID (%.*s) out of range.\n", kind, arguments.refusedTypedLength, arguments.refusedTyped);
    } else {
        std::printf("%s ID (%u) out of range.\n", kind, arguments.refusedId);
    }
}

// The refusals of the command line; -1 when there is none.
int ReportParseResult(DownloadParseResult result, const DownloadArguments &arguments) {
    switch (result) {
    case kParseOk: return -1;
    case kParseUnknownOption:
        std::printf("Unknown option /%c\n", arguments.unknownOption);
        PrintUsage();
        return kDownloadOk;
    case kParseFontIdOutOfRange: PrintIdOutOfRange("Font", arguments); return kDownloadIdOutOfRange;
    case kParseMacroIdOutOfRange: PrintIdOutOfRange("Macro", arguments); return kDownloadIdOutOfRange;
    case kParseUsage: break;
    }
    PrintUsage();
    return kDownloadOk;
}

}  // namespace

int RunDownload(int argc, const char *const *argv) {
    ProgramRequest request = ReadProgramRequest(argc, argv);
    if (request == kRequestVersion) {
        std::printf("download %s\n", kDownloadVersion);
        return kDownloadOk;
    }
    std::printf("DOWNLOAD Version %s - Downloader For HP Soft Fonts And Macros\n", kDownloadVersion);
    if (request == kRequestHelp) {
        PrintUsage();
        return kDownloadOk;
    }
    DownloadSettings settings;
    DownloadArguments arguments;
    int refusal = ReportParseResult(ParseDownloadArguments(argc, argv, &settings, &arguments), arguments);
    if (refusal >= 0) return refusal;

    // The scan prints its figures and must finish before anything is sent.
    if (settings.macroMode && settings.landscape && LandscapeScan(arguments.file, &settings) != 0) {
        PrintUsage();
        return kDownloadOk;
    }

    PrinterPort port;
    if (OpenPrinter(settings.printer, &port) != 0) {
        std::printf("Cannot open %s\n", port.name);
        return kDownloadCannotOpenPort;
    }
    TransferBuffer buffer;
    if (ObtainTransferBuffer(&buffer, std::malloc) != 0) {
        std::printf("Insufficient memory to download font(s)\n");
        ClosePrinter(&port);
        return kDownloadNoMemory;
    }
    int sent = SendFile(arguments.file, settings, &port, buffer);
    ReleaseTransferBuffer(&buffer);
    // A device may report a failed transfer only when it is closed.
    if (ClosePrinter(&port) != 0) sent = -1;
    if (sent != 0) {
        std::printf("Unsuccessful\n");
        return kDownloadUnsuccessful;
    }
    std::printf("OK\n");
    if (settings.macroMode && settings.details && settings.landscape && !settings.leftMargin &&
        settings.landscapeAdjustment != 0) {
        std::printf("Horizontal adjustment of %d dots made.\n", settings.landscapeAdjustment);
    }
    return kDownloadOk;
}
