// Both command-line parsers on arbitrary argument vectors: the input after
// its first byte (even: bitloom, odd: download) split at NUL bytes. Each
// parser's verdict and settings must match a plain reading of the rules, so
// no out-of-range value is ever accepted, and the converter's file names
// must be the expected ones and fit their buffers.
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "converter/command_line.h"
#include "download/command_line.h"
#include "fuzz/fuzz_support.h"

namespace {

// An option's value as the rules read it: blanks and tabs, a sign, digits.
struct Value {
    bool absent = true;
    bool fits = true;  // -32768 to 65535
    long number = -1;
};

Value ReadValue(const char *text) {
    Value v;
    if (*text == '\0') return v;
    v.absent = false;
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    long magnitude = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        if (magnitude <= 100000) magnitude = magnitude * 10 + (*text - '0');
    }
    v.number = negative ? -magnitude : magnitude;
    v.fits = v.number >= -32768 && v.number <= 65535;
    return v;
}

long As16(long number) {
    return static_cast<int16_t>(static_cast<uint16_t>(number & 0xFFFF));
}

struct ConverterExpectation {
    bool usage = false;
    bool refused = false;  // /C with /Z or /Z1, or "-" alone: usage, and the reason
    ConverterSettings settings;
    const char *pcx = nullptr;
    const char *output = nullptr;
};

ConverterExpectation ExpectConverter(int argc, const char *const *argv) {
    ConverterExpectation e;
    if (argc < 2) {
        e.usage = true;
        return e;
    }
    int i = 1;
    // An argument with a second "/" is a path, not an option.
    for (; i < argc - 1 && argv[i][0] == '/' && std::strchr(argv[i] + 1, '/') == nullptr; ++i) {
        const char *a = argv[i];
        Value v = ReadValue(a + 1 + (a[1] != '\0'));
        if (a[1] == '\0' || !v.fits) {
            e.usage = true;
            return e;
        }
        long n = v.absent ? -1 : As16(v.number);
        switch (std::toupper(static_cast<unsigned char>(a[1]))) {
        case 'L':
            if (n == -1) n = 1;
            if (n < 1 || n > 3) e.usage = true;
            e.settings.rotations = static_cast<int>(n);
            break;
        case 'X':
            if (v.absent || n < 1 || n > 4) e.usage = true;
            e.settings.scale = static_cast<int>(n);
            break;
        case 'N': e.settings.negative = true; break;
        case 'D': e.settings.dump = true; break;
        case 'F': e.settings.force = true; break;
        case 'M': e.settings.modeZero = true; break;
        case 'C':
            if (v.absent) {
                e.settings.compression = kCompressionSmallest;
            } else if (n == 2 || n == 3) {
                e.settings.compression = n == 2 ? kCompressionPackBits : kCompressionDeltaRow;
            } else if (n == 5) {
                e.settings.compression = kCompressionAdaptive;
            } else {
                e.usage = true;
            }
            break;
        case 'Z':
            if (!v.absent && n == 1) e.settings.blankRowForm = kBlankOneByte;
            if (e.settings.blankRowForm != kBlankOneByte) e.settings.blankRowForm = kBlankNoCount;
            break;
        default: e.usage = true; break;
        }
        if (e.usage) return e;
    }
    if (e.settings.compression != kCompressionNone && e.settings.blankRowForm != kBlankZeroCount) {
        e.usage = true;
        e.refused = true;
        return e;
    }
    if (argc - i > 2) {
        e.usage = true;
        return e;
    }
    e.pcx = argv[i];
    e.output = argc - i == 2 ? argv[i + 1] : nullptr;
    // Standard input gives no name to make the output's from.
    if (std::strcmp(e.pcx, "-") == 0 && e.output == nullptr) {
        e.usage = true;
        e.refused = true;
    }
    return e;
}

bool HasDotInLastFour(const std::string &name) {
    return name.size() >= 4 && name.find('.', name.size() - 4) != std::string::npos;
}

