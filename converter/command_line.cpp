#include "converter/command_line.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "common/option_value.h"

const char kProgramName[] = "BITLOOM.EXE";
const char kVersion[] = "1.62a";

namespace {

ConvertStatus ApplyOption(const char *argument, ConverterSettings *s) {
    if (argument[1] == '\0') return kStatusUsage;  // "/" alone
    int letter = std::toupper(static_cast<unsigned char>(argument[1]));
    OptionValue v = ReadOptionValue(argument + 2);
    // A number that does not fit in 16 bits would wrap into a small value
    // that passes the range tests; refuse it instead.
    if (v.kind == kValueOutOfRange) return kStatusUsage;
    switch (letter) {
    case 'L':
        if (v.kind == kValueAbsent || v.value == -1) {
            s->rotations = 1;
        } else if (v.value >= 1 && v.value <= 3) {
            s->rotations = v.value;
        } else {
            return kStatusUsage;
        }
        return kStatusOk;
    case 'X':
        if (v.kind == kValueAbsent || v.value < 1 || v.value > 4) return kStatusUsage;
        s->scale = v.value;
        return kStatusOk;
    case 'C':
        if (v.kind == kValueAbsent) {
            s->compression = kCompressionSmallest;
        } else if (v.value == 2) {
            s->compression = kCompressionPackBits;
        } else if (v.value == 3) {
            s->compression = kCompressionDeltaRow;
        } else if (v.value == 5) {
            s->compression = kCompressionAdaptive;
        } else {
            return kStatusUsage;
        }
        return kStatusOk;
    case 'N': s->negative = true; return kStatusOk;
    case 'D': s->dump = true; return kStatusOk;
    case 'F': s->force = true; return kStatusOk;
    case 'M': s->modeZero = true; return kStatusOk;
    case 'Z':
        // Once /Z1 has been seen the one-byte form stays.
        if (v.kind == kValuePresent && v.value == 1) {
            s->blankRowForm = kBlankOneByte;
        } else if (s->blankRowForm != kBlankOneByte) {
            s->blankRowForm = kBlankNoCount;
        }
        return kStatusOk;
    default: return kStatusUsage;
    }
}

// An absolute path begins with "/" too; no option holds a second "/".
bool IsOption(const char *argument) {
    return argument[0] == '/' && std::strchr(argument + 1, '/') == nullptr;
}

bool EndsWithDotInLastFour(const char *name, size_t length) {
    if (length < 4) return false;
    return std::memchr(name + length - 4, '.', 4) != nullptr;
}

// Copies name and appends extension when it has none among its last four
// characters. False when the result does not fit the name buffer.
bool FormName(const char *name, const char *extension, char out[kNameBufferSize]) {
    size_t length = std::strlen(name);
    size_t added = EndsWithDotInLastFour(name, length) ? 0 : std::strlen(extension);
    if (length + added >= kNameBufferSize) return false;
    std::memcpy(out, name, length);
    std::memcpy(out + length, extension, added);
    out[length + added] = '\0';
    return true;
}

// LPT1..LPT3 in any case name the printer ports; other four-character names
// that begin with lpt are ordinary files. Neither gets an extension or the
// name checks.
bool IsDeviceForm(const char *name) {
    return std::strlen(name) == 4 && strncasecmp(name, "lpt", 3) == 0;
}

}  // namespace

bool IsStandardInput(const char *name) {
    return std::strcmp(name, "-") == 0;
}

