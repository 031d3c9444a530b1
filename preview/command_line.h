#ifndef PREVIEW_COMMAND_LINE_H
#define PREVIEW_COMMAND_LINE_H

#include <cstdio>

#include "preview/pcl_interpreter.h"

// pcltopbm [-resolution N] [-page SIZE] [-orientation O] [-quiet] [FILE],
// and -version and -help, in netpbm's manner: an option is one dash (or
// two) and its name or any unique beginning of it; a value is the next
// argument or follows "=". No FILE, or "-", is standard input.
enum PreviewAction {
    kPreviewRender,
    kPreviewHelp,     // print the help text on standard output
    kPreviewVersion,  // print the version on standard error
};

struct PreviewCommand {
    PreviewAction action = kPreviewRender;
    PreviewSettings settings;
    const char *input = nullptr;  // nullptr for standard input
};

constexpr int kMaxResolution = 7200;

// 0, or -1 after saying what is wrong on messages (with the usage line).
// -help and -version end the parsing where they stand.
int ParsePreviewCommand(int argc, char **argv, PreviewCommand *command, std::FILE *messages);

void PrintPreviewHelp(std::FILE *out);
void PrintPreviewVersion(std::FILE *out);

#endif
