#ifndef DOWNLOAD_COMMAND_LINE_H
#define DOWNLOAD_COMMAND_LINE_H

#include "download/download_settings.h"

enum DownloadParseResult {
    kParseOk,
    kParseUsage,              // show the usage text
    kParseUnknownOption,      // "Unknown option /%c", then the usage text
    kParseFontIdOutOfRange,   // "Font ID (...) out of range."
    kParseMacroIdOutOfRange,  // "Macro ID (...) out of range."
};

// What the run control needs besides the settings: the file name, and the
// details of a refusal for its message.
struct DownloadArguments {
    const char *file = nullptr;   // the first argument, as typed
    int unknownOption = 0;        // the refused option letter, upper-cased
    // A refused ID: the unsigned 16-bit value, or, when the number does not
    // fit in 16 bits at all, its sign and digits as typed.
    unsigned refusedId = 0;
    const char *refusedTyped = nullptr;  // nullptr unless the number is too wide
    int refusedTypedLength = 0;
};

// Reads the command line (argv[1] is the file, the options follow), checks
// the combination of options and completes the settings with their defaults
// (permanence, status command values, overlay without cursor restore).
// Prints nothing: the caller turns the result into its message.
DownloadParseResult ParseDownloadArguments(int argc, const char *const *argv, DownloadSettings *settings,
                                           DownloadArguments *arguments);

#endif