ConvertStatus ParseConverterArguments(int argc, const char *const *argv, ConverterSettings *settings,
                                      ConverterArguments *arguments) {
    if (argc < 2) return kStatusUsage;
    int i = 1;
    // The last argument is never an option.
    for (; i < argc - 1 && IsOption(argv[i]); ++i) {
        if (ApplyOption(argv[i], settings) != kStatusOk) return kStatusUsage;
    }
    // Under compression an empty row repeats the row above (method 3) and a
    // row of one byte is dropped (method 2): the other blank-row forms would
    // change the picture.
    if (settings->compression != kCompressionNone && settings->blankRowForm != kBlankZeroCount) {
        arguments->refusal = "Options /C And /Z Cannot Be Combined (a blank row means something else under "
                             "compression)\n";
        return kStatusUsage;
    }
    int remaining = argc - i;
    if (remaining > 2) return kStatusUsage;
    arguments->pcx = argv[i];
    arguments->output = remaining == 2 ? argv[i + 1] : nullptr;
    // The output's name is otherwise made from the picture's.
    if (IsStandardInput(arguments->pcx) && arguments->output == nullptr) {
        arguments->refusal = "Standard Input (-) Needs An Output Name\n";
        return kStatusUsage;
    }
    return kStatusOk;
}

void FormTemporaryName(const char *name, char temporary[kNameBufferSize]) {
    size_t length = std::strlen(name);
    std::memcpy(temporary, name, length + 1);
    // The last three characters are overwritten in place; the end stays.
    if (length >= 3) std::copy_n("TMP", 3, temporary + length - 3);
}

ConvertStatus NameConverterFiles(const ConverterArguments &arguments, ConverterNames *names) {
    names->standardInput = IsStandardInput(arguments.pcx);
    if (names->standardInput) {
        std::memcpy(names->pcx, "-", 2);
    } else if (!FormName(arguments.pcx, ".PCX", names->pcx)) {
        return kStatusNameTooLong;
    }
    names->outputDevice = 0;
    if (arguments.output != nullptr && IsDeviceForm(arguments.output)) {
        std::memcpy(names->output, arguments.output, 5);
        char digit = arguments.output[3];
        if (digit >= '1' && digit <= '3') names->outputDevice = digit - '0';
        return kStatusOk;
    }
    if (arguments.output != nullptr) {
        if (!FormName(arguments.output, ".PCL", names->output)) return kStatusNameTooLong;
    } else {
        // The last four characters go, whatever the extension's length.
        size_t stem = std::strlen(names->pcx) - 4;
        std::memcpy(names->output, names->pcx, stem);
        std::memcpy(names->output + stem, ".PCL", 5);
    }
    if (std::strcmp(names->output, names->pcx) == 0) return kStatusSameNames;
    // Standard input has no name to derive the temporary name from; the
    // output's is the one the passes use.
    FormTemporaryName(names->standardInput ? names->output : names->pcx, names->temporary);
    if (std::strcmp(names->output, names->temporary) == 0 ||
        std::strcmp(names->pcx, names->temporary) == 0) {
        return kStatusTemporaryName;
    }
    return kStatusOk;
}

void PrintConverterBanner() {
    const char *n = kProgramName;
    std::printf("%c%c%c%c%c%c%c Version %s\n", n[0], n[1], n[2], n[3], n[4], n[5], n[6], kVersion);
}

void PrintConverterVersion() {
    std::printf("bitloom %s\n", kVersion);
}

void PrintConverterUsage() {
    const char *n = kProgramName;
    std::printf("\n%c%c%c%c%c%c%c - PCX To PCL File Conversion Utility\n", n[0], n[1], n[2], n[3], n[4],
                n[5], n[6]);
    std::printf("\nUsage: %c%c%c%c%c%c%c [options] PCXFile[.PCX] [PCLFile[.PCL]]\n", n[0], n[1], n[2],
                n[3], n[4], n[5], n[6]);
    std::printf("The following options are available:\n\n");
    std::printf("   /Ln rotate image counter-clockwise n times (n = 1, 2, or 3).\n");
    std::printf("   /N  create negative of the original.\n");
    std::printf("   /Xn increase image n times (n = 2, 3, or 4).\n");
    std::printf("\nPCXFile is the file name of a PCX format file to be converted.\n");
    std::printf("PCLFile (optional) is the file name of the PCL file created.\n\n");
    std::printf("\n");
}
