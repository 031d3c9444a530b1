#ifndef TESTS_SUPPORT_PBM_BUILDER_H
#define TESTS_SUPPORT_PBM_BUILDER_H

#include <string>

#include "tests/support/bit_matrix.h"

// The picture as raw PBM: "P4", the size, one blank and the rows of bits
// (1 = black), each padded to a byte with set bits, which must not print.
// header, when given, replaces "P4\n<width> <height>\n".
std::string RawPbm(const BitMatrix &picture, const std::string &header = "");

// The picture as plain PBM: "P1", the size and a digit per dot, the rows in
// lines of varied layout (with and without blanks between the digits).
std::string PlainPbm(const BitMatrix &picture, const std::string &header = "");

// The picture as netpbm's dithering writes it: a PAM ("P7") with WIDTH,
// HEIGHT, DEPTH 1, MAXVAL 1 and TUPLTYPE BLACKANDWHITE, then a byte per dot,
// 0 for black and 1 for white. header, when given, replaces the header.
std::string BlackAndWhitePam(const BitMatrix &picture, const std::string &header = "");

// A PAM header made of lines: "P7\n", the lines, "ENDHDR\n".
std::string PamHeader(const std::string &lines);

#endif
