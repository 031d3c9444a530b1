#include "preview/command_line.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

const char kUsage[] = "pcltopbm: usage: pcltopbm [-resolution N] [-page letter|legal|a4|executive] [FILE]\n";


const char *const kOptions[] = {"resolution", "page"};

int Refuse(std::FILE *messages, const char *what, const char *detail) {
    (void)std::fprintf(messages, "pcltopbm: %s%s\n", what, detail);
    (void)std::fputs(kUsage, messages);
    return -1;
}

// The option a word names, by its whole name or a unique beginning; -1
// when none, -2 when ambiguous.
int FindOption(const char *word, size_t length) {
    int found = -1;
    for (int i = 0; i < 2; ++i) {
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

int ParsePage(const char *text, PreviewCommand *command, std::FILE *messages) {
    const PageGeometry *page = PageByName(text);
    if (page == nullptr) return Refuse(messages, "-page must be letter, legal, a4 or executive, not ", text);
    command->settings.page = page;
    return 0;
}

}  // namespace

int ParsePreviewCommand(int argc, char **argv, PreviewCommand *command, std::FILE *messages) {
    *command = PreviewCommand{};
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (optionsEnded || arg[0] != '-' || arg[1] == '\0') {
            if (command->input != nullptr) return Refuse(messages, "too many arguments: ", arg);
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
        const char *value = equals != nullptr ? equals + 1 : nullptr;
        if (value == nullptr) {
            if (i + 1 >= argc) return Refuse(messages, "a value must follow ", arg);
            value = argv[++i];
        }
        const int status = option == 0 ? ParseResolution(value, command, messages) : ParsePage(value, command, messages);
        if (status != 0) return status;
    }
    return 0;
}
