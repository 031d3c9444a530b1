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

inline const std::string kBitloomBanner = "BITLOOM Version 1.62a\n";

// What a conversion of IN.PCX prints before its output's name.
inline const std::string kConvertingIn =
    kBitloomBanner + "*** Converting IN.PCX (PCX Version 5)\n*** Writing output to ";

// The usage text, after the banner.
inline const std::string kBitloomUsage =
    "\nBITLOOM - PCX To PCL File Conversion Utility\n"
    "\nUsage: BITLOOM [options] PCXFile[.PCX] [PCLFile[.PCL]]\n"
    "The following options are available:\n\n"
    "   /Ln rotate image counter-clockwise n times (n = 1, 2, or 3).\n"
    "   /N  create negative of the original.\n"
    "   /Xn increase image n times (n = 2, 3, or 4).\n"
    "\nPCXFile is the file name of a PCX format file to be converted.\n"
    "PCLFile (optional) is the file name of the PCL file created.\n\n"
    "\n";

// The lines every successful conversion prints, for exact comparison;
// afterWidth is what /C adds after the width line.
std::string ConvertedText(const std::string &pcx, const std::string &output, int heightDots,
                          int widthDots, const std::string &afterWriting = "", const std::string &afterWidth = "");

#endif
