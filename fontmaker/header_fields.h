#ifndef FONTMAKER_HEADER_FIELDS_H
#define FONTMAKER_HEADER_FIELDS_H

#include <cstdint>
#include <vector>

#include "fontmaker/glyph_source.h"
#include "fontmaker/soft_font_records.h"
#include "fontmaker/symbol_sets.h"

// A character of the soft font: its code in the symbol set, the Unicode
// character it stands for, and its bitmap.
struct CodedGlyph {
    int code = 0;
    uint32_t unicode = 0;
    GlyphBitmap glyph;
};

struct FontRequest {
    double points = 12;
    int resolution = 300;
    SymbolSet symbolSet = kRoman8;
};

// The font header of a soft font made of these characters (at least one),
// from what the font's tables say and what its bitmaps measure.
FontHeaderRecord HeaderFields(const FaceFacts &facts, const std::vector<CodedGlyph> &glyphs,
                            const FontRequest &request);

// The HP stroke weight (-7..7) of a weight class (100..900), and the HP
// width type and style word width of a width class (1..9).
int StrokeWeightOf(int weightClass, bool bold);
int WidthTypeOf(int widthClass);
int StyleWidthOf(int widthClass);

#endif
