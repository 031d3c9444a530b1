// ReadDecimalField on arbitrary bytes. The first input byte chooses the
// terminator ('R', 'W' or the byte itself), the second maxChars (0 to 7) and
// where in the rest the reading starts. The result and the bytes taken
// must match the field's rules exactly.
#include <cstdint>

#include "common/decimal_field.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) return 0;
    const int terminator = data[0] < 100 ? 'R' : data[0] < 200 ? 'W' : data[0];
    const int maxChars = data[1] & 7;
    const unsigned char *bytes = data + 2;
    const long length = static_cast<long>(size - 2);
    const long start = length > 0 ? (data[1] >> 3) % (length + 1) : 0;

    ByteSpan in{bytes, length, start};
    const int16_t value = ReadDecimalField(&in, terminator, maxChars);
    const long taken = in.pos - start;

    // At most maxChars characters, then the terminator: never more bytes.
    FUZZ_CHECK(taken >= 0 && taken <= maxChars + 1);

    // The field as the rules read it, in plain int arithmetic kept to 16 bits.
    int expected = 0;
    long i = start;
    for (;; ++i) {
        if (i >= length) {
            FUZZ_CHECK(value == -1 && in.pos == length);
            return 0;
        }
        if (bytes[i] == terminator) break;
        if (i - start >= maxChars) {
            // One character too many: refused once it has been read.
            FUZZ_CHECK(value == -1 && in.pos == i + 1);
            return 0;
        }
        int digit = static_cast<int8_t>(bytes[i]) - '0';
        expected = expected * 10 + digit;
        expected = static_cast<int16_t>(static_cast<uint16_t>(expected & 0xFFFF));
    }
    FUZZ_CHECK(in.pos == i + 1);
    FUZZ_CHECK(value == expected);
    return 0;
}
