#include "common/decimal_field.h"

#include "common/wrap16.h"

int16_t ReadDecimalField(ByteSpan *in, int terminator, int maxChars) {
    int16_t value = 0;
    int taken = 0;
    for (;;) {
        int c = ReadByte(in);
        if (c == kEndOfData) return -1;
        if (c == terminator) return value;
        if (taken >= maxChars) return -1;
        value = Wrap16(value * 10L + (SignedByte(static_cast<unsigned char>(c)) - '0'));
        ++taken;
    }
}
