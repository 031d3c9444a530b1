#include "common/option_words.h"

#include <cstring>

namespace {

// The option a word names, by its whole name or a unique beginning; -1
// when none, -2 when ambiguous.
int FindOption(const OptionWords &words, const char *word, size_t length) {
    int found = -1;
    for (int i = 0; i < words.count; ++i) {
        if (length == 0 || std::strncmp(words.names[i], word, length) != 0) continue;
        if (std::strlen(words.names[i]) == length) return i;
        found = found == -1 ? i : -2;
    }
    return found;
}

}  // namespace

int RefuseWord(const OptionWords &words, std::FILE *messages, const char *what, const char *detail) {
    (void)std::fprintf(messages, "%s: %s%s\n", words.program, what, detail);
    (void)std::fprintf(messages, "%s: %s", words.program, words.usage);
    return -1;
}

void NextWord(WordReader *reader, const OptionWords &words, Word *word, std::FILE *messages) {
    *word = Word{};
    while (reader->next < reader->argc) {
        const char *arg = reader->argv[reader->next++];
        word->text = arg;
        if (reader->optionsEnded || arg[0] != '-' || arg[1] == '\0') {
            word->kind = kWordOperand;
            return;
        }
        const char *name = arg + 1;
        if (*name == '-') ++name;
        if (*name == '\0') {
            reader->optionsEnded = true;  // "--"
            continue;
        }
        const char *equals = std::strchr(name, '=');
        const size_t length = equals != nullptr ? static_cast<size_t>(equals - name) : std::strlen(name);
        const int option = FindOption(words, name, length);
        if (option < 0) {
            (void)RefuseWord(words, messages, option == -2 ? "ambiguous option " : "unknown option ", arg);
            word->kind = kWordRefused;
            return;
        }
        word->kind = kWordOption;
        word->option = option;
        if (option >= words.valued) {
            if (equals == nullptr) return;
            (void)RefuseWord(words, messages, "no value may follow ", arg);
            word->kind = kWordRefused;
            return;
        }
        word->value = equals != nullptr ? equals + 1 : nullptr;
        if (word->value != nullptr) return;
        if (reader->next >= reader->argc) {
            (void)RefuseWord(words, messages, "a value must follow ", arg);
            word->kind = kWordRefused;
            return;
        }
        word->value = reader->argv[reader->next++];
        return;
    }
}

int NextInputOption(WordReader *reader, const OptionWords &words, Word *word, const char **input, std::FILE *messages) {
    for (;;) {
        NextWord(reader, words, word, messages);
        switch (word->kind) {
        case kWordEnd: return 0;
        case kWordRefused: return -1;
        case kWordOperand:
            if (reader->inputNamed) return RefuseWord(words, messages, "too many arguments: ", word->text);
            reader->inputNamed = true;
            *input = std::strcmp(word->text, "-") == 0 ? nullptr : word->text;
            if (*input == nullptr) reader->optionsEnded = true;
            continue;
        default: return 1;
        }
    }
}
