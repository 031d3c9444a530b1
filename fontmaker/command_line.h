#ifndef FONTMAKER_COMMAND_LINE_H
#define FONTMAKER_COMMAND_LINE_H

#include <cstdio>

#include "fontmaker/header_fields.h"

// fonttosfp [-size POINTS] [-resolution 300|600] [-symbolset SET] [-quiet]
// FONTFILE, and -version and -help, in netpbm's manner: an option is one
// dash (or two) and its name or any unique beginning of it; a value is the
// next argument or follows "=".
enum FontAction {
    kFontConvert,
    kFontHelp,     // print the help text on standard output
    kFontVersion,  // print the version on standard error
};

struct FontCommand {
    FontAction action = kFontConvert;
    FontRequest request;
    bool quiet = false;
    const char *fontFile = nullptr;
};

// 0, or -1 after saying what is wrong on messages (with the usage line).
// -help and -version end the parsing where they stand.
int ParseFontCommand(int argc, char **argv, FontCommand *command, std::FILE *messages);

// A size in points as typed: digits, perhaps a point and more digits. 0,
// or -1 when it is not one or lies outside the sizes a soft font can have.
int ParsePoints(const char *text, double *points);

void PrintFontHelp(std::FILE *out);
void PrintFontVersion(std::FILE *out);

#endif
