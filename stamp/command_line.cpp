#include "stamp/command_line.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/option_words.h"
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

const OptionWords kWords = {"pclstamp", kUsage, kOptions, kOptionCount, kOptionVersion};

int Refuse(std::FILE *messages, const char *what, const char *detail) {
    return RefuseWord(kWords, messages, what, detail);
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
    WordReader reader{argc, argv};
    Word word;
    int got = 0;
    while ((got = NextInputOption(&reader, kWords, &word, &command->input, messages)) > 0) {
        switch (word.option) {
        case kOptionHelp: command->action = kStampHelp; return 0;
        case kOptionVersion: command->action = kStampVersion; return 0;
        default:
            if (ParseValue(word.option, word.value, command, messages) != 0) return -1;
        }
    }
    if (got < 0) return -1;
    if (command->macroId < 0) return Refuse(messages, "-macro ID must be given", "");
    return 0;
}

void PrintStampHelp(std::FILE *out) {
    (void)std::fputs(kUsage, out);
    (void)std::fputs(kHelp, out);
}

void PrintStampVersion(std::FILE *out) { (void)std::fprintf(out, "pclstamp: version %s\n", PCLSTAMP_VERSION); }
