#ifndef STAMP_MACRO_FILE_H
#define STAMP_MACRO_FILE_H

#include <cstdio>

// The macro that -define sends before each enable, read whole: it is sent
// many times over and is normally small.
constexpr long kMaxMacroFileBytes = 64L << 20;

struct MacroFile {
    unsigned char *bytes = nullptr;
    long size = 0;
};

// Reads path and checks that it can go into a macro: 0, or -1 after saying
// why on messages. Free it with FreeMacroFile.
int ReadMacroFile(const char *path, MacroFile *macro, std::FILE *messages);
void FreeMacroFile(MacroFile *macro);

// 0 when bytes [0, size) hold no command that a macro may not hold (a reset,
// a Universal Exit Language, macro control) and end outside any command;
// else -1 after saying what is found where, naming the file name.
int CheckMacroBytes(const unsigned char *bytes, long size, const char *name, std::FILE *messages);

#endif
