#ifndef TESTS_SUPPORT_PCLTOPBM_RUN_H
#define TESTS_SUPPORT_PCLTOPBM_RUN_H

#include <string>
#include <vector>

#include "tests/support/bit_matrix.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"

// Runs pcltopbm in dir with args; stdinBytes, when given, is its standard
// input. out is the PBM stream, err the messages.
ProgramResult RunPcltopbm(const TempDir &dir, const std::vector<std::string> &args,
                           const std::string *stdinBytes = nullptr);

// The images of a raw PBM stream; an empty list when it is not one.
std::vector<BitMatrix> ReadPbmStream(const std::string &bytes);

#endif
