#ifndef COMMON_WRAP16_H
#define COMMON_WRAP16_H

#include <cstdint>

// Both programs count in signed 16-bit words, as their DOS ancestors did, and
// some of what they print and write depends on the wrap-around (report
// figures, numeric fields read back from raster files). Every such sum or
// product goes through this one helper so the wrap is explicit.
inline int16_t Wrap16(long value) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned long>(value) & 0xFFFFu));
}

// A byte taken as a signed 8-bit value.
inline int SignedByte(unsigned char byte) {
    return static_cast<int8_t>(byte);
}

#endif