std::string Extended(const std::string &name, const char *extension) {
    return HasDotInLastFour(name) ? name : name + extension;
}

bool Terminated(const char (&buffer)[kNameBufferSize]) {
    return std::memchr(buffer, '\0', kNameBufferSize) != nullptr;
}

void CheckNames(const ConverterArguments &arguments) {
    ConverterNames names;
    ConvertStatus status = NameConverterFiles(arguments, &names);
    FUZZ_CHECK(Terminated(names.pcx) && Terminated(names.output) && Terminated(names.temporary));

    const bool standardInput = std::strcmp(arguments.pcx, "-") == 0;
    FUZZ_CHECK(names.standardInput == standardInput);
    std::string pcx = standardInput ? "-" : Extended(arguments.pcx, ".PCX");
    if (pcx.size() >= kNameBufferSize) {
        FUZZ_CHECK(status == kStatusNameTooLong);
        return;
    }
    FUZZ_CHECK(names.pcx == pcx);
    std::string given = arguments.output != nullptr ? arguments.output : "";
    if (arguments.output != nullptr && given.size() == 4 && strncasecmp(given.c_str(), "lpt", 3) == 0) {
        FUZZ_CHECK(status == kStatusOk && names.output == given);
        int digit = given[3] - '0';
        FUZZ_CHECK(names.outputDevice == (digit >= 1 && digit <= 3 ? digit : 0));
        return;
    }
    FUZZ_CHECK(names.outputDevice == 0);
    std::string output = arguments.output != nullptr ? Extended(given, ".PCL") : pcx.substr(0, pcx.size() - 4) + ".PCL";
    if (output.size() >= kNameBufferSize) {
        FUZZ_CHECK(status == kStatusNameTooLong);
        return;
    }
    FUZZ_CHECK(names.output == output);
    // From standard input, the temporary name is made from the output's.
    const std::string &stem = standardInput ? output : pcx;
    std::string temporary = stem.substr(0, stem.size() - 3) + "TMP";
    if (output == pcx) {
        FUZZ_CHECK(status == kStatusSameNames);
    } else if (output == temporary || pcx == temporary) {
        FUZZ_CHECK(status == kStatusTemporaryName);
    } else {
        FUZZ_CHECK(status == kStatusOk);
    }
}

void CheckConverter(int argc, const char *const *argv) {
    ConverterSettings settings;
    ConverterArguments arguments;
    ConvertStatus status = ParseConverterArguments(argc, argv, &settings, &arguments);
    ConverterExpectation e = ExpectConverter(argc, argv);
    FUZZ_CHECK(status == (e.usage ? kStatusUsage : kStatusOk));
    FUZZ_CHECK((arguments.refusal != nullptr) == e.refused);
    if (e.usage) return;
    FUZZ_CHECK(settings.scale >= 1 && settings.scale <= 4);
    FUZZ_CHECK(settings.rotations >= 0 && settings.rotations <= 3);
    FUZZ_CHECK(settings.scale == e.settings.scale && settings.rotations == e.settings.rotations &&
               settings.negative == e.settings.negative && settings.dump == e.settings.dump &&
               settings.force == e.settings.force && settings.modeZero == e.settings.modeZero &&
               settings.blankRowForm == e.settings.blankRowForm && settings.compression == e.settings.compression);
    FUZZ_CHECK(arguments.pcx == e.pcx && arguments.output == e.output);
    CheckNames(arguments);
}

