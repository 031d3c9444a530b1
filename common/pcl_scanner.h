#ifndef COMMON_PCL_SCANNER_H
#define COMMON_PCL_SCANNER_H

#include <cstdint>

#include "common/command_data.h"
#include "common/input_stream.h"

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
//
// The stream is read forward through its buffer. Data that fits in the
// buffer comes whole with its command; longer data is read through in
// pieces (OpenCommandData), and whatever of it the caller leaves is stepped
// over before the next item.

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
    bool carriesData;             // the command announces dataLength data bytes
    const unsigned char *data;    // all of them, when they fit in the buffer; else nullptr
    long dataLength;              // the count announced
    long dataOffset;              // stream offset of the first data byte
    long dataPresent;             // for kPclTruncated on data: how many there were
};

struct PclScanner {
    InputStream *input;
    bool combining;  // inside a combined command, after a lower-case terminator
    unsigned char parameterized;
    unsigned char group;
    long escOffset;
    PclItem last;    // the command whose data is being read
    long dataLeft;   // bytes of its data not yet stepped over
    bool dataShort;  // the input ended inside them
};

void StartScanner(PclScanner *scanner, InputStream *input);
void NextItem(PclScanner *scanner, PclItem *item);

// The data of the last item, a command that carries data, in pieces; valid
// until the next item.
void OpenCommandData(PclScanner *scanner, const PclItem &item, CommandData *data);

// Steps over what is left of the last command's data now rather than before
// the next item; false when the input ends inside it (the next item says so).
bool StepOverCommandData(PclScanner *scanner);

// The value's whole part, truncated toward zero.
int64_t WholeValue(const PclItem &item);

// Skips bytes up to (not including) the next ESC.
void SkipToEscape(PclScanner *scanner);
// Skips one line when it starts with "@PJL"; true if it did.
bool SkipPjlLine(PclScanner *scanner);

#endif
