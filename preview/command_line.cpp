#include "preview/command_line.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

const char kUsage[] = "usage: pcltopbm [-resolution N] [-page SIZE] [-orientation ORIENTATION] [-quiet] [FILE]\n";

const char kHelp[] =
    "\n"
    "Renders the raster graphics and the text in downloaded bitmap soft fonts of a\n"
    "PCL stream (FILE, or standard input) as PBM pictures on standard output, one a\n"
    "page, as a printer would print them.\n"
    "\n"
    "  -resolution N              dots per inch, 1 to 7200 (default 300)\n"
    "  -page SIZE                 whole sheets of letter, legal, a4, executive, com10,\n"
    "                             monarch, dl or c5 (default: the dots' bounding box)\n"
    "  -orientation ORIENTATION   portrait, landscape, reverse-portrait or\n"
    "                             reverse-landscape when the stream begins\n"
    "  -quiet                     no notices of what is not drawn; errors still are\n"
    "  -version                   the version, on standard error\n"
    "  -help                      this text\n";

enum Option {
    kOptionResolution,
    kOptionPage,
    kOptionOrientation,
    kOptionQuiet,
    kOptionVersion,
    kOptionHelp,
    kOptionCount,
};

const char *const kOptions[kOptionCount] = {"resolution", "page", "orientation", "quiet", "version", "help"};

bool TakesValue(int option) { return option <= kOptionOrientation; }

int Refuse(std::FILE *messages, const char *what, const char *detail) {
    (void)std::fprintf(messages, "pcltopbm: %s%s\n", what, detail);
    (void)std::fprintf(messages, "pcltopbm: %s", kUsage);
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

int ParseResolution(const char *text, PreviewCommand *command, std::FILE *messages) {
    char *end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || value < 1 || value > kMaxResolution)
        return Refuse(messages, "-resolution must be a whole number of dots per inch from 1 to 7200, not ", text);
    command->settings.resolution = static_cast<int>(value);
    return 0;
}

int ParseValue(int option, const char *text, PreviewCommand *command, std::FILE *messages) {
    switch (option) {
    case kOptionResolution: return ParseResolution(text, command, messages);
    case kOptionPage: {
        const PageGeometry *page = PageByName(text);
        if (page == nullptr)
            return Refuse(messages, "-page must be letter, legal, a4, executive, com10, monarch, dl or c5, not ", text);
        command->settings.page = page;
        return 0;
    }
    default: {
        const int orientation = OrientationByName(text);
        if (orientation < 0)
            return Refuse(messages,
                          "-orientation must be portrait, landscape, reverse-portrait or reverse-landscape, not ",
                          text);
        command->settings.orientation = static_cast<Orientation>(orientation);
        return 0;
    }
    }
}

}  // namespace

int ParsePreviewCommand(int argc, char **argv, PreviewCommand *command, std::FILE *messages) {
    *command = PreviewCommand{};
    bool optionsEnded = false;
    bool named = false;  // a FILE or "-" was given
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (optionsEnded || arg[0] != '-' || arg[1] == '\0') {
            if (named) return Refuse(messages, "too many arguments: ", arg);
            named = true;
            command->input = std::strcmp(arg, "-") == 0 ? nullptr : arg;
            if (command->input == nullptr) optionsEnded = true;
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
            if (option == kOptionQuiet) command->settings.quiet = true;
            if (option == kOptionHelp) command->action = kPreviewHelp;
            if (option == kOptionVersion) command->action = kPreviewVersion;
            if (command->action != kPreviewRender) return 0;
            continue;
        }
        const char *value = equals != nullptr ? equals + 1 : nullptr;
        if (value == nullptr) {
            if (i + 1 >= argc) return Refuse(messages, "a value must follow ", arg);
            value = argv[++i];
        }
        if (ParseValue(option, value, command, messages) != 0) return -1;
    }
    return 0;
}

void PrintPreviewHelp(std::FILE *out) {
    (void)std::fputs(kUsage, out);
    (void)std::fputs(kHelp, out);
}

void PrintPreviewVersion(std::FILE *out) { (void)std::fprintf(out, "pcltopbm: version %s\n", PCLTOPBM_VERSION); }
