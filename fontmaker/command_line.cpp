#include "fontmaker/command_line.h"

#include <cstring>

#include "common/option_words.h"
#include "fontmaker/font_conversion.h"

namespace {

const char kUsage[] =
    "usage: fonttosfp [-size POINTS] [-resolution 300|600] [-symbolset roman8|pc8|latin1|win-latin1] [-quiet] "
    "FONTFILE\n";

const char kHelp[] =
    "\n"
    "Makes a PCL bitmap soft font, on standard output, of a font that FreeType\n"
    "reads (TrueType, OpenType, Type 1, BDF, PCF), for download to load into a\n"
    "printer.\n"
    "\n"
    "  -size POINTS          the font's size, 0.25 to 999.75 points (default 12)\n"
    "  -resolution 300|600   the printer's dots per inch (default 300)\n"
    "  -symbolset SET        the codes of the characters: roman8 (8U, the default),\n"
    "                        pc8 (10U), latin1 (0N) or win-latin1 (19U)\n"
    "  -quiet                no notice of the characters the font lacks\n"
    "  -version              the version, on standard error\n"
    "  -help                 this text\n";

enum Option {
    kOptionSize,
    kOptionResolution,
    kOptionSymbolSet,
    kOptionQuiet,
    kOptionVersion,
    kOptionHelp,
    kOptionCount,
};

const char *const kOptions[kOptionCount] = {"size", "resolution", "symbolset", "quiet", "version", "help"};

const OptionWords kWords = {"fonttosfp", kUsage, kOptions, kOptionCount, kOptionQuiet};

int Refuse(std::FILE *messages, const char *what, const char *detail) {
    return RefuseWord(kWords, messages, what, detail);
}

int ParseValue(int option, const char *text, FontCommand *command, std::FILE *messages) {
    switch (option) {
    case kOptionSize:
        if (ParsePoints(text, &command->request.points) != 0)
            return Refuse(messages, "-size must be a number of points from 0.25 to 999.75, not ", text);
        return 0;
    case kOptionResolution:
        if (std::strcmp(text, "300") == 0 || std::strcmp(text, "600") == 0) {
            command->request.resolution = text[0] == '3' ? 300 : 600;
            return 0;
        }
        return Refuse(messages, "-resolution must be 300 or 600, not ", text);
    default: {
        const int set = SymbolSetByName(text);
        if (set < 0) return Refuse(messages, "-symbolset must be roman8, pc8, latin1 or win-latin1, not ", text);
        command->request.symbolSet = static_cast<SymbolSet>(set);
        return 0;
    }
    }
}

}  // namespace

int ParsePoints(const char *text, double *points) {
    double value = 0;
    double scale = 1;
    bool digits = false;
    bool fraction = false;
    for (const char *p = text; *p != '\0'; ++p) {
        if (*p == '.' && !fraction) {
            fraction = true;
            continue;
        }
        if (*p < '0' || *p > '9') return -1;
        digits = true;
        if (fraction) {
            scale /= 10;
            value += (*p - '0') * scale;
        } else {
            value = value * 10 + (*p - '0');
        }
        if (value > kMaxPoints) return -1;
    }
    if (!digits || value < kMinPoints) return -1;
    *points = value;
    return 0;
}

int ParseFontCommand(int argc, char **argv, FontCommand *command, std::FILE *messages) {
    *command = FontCommand{};
    WordReader reader{argc, argv};
    Word word;
    for (NextWord(&reader, kWords, &word, messages); word.kind != kWordEnd; NextWord(&reader, kWords, &word, messages)) {
        switch (word.kind) {
        case kWordRefused: return -1;
        case kWordOperand:
            if (command->fontFile != nullptr) return Refuse(messages, "too many arguments: ", word.text);
            command->fontFile = word.text;
            continue;
        default: break;
        }
        switch (word.option) {
        case kOptionQuiet: command->quiet = true; continue;
        case kOptionHelp: command->action = kFontHelp; return 0;
        case kOptionVersion: command->action = kFontVersion; return 0;
        default:
            if (ParseValue(word.option, word.value, command, messages) != 0) return -1;
        }
    }
    if (command->fontFile == nullptr) return Refuse(messages, "name the font file to convert", "");
    return 0;
}

void PrintFontHelp(std::FILE *out) {
    (void)std::fputs(kUsage, out);
    (void)std::fputs(kHelp, out);
}

void PrintFontVersion(std::FILE *out) { (void)std::fprintf(out, "fonttosfp: version %s\n", FONTTOSFP_VERSION); }
