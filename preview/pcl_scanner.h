#ifndef PREVIEW_PCL_SCANNER_H
#define PREVIEW_PCL_SCANNER_H

#include <cstdint>

// Steps through a PCL byte stream by the command syntax alone:
//   ESC X                two-character command, X in '0'..'~'
//   ESC p [g] value T    parameterized command: p in '!'..'/', an optional
//                        group character g in '`'..'~', a value (sign,
//                        digits, decimal part) and a terminator T in
//                        '@'..'^'. A lower-case terminator ('`'..'~')
//                        instead ends one command and starts the next of
//                        the same p and g: ESC*b2m10W is ESC*b2M ESC*b10W.
// A command ending in W (or w), ESC&p#X and ESC*b#V carry # bytes of data right
// after the terminator; those bytes are handed over, never read as commands.
// Everything outside escape sequences is a byte of text or a control code.

enum PclItemKind {
    kPclCommand,     // a parameterized command
    kPclEscape,      // a two-character command; byte holds X
    kPclByte,        // text or a control code; byte holds it
    kPclEnd,         // the end of the input
    kPclMalformed,   // an escape sequence broken off by a byte that fits nowhere; stepped over
    kPclTruncated,   // the input ends inside a command or its data; nothing follows
};

constexpr int64_t kPclValueScale = 10000;  // values keep four decimals

struct PclItem {
    PclItemKind kind;
    long offset;                 // of the command's ESC, or of the byte
    unsigned char byte;
    unsigned char parameterized;  // '*', '&', '(' ...
    unsigned char group;          // 'b', 'p' ... or 0 when the command has none
    unsigned char terminator;     // upper case
    bool hasValue;                // digits were given
    bool hasSign;                 // '+' or '-' was given (a relative move)
    int64_t value;                // times kPclValueScale, saturated
    const unsigned char *data;    // the data bytes of a command that carries data
    long dataLength;              // for kPclTruncated on data: the count announced
};

struct PclScanner {
    const unsigned char *bytes;
    long size;
    long pos;
    bool combining;  // inside a combined command, after a lower-case terminator
    unsigned char parameterized;
    unsigned char group;
    long escOffset;
};

void StartScanner(PclScanner *scanner, const unsigned char *bytes, long size);
void NextItem(PclScanner *scanner, PclItem *item);

// The value's whole part, truncated toward zero.
int64_t WholeValue(const PclItem &item);

// Skips bytes up to (not including) the next ESC; returns how many.
long SkipToEscape(PclScanner *scanner);
// Skips one line when it starts with "@PJL"; true if it did.
bool SkipPjlLine(PclScanner *scanner);

#endif
