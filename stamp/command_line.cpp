#include "stamp/command_line.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "stamp/job_stamper.h"

namespace {

const char kUsage[] = "usage: pclstamp -macro ID [-define MACROFILE] [JOBFILE]\n";

const char kHelp[] =
    "\n"
    "Copies a PCL print job (JOBFILE, or standard input) to standard output and\n"
    "enables macro ID as the automatic overlay wherever the job would have it\n"
    "disabled: where the job begins, after each reset and after each change of\n"
    "page size, page length or orientation. The job's bytes are not changed.\n"
    "\n"
    "  -macro ID            the macro to put on every page, 0 to 32767\n"
    "  -define MACROFILE    send MACROFILE as that macro with the job, after its\n"
    "                       start and each reset (a temporary macro)\n"
    "  -version             the version, on standard error\n"
    "  -help                this text\n";

enum Option {
    kOptionMacro,
    kOptionDefine,
    kOptionVersion,
    kOptionHelp,
    kOptionCount,
};

const char *const kOptions[kOptionCount] = {"macro", "define", "version", "help"};

bool TakesValue(int option) { return option <= kOptionDefine; }

int Refuse(std::FILE *messages, const char *what, const char *detail) {
    (void)std::fprintf(messages, "pclstamp: %s%s\n", what, detail);
    (void)std::fprintf(messages, "pclstamp: %s", kUsage);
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

int ParseValue(int option, const char *text, StampCommand *command, std::FILE *messages) {
    if (option == kOptionDefine) {
        if (*text == '\0') return Refuse(messages, "-define needs a macro file", "");
        command->macroFile = text;
        return 0;
    }
    char *end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || value < 0 || value > kMaxMacroId)
        return Refuse(messages, "-macro must be a whole number from 0 to 32767, not ", text);
    command->macroId = static_cast<int>(value);
    return 0;
}

}  // namespace

int ParseStampCommand(int argc, char **argv, StampCommand *command, std::FILE *messages) {
    *command = StampCommand{};
    bool optionsEnded = false;
    bool named = false;  // a JOBFILE or "-" was given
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
            command->action = option == kOptionHelp ? kStampHelp : kStampVersion;
            return 0;
        }
        const char *value = equals != nullptr ? equals + 1 : nullptr;
        if (value == nullptr) {
            if (i + 1 >= argc) return Refuse(messages, "a value must follow ", arg);
            value = argv[++i];
        }
        if (ParseValue(option, value, command, messages) != 0) return -1;
    }
    if (command->macroId < 0) return Refuse(messages, "-macro ID must be given", "");
    return 0;
}

void PrintStampHelp(std::FILE *out) {
    (void)std::fputs(kUsage, out);
    (void)std::fputs(kHelp, out);
}

void PrintStampVersion(std::FILE *out) { (void)std::fprintf(out, "pclstamp: version %s\n", PCLSTAMP_VERSION); }
