#ifndef COMMON_PROGRAM_REQUEST_H
#define COMMON_PROGRAM_REQUEST_H

// "--help" or "--version" as the only argument asks about the program
// instead of running it. Anywhere else these words are ordinary arguments
// (a file may be named "./--help").
enum ProgramRequest {
    kRequestRun,
    kRequestHelp,
    kRequestVersion,
};

ProgramRequest ReadProgramRequest(int argc, const char *const *argv);

#endif
