#ifndef TESTS_SUPPORT_SOFT_FONT_BUILDER_H
#define TESTS_SUPPORT_SOFT_FONT_BUILDER_H

#include <string>
#include <vector>

// Bitmap soft fonts made from tables of character bitmaps, in HP's layout:
// a font header (format 0, or 20 with its resolution) sent by ESC)s#W,
// then each character as ESC*c#E and ESC(s#W with a format 4 descriptor,
// its data in continuation blocks past blockData bytes.

struct SoftGlyph {
    unsigned code;
    int leftOffset;   // dots from the reference point, + right
    int topOffset;    // dots above the reference point
    int deltaX;       // quarter dots
    std::vector<std::string> rows;  // '#' a dot, anything else blank
    int bitmapClass = 1;            // 2: run lengths
};

struct SoftFontLayout {
    int format = 0;             // 0 or 20 (or any other, for headers that are not drawn)
    int resolution = 300;       // format 20 only
    bool proportional = true;
    int fontType = 1;
    int pitch = 20;             // quarter dots: the default HMI
    std::vector<SoftGlyph> glyphs;
    long blockData = 32767 - 16;  // data bytes in the first block; continuations carry up to 32765
};

// The header's bytes (what follows ESC)s#W).
std::string SoftFontHeaderData(const SoftFontLayout &layout);
// The character's blocks, each with its ESC(s#W, after ESC*c#E.
std::string SoftFontCharacter(const SoftFontLayout &layout, const SoftGlyph &glyph);
// The whole font as a soft font file holds it: no font ID, which the job
// gives with ESC*c#D before it.
std::string SoftFontFile(const SoftFontLayout &layout);
// ESC*c#D, the file, and ESC(#X to make it the primary font.
std::string DownloadAndSelect(int id, const SoftFontLayout &layout);

// A character's bitmap as run lengths: each row a repeat count, then
// alternate white and black runs, white first.
std::string RunLengthRows(const std::vector<std::string> &rows, int width);

#endif
