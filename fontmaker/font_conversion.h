#ifndef FONTMAKER_FONT_CONVERSION_H
#define FONTMAKER_FONT_CONVERSION_H

#include <string>

#include "fontmaker/header_fields.h"

// The smallest and largest font sizes a bitmap soft font can be asked for.
constexpr double kMinPoints = 0.25;
constexpr double kMaxPoints = 999.75;

struct SoftFontResult {
    std::string bytes;    // the whole soft font: the header, then each character
    int missing = 0;      // characters of the symbol set the font lacks
    int characters = 0;   // characters written
};

// Makes the bitmap soft font of the font file for the symbol set, at the
// size and resolution asked. 0, or -1 with message set (what went wrong,
// without the program's name) and nothing in result.
int MakeSoftFont(const char *path, const FontRequest &request, SoftFontResult *result, std::string *message);

#endif
