#include "fontmaker/command_line.h"

#include <cstring>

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

bool TakesValue(int option) { return option <= kOptionSymbolSet; }

int Refuse(std::FILE *messages, const char *what, const char *detail) {
    (void)std::fprintf(messages, "fonttosfp: %s%s\n", what, detail);
    (void)std::fprintf(messages, "fonttosfp: %s", kUsage);
    return -1;
}

// The option a word names, by its whole name or a unique beginning; -1
// when none, -2 when ambiguous.
int FindOption(const char *word, size_t length) {
    int found = -1;
    for (int i = 0; i < kOptionCount; ++i) {
        if (length == 0 || std::strncmp(kOptions[i], word, length) != 0) continue;
        if (std::strlen(kOptions[i]) == length) return i;
        found = found == -1 ? i : -2;
    }
    return found;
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
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (optionsEnded || arg[0] != '-' || arg[1] == '\0') {
            if (command->fontFile != nullptr) return Refuse(messages, "too many arguments: ", arg);
            command->fontFile = arg;
            continue;
        }
        const char *word = arg + 1;
        if (*word == '-') ++word;
        if (*word == '\0') {
            optionsEnded = true;  // "--"
            continue;
        }
        const char *equals = std::strchr(word, '=');
        const size_t length = equals != nullptr ? static_cast<size_t>(equals - word) : std::strlen(word);
        const int option = FindOption(word, length);
        if (option == -2) return Refuse(messages, "ambiguous option ", arg);
        if (option == -1) return Refuse(messages, "unknown option ", arg);
        if (!TakesValue(option)) {
            if (equals != nullptr) return Refuse(messages, "no value may follow ", arg);
            if (option == kOptionQuiet) command->quiet = true;
            if (option == kOptionHelp) command->action = kFontHelp;
            if (option == kOptionVersion) command->action = kFontVersion;
            if (command->action != kFontConvert) return 0;
            continue;
        }
        const char *value = equals != nullptr ? equals + 1 : nullptr;
        if (value == nullptr) {
            if (i + 1 >= argc) return Refuse(messages, "a value must follow ", arg);
            value = argv[++i];
        }
        if (ParseValue(option, value, command, messages) != 0) return -1;
    }
    if (command->fontFile == nullptr) return Refuse(messages, "name the font file to convert", "");
    return 0;
}

void PrintFontHelp(std::FILE *out) {
    (void)std::fputs(kUsage, out);
    (void)std::fputs(kHelp, out);
}

void PrintFontVersion(std::FILE *out) { (void)std::fprintf(out, "fonttosfp: version %s\n", FONTTOSFP_VERSION); }
