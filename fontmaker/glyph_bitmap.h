#ifndef FONTMAKER_GLYPH_BITMAP_H
#define FONTMAKER_GLYPH_BITMAP_H

#include <cstddef>
#include <cstdint>
#include <vector>

// One character as the printer prints it: rows of dots from the top, the
// leftmost dot in the high bit of each row's first byte.
struct GlyphBitmap {
    int width = 0;   // 0 (and height 0) when it prints nothing, as a space
    int height = 0;
    int left = 0;    // dots from the reference point to the left column, right positive
    int top = 0;     // dots from the reference point to the top row, up positive
    long advance = 0;  // 26.6 dots (64ths) the cursor moves after it
    std::vector<uint8_t> rows;  // RowBytes() a row

    int RowBytes() const { return (width + 7) / 8; }
    bool At(int x, int y) const {
        return (rows[static_cast<size_t>(y) * static_cast<size_t>(RowBytes()) + static_cast<size_t>(x / 8)] &
                (0x80 >> (x % 8))) != 0;
    }
};

#endif
