#ifndef TESTS_SUPPORT_BDF_BUILDER_H
#define TESTS_SUPPORT_BDF_BUILDER_H

#include <string>
#include <vector>

#include "tests/support/bit_matrix.h"

// BDF bitmap fonts written by the tests, whose every dot is known: FreeType
// reads them as it reads any font.

struct BdfGlyph {
    unsigned unicode = 0;
    BitMatrix dots;      // as drawn, blank rows and columns included
    int xOffset = 0;     // dots from the origin to the left column
    int yOffset = 0;     // dots from the baseline up to the bottom row (negative below)
    int advance = 0;     // dots the cursor moves after it
};

struct BdfFont {
    std::string family = "Dots";
    std::string weight = "Medium";  // "Bold" makes a bold face
    std::string slant = "R";        // "I" makes an italic face
    char spacing = 'P';             // P proportional, M or C fixed
    int pixelSize = 50;             // 12 points at 300 dots per inch
    int resolution = 300;
    int ascent = 40;
    int descent = 10;
    std::vector<BdfGlyph> glyphs;
};

std::string BdfText(const BdfFont &font);

#endif
