#ifndef COMMON_OPTION_VALUE_H
#define COMMON_OPTION_VALUE_H

#include <cstdint>

// The decimal value that follows an option letter ("/X2", "/M31"), read as a
// C decimal conversion does: leading blanks or tabs skipped, an optional
// sign, digits up to the first non-digit, 0 when there are none.
enum OptionValueKind {
    kValueAbsent,      // the option is only "/" and its letter
    kValuePresent,     // value holds the number in 16 bits
    kValueOutOfRange,  // the number does not fit in 16 bits (< -32768 or > 65535)
};

struct OptionValue {
    OptionValueKind kind;
    int16_t value;       // the number wrapped to 16 bits (-1 when absent)
    const char *typed;   // the sign and digits as typed
    int typedLength;
};

// text is the part of the argument after the option letter.
OptionValue ReadOptionValue(const char *text);

#endif