void CheckDownload(int argc, const char *const *argv) {
    DownloadSettings s;
    DownloadArguments arguments;
    DownloadParseResult result = ParseDownloadArguments(argc, argv, &s, &arguments);

    // The plain reading.
    DownloadSettings e;
    DownloadParseResult expected = kParseOk;
    unsigned refusedId = 0;
    bool refusedWide = false;
    int unknown = 0;
    if (argc < 2) expected = kParseUsage;
    for (int i = 2; expected == kParseOk && i < argc && argv[i][0] == '/'; ++i) {
        const char *a = argv[i];
        if (a[1] == '\0') {
            expected = kParseUsage;
            break;
        }
        int letter = std::toupper(static_cast<unsigned char>(a[1]));
        if (letter == 'I' || letter == 'M') {
            Value v = ReadValue(a + 2);
            long id = v.absent ? 65535 : As16(v.number) & 0xFFFF;
            (letter == 'I' ? e.fontMode : e.macroMode) = true;
            if (!v.fits || id > 32767) {
                expected = letter == 'I' ? kParseFontIdOutOfRange : kParseMacroIdOutOfRange;
                refusedWide = !v.fits;
                refusedId = static_cast<unsigned>(id);
            } else {
                (letter == 'I' ? e.fontId : e.macroId) = static_cast<uint16_t>(id);
            }
        } else if (letter == 'L') {
            e.landscape = true;
        } else if (letter == 'D') {
            e.details = true;
        } else if (letter == 'O') {
            e.overlay = true;
        } else if (letter == 'C') {
            e.cursorRestore = true;
        } else if (letter == 'P') {
            if (e.temporary) expected = kParseUsage;
            e.permanent = true;
        } else if (letter == 'T') {
            if (e.permanent) expected = kParseUsage;
            e.temporary = true;
        } else if (letter >= '1' && letter <= '3') {
            e.printer = letter - '0';
        } else {
            expected = kParseUnknownOption;
            unknown = letter;
        }
    }
    if (expected == kParseOk && ((e.fontMode && (e.macroMode || e.overlay || e.landscape)) ||
                                 (!e.fontMode && !e.macroMode))) {
        expected = kParseUsage;
    }
    FUZZ_CHECK(result == expected);
    if (result == kParseUnknownOption) FUZZ_CHECK(arguments.unknownOption == unknown);
    if (result == kParseFontIdOutOfRange || result == kParseMacroIdOutOfRange) {
        FUZZ_CHECK((arguments.refusedTyped != nullptr) == refusedWide);
        if (!refusedWide) FUZZ_CHECK(arguments.refusedId == refusedId && refusedId > 32767);
    }
    if (result != kParseOk) return;

    // What an accepted command line sends is always within range.
    FUZZ_CHECK(s.printer >= 1 && s.printer <= 3 && s.printer == e.printer);
    FUZZ_CHECK(s.fontId <= 32767 && s.macroId <= 32767);
    FUZZ_CHECK(s.fontMode != s.macroMode && s.fontMode == e.fontMode);
    FUZZ_CHECK(s.fontId == e.fontId && s.macroId == e.macroId);
    FUZZ_CHECK(!s.fontMode || (!s.overlay && !s.landscape));
    FUZZ_CHECK(!(s.overlay && s.cursorRestore));
    FUZZ_CHECK(s.cursorRestore == (e.cursorRestore && !e.overlay));
    FUZZ_CHECK(s.permanent != s.temporary && s.temporary == e.temporary);
    FUZZ_CHECK(s.fontControl == (s.permanent ? kFontPermanent : kFontTemporary));
    FUZZ_CHECK(s.macroControl == (s.permanent ? kMacroPermanent : kMacroTemporary));
    FUZZ_CHECK(arguments.file == argv[1]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    const bool download = (data[0] & 1) != 0;
    // Each argument in its own heap block, so that reading past its end is caught.
    std::vector<std::vector<char>> storage;
    const std::string program = download ? "download" : "bitloom";
    storage.emplace_back(program.c_str(), program.c_str() + program.size() + 1);
    std::vector<char> current;
    for (size_t i = 1; i < size && storage.size() < 64; ++i) {
        if (data[i] == '\0') {
            current.push_back('\0');
            storage.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    if (!current.empty() && storage.size() < 64) {
        current.push_back('\0');
        storage.push_back(std::move(current));
    }
    std::vector<const char *> argv;
    for (const std::vector<char> &argument : storage) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(storage.size());
    if (download) {
        CheckDownload(argc, argv.data());
    } else {
        CheckConverter(argc, argv.data());
    }
    return 0;
}
