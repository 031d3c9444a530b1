#include "common/option_value.h"

#include "common/wrap16.h"

OptionValue ReadOptionValue(const char *text) {
    OptionValue result{kValueAbsent, -1, text, 0};
    if (*text == '\0') return result;

    const char *p = text;
    while (*p == ' ' || *p == '\t') ++p;
    result.typed = p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = (*p == '-');
        ++p;
    }
    // Saturate well beyond 16 bits so that any length of digits stays defined.
    long long magnitude = 0;
    while (*p >= '0' && *p <= '9') {
        if (magnitude < 1000000) magnitude = magnitude * 10 + (*p - '0');
        ++p;
    }
    result.typedLength = static_cast<int>(p - result.typed);
    long long number = negative ? -magnitude : magnitude;
    if (number < -32768 || number > 65535) {
        result.kind = kValueOutOfRange;
        result.value = 0;
        return result;
    }
    result.kind = kValuePresent;
    result.value = Wrap16(static_cast<long>(number));
    return result;
}
