#ifndef TESTS_SUPPORT_CONVERTER_RUN_H
#define TESTS_SUPPORT_CONVERTER_RUN_H

#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/run_program.h"

// Runs the test copy of bitloom in dir.
inline ProgramResult RunBitloom(const TempDir &dir, const std::vector<std::string> &args,
                                long fileSizeLimit = -1) {
    return RunProgram(BITLOOM_PROGRAM, args, RunOptions{dir.path(), fileSizeLimit});
}

// The same with the environment, input and limits of options.
inline ProgramResult RunBitloom(const TempDir &dir, const std::vector<std::string> &args, RunOptions options) {
    options.workDir = dir.path();
    return RunProgram(BITLOOM_PROGRAM, args, options);
}

// The lines every successful conversion prints, for exact comparison;
// afterWidth is what /C adds after the width line.
std::string ConvertedText(const std::string &pcx, const std::string &output, int heightDots,
                          int widthDots, const std::string &afterWriting = "", const std::string &afterWidth = "");

#endif
