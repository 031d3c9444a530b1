#ifndef FONTMAKER_GLYPH_SOURCE_H
#define FONTMAKER_GLYPH_SOURCE_H

#include <cstdint>
#include <string>
#include <vector>

#include "fontmaker/glyph_bitmap.h"

#include <ft2build.h>
#include FT_FREETYPE_H

// A font read through FreeType at one size and resolution, and the printer's
// bitmaps of its characters. FreeType measures in 26.6 fixed point: 64ths
// of a dot at the resolution asked.

struct FontFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::vector<unsigned char> bytes;  // FreeType reads the face from here
};

// What the font's own tables say of it, at the size opened; -1 where they
// say nothing.
struct FaceFacts {
    bool fixedPitch = false;
    bool italic = false;
    bool bold = false;
    int weightClass = -1;  // 100 (thin) .. 900 (black)
    int widthClass = -1;   // 1 (ultra-condensed) .. 9 (ultra-expanded), 5 normal
    long lineSpacing = 0;  // 26.6 dots from one baseline to the next
    long xHeight = -1;     // 26.6 dots
    long capHeight = -1;   // 26.6 dots
    long underlineTop = 0;        // 26.6 dots above the baseline (negative below)
    long underlineThickness = 0;  // 26.6 dots; 0 when the font says nothing
    int typeFamily = -1;   // the HP typeface family its PCLT table names
    int serifStyle = -1;   // and the HP serif style
    std::string family;
    std::string style;
};

// The whole dots nearest a 26.6 length.
long RoundedDots(long length26Dot6);

// A 26.6 length in quarter dots (truncated) and the rest of it in 1024ths
// of a dot (0..255).
void QuarterDotsAndRest(long length26Dot6, long *quarterDots, int *rest1024ths);

// Opens the font file at that size and resolution. 0, or -1 with message
// set ("cannot read PATH: why", or why the size cannot be had).
int OpenFontFace(const char *path, double points, int resolution, FontFace *font, std::string *message);
void CloseFontFace(FontFace *font);

FaceFacts ReadFaceFacts(const FontFace &font);

// The printer's bitmap of a Unicode character, hinted and rendered for a
// monochrome device. 1 when drawn, 0 when the font lacks it, -1 with
// message set when FreeType fails.
int RenderCharacter(const FontFace &font, uint32_t unicode, GlyphBitmap *glyph, std::string *message);

// FreeType's own words for an error.
const char *FreeTypeErrorText(FT_Error error);

#endif
