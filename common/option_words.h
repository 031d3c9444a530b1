#ifndef COMMON_OPTION_WORDS_H
#define COMMON_OPTION_WORDS_H

#include <cstdio>

// Command lines in netpbm's manner, for pcltopbm, pclstamp and fonttosfp:
// an option is one dash (or two) and its name or any unique beginning of
// it; a value is the next argument or follows "=". "--" ends the options;
// "-" alone is an operand.
struct OptionWords {
    const char *program;       // names the messages: "pcltopbm: ..."
    const char *usage;         // the usage line, said after every refusal
    const char *const *names;  // the options' names
    int count;
    int valued;                // the options [0, valued) take a value
};

struct WordReader {
    int argc = 0;
    char **argv = nullptr;
    int next = 1;
    bool optionsEnded = false;  // every further word is an operand
    bool inputNamed = false;    // NextInputOption has taken the one input
};

enum WordKind {
    kWordOption,   // option is its index in names; value its value, if it takes one
    kWordOperand,  // text
    kWordEnd,
    kWordRefused,  // said on messages, with the usage line
};

struct Word {
    WordKind kind = kWordEnd;
    int option = -1;
    const char *value = nullptr;
    const char *text = nullptr;  // the argument as given
};

void NextWord(WordReader *reader, const OptionWords &words, Word *word, std::FILE *messages);

// The next option of a filter, whose operand is its one input: a file, or
// "-" for standard input (*input nullptr), after which every word is an
// operand. 1 with *word an option, 0 when the words end, -1 after a
// refusal (of a second input, too).
int NextInputOption(WordReader *reader, const OptionWords &words, Word *word, const char **input, std::FILE *messages);

// Says "PROGRAM: what detail" and the usage line on messages; returns -1.
int RefuseWord(const OptionWords &words, std::FILE *messages, const char *what, const char *detail);

#endif
