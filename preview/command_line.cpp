#include "preview/command_line.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/option_words.h"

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

const OptionWords kWords = {"pcltopbm", kUsage, kOptions, kOptionCount, kOptionQuiet};

int Refuse(std::FILE *messages, const char *what, const char *detail) {
    return RefuseWord(kWords, messages, what, detail);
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
    WordReader reader{argc, argv};
    Word word;
    int got = 0;
    while ((got = NextInputOption(&reader, kWords, &word, &command->input, messages)) > 0) {
        switch (word.option) {
        case kOptionQuiet: command->settings.quiet = true; continue;
        case kOptionHelp: command->action = kPreviewHelp; return 0;
        case kOptionVersion: command->action = kPreviewVersion; return 0;
        default:
            if (ParseValue(word.option, word.value, command, messages) != 0) return -1;
        }
    }
    return got < 0 ? -1 : 0;
}

void PrintPreviewHelp(std::FILE *out) {
    (void)std::fputs(kUsage, out);
    (void)std::fputs(kHelp, out);
}

void PrintPreviewVersion(std::FILE *out) { (void)std::fprintf(out, "pcltopbm: version %s\n", PCLTOPBM_VERSION); }
