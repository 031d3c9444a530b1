#ifndef STAMP_COMMAND_LINE_H
#define STAMP_COMMAND_LINE_H

#include <cstdio>

// pclstamp -macro ID [-define MACROFILE] [JOBFILE], and -version and -help,
// in netpbm's manner: an option is one dash (or two) and its name or any
// unique beginning of it; a value is the next argument or follows "=". No
// JOBFILE, or "-", is standard input.
enum StampAction {
    kStampRun,
    kStampHelp,     // print the help text on standard output
    kStampVersion,  // print the version on standard error
};

struct StampCommand {
    StampAction action = kStampRun;
    int macroId = -1;
    const char *macroFile = nullptr;  // -define, or nullptr
    const char *input = nullptr;      // nullptr for standard input
};

// 0, or -1 after saying what is wrong on messages (with the usage line).
// -help and -version end the parsing where they stand.
int ParseStampCommand(int argc, char **argv, StampCommand *command, std::FILE *messages);

void PrintStampHelp(std::FILE *out);
void PrintStampVersion(std::FILE *out);

#endif
