#include "download/command_line.h"

#include <cctype>

#include "common/option_value.h"

namespace {

// An ID option's value: taken as unsigned 16-bit it must be 0 to 32767, so
// a negative number or an absent one (-1, 65535) is refused, and so is a
// number too wide for 16 bits, which would otherwise wrap into a small ID.
DownloadParseResult ReadId(const char *text, DownloadParseResult refusal, uint16_t *id,
                           DownloadArguments *arguments) {
    OptionValue v = ReadOptionValue(text);
    if (v.kind == kValueOutOfRange) {
        arguments->refusedTyped = v.typed;
        arguments->refusedTypedLength = v.typedLength;
        return refusal;
    }
    auto value = static_cast<uint16_t>(v.value);
    if (value > 32767) {
        arguments->refusedId = value;
        return refusal;
    }
    *id = value;
    return kParseOk;
}

DownloadParseResult ApplyOption(const char *argument, DownloadSettings *s, DownloadArguments *arguments) {
    if (argument[1] == '\0') return kParseUsage;  // "/" alone
    int letter = std::toupper(static_cast<unsigned char>(argument[1]));
    switch (letter) {
    case 'I':
        s->fontMode = true;
        return ReadId(argument + 2, kParseFontIdOutOfRange, &s->fontId, arguments);
    case 'M':
        s->macroMode = true;
        return ReadId(argument + 2, kParseMacroIdOutOfRange, &s->macroId, arguments);
    case 'L': s->landscape = true; return kParseOk;
    case 'D': s->details = true; return kParseOk;
    case 'O': s->overlay = true; return kParseOk;
    case 'C': s->cursorRestore = true; return kParseOk;
    case 'P':
        if (s->temporary) return kParseUsage;
        s->permanent = true;
        return kParseOk;
    case 'T':
        if (s->permanent) return kParseUsage;
        s->temporary = true;
        return kParseOk;
    case '1':
    case '2':
    case '3': s->printer = letter - '0'; return kParseOk;
    default:
        arguments->unknownOption = letter;
        return kParseUnknownOption;
    }
}

}  // namespace

DownloadParseResult ParseDownloadArguments(int argc, const char *const *argv, DownloadSettings *settings,
                                           DownloadArguments *arguments) {
    if (argc < 2) return kParseUsage;
    arguments->file = argv[1];
    // Everything from the first argument that is not an option on is ignored.
    for (int i = 2; i < argc && argv[i][0] == '/'; ++i) {
        DownloadParseResult result = ApplyOption(argv[i], settings, arguments);
        if (result != kParseOk) return result;
    }

    // A font takes no macro framing; and without an ID nothing can be framed.
    if (settings->fontMode && (settings->macroMode || settings->overlay || settings->landscape)) {
        return kParseUsage;
    }
    if (!settings->fontMode && !settings->macroMode) return kParseUsage;

    // An overlay takes no cursor save and restore.
    if (settings->overlay) settings->cursorRestore = false;
    if (!settings->permanent && !settings->temporary) settings->permanent = true;
    settings->fontControl = settings->permanent ? kFontPermanent : kFontTemporary;
    settings->macroControl = settings->permanent ? kMacroPermanent : kMacroTemporary;
    return kParseOk;
}
