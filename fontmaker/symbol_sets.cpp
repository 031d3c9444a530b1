#include "fontmaker/symbol_sets.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

const SymbolSetInfo kSets[kSymbolSetCount] = {
    {"roman8", "HP-ROMAN8", 8 * 32 + ('U' - 64), 1},
    {"pc8", "CP437", 10 * 32 + ('U' - 64), 2},
    {"latin1", "ISO-8859-1", 0 * 32 + ('N' - 64), 1},
    {"win-latin1", "CP1252", 19 * 32 + ('U' - 64), 2},
};

bool IsControl(uint32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// The one character a single byte converts to, or 0.
uint32_t ConvertByte(iconv_t cd, int code) {
    char in[1] = {static_cast<char>(code)};
    unsigned char out[8] = {};
    char *inPtr = in;
    char *outPtr = reinterpret_cast<char *>(out);
    size_t inLeft = 1;
    size_t outLeft = sizeof out;
    (void)iconv(cd, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state for each byte
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) return 0;
    if (inLeft != 0 || sizeof out - outLeft != 4) return 0;
    const uint32_t c = static_cast<uint32_t>(out[0]) | static_cast<uint32_t>(out[1]) << 8 |
                       static_cast<uint32_t>(out[2]) << 16 | static_cast<uint32_t>(out[3]) << 24;
    return IsControl(c) ? 0 : c;
}

}  // namespace

const SymbolSetInfo &SymbolSetInfoOf(SymbolSet set) { return kSets[set]; }

int SymbolSetByName(const char *name) {
    for (int i = 0; i < kSymbolSetCount; ++i)
        if (std::strcmp(kSets[i].name, name) == 0) return i;
    return -1;
}

int BuildCodeTable(SymbolSet set, uint32_t unicode[256]) {
    iconv_t cd = iconv_open("UTF-32LE", kSets[set].charset);
    if (cd == reinterpret_cast<iconv_t>(-1)) return -1;  // NOLINT(performance-no-int-to-ptr): iconv_open's failure value
    for (int code = 0; code < 256; ++code) unicode[code] = ConvertByte(cd, code);
    (void)iconv_close(cd);
    return 0;
}
