#ifndef COMMON_DECIMAL_FIELD_H
#define COMMON_DECIMAL_FIELD_H

#include <cstdint>

#include "common/byte_span.h"

// Reads the decimal field of a PCL command up to its terminator ('R' of a
// resolution, 'W' of a row count). Characters are not checked: each one is
// taken as a digit (value * 10 + c - '0', c a signed byte) in 16-bit
// arithmetic, so garbage yields a number rather than an error. Returns -1 at
// the end of the data, or when a character other than the terminator comes
// after maxChars characters have been taken.
int16_t ReadDecimalField(ByteSpan *in, int terminator, int maxChars);

#endif
