#ifndef FONTMAKER_SYMBOL_SETS_H
#define FONTMAKER_SYMBOL_SETS_H

#include <cstdint>

// The HP symbol sets a soft font can be made for: which character each
// code 0..255 stands for, and the numbers the font header carries.
enum SymbolSet {
    kRoman8,     // 8U
    kPc8,        // 10U, the IBM PC's code page 437
    kLatin1,     // 0N, ISO 8859-1
    kWinLatin1,  // 19U, Windows code page 1252
    kSymbolSetCount,
};

struct SymbolSetInfo {
    const char *name;      // as the command line names it
    const char *charset;   // iconv's name for the same characters
    uint16_t headerValue;  // number * 32 + letter - 64: 8U is 277
    uint8_t fontType;      // 1: codes 32..127 and 160..255 print; 2: every code
};

const SymbolSetInfo &SymbolSetInfoOf(SymbolSet set);

// The symbol set the command line names, or -1.
int SymbolSetByName(const char *name);

// Fills unicode[code] with the character each code stands for, 0 where it
// stands for none or for a control character (nothing to draw). 0, or -1
// when the C library cannot convert from the set (errno set).
int BuildCodeTable(SymbolSet set, uint32_t unicode[256]);

#endif
