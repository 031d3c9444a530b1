#ifndef PREVIEW_COMMAND_LINE_H
#define PREVIEW_COMMAND_LINE_H

#include "preview/pcl_interpreter.h"

// pcltopbm [-resolution N] [-page SIZE] [FILE], in netpbm's manner: an
// option is one dash (or two) and its name or any unique beginning of it;
// its value is the next argument or follows "=". No FILE, or "-", is
// standard input.
struct PreviewCommand {
    PreviewSettings settings;
    const char *input = nullptr;  // nullptr for standard input
};

constexpr int kMaxResolution = 7200;

// 0, or -1 after saying what is wrong on messages (with the usage line).
int ParsePreviewCommand(int argc, char **argv, PreviewCommand *command, std::FILE *messages);

#endif
