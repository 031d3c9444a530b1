#include "tests/support/bdf_builder.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string HexRow(const BitMatrix &m, int y) {
    std::string row;
    const int bytes = (m.width + 7) / 8;
    for (int b = 0; b < bytes; ++b) {
        int value = 0;
        for (int bit = 0; bit < 8; ++bit) {
            const int x = b * 8 + bit;
            if (x < m.width && m.at(x, y)) value |= 0x80 >> bit;
        }
        char hex[3];
        (void)std::snprintf(hex, sizeof hex, "%02X", value);
        row += hex;
    }
    return row;
}

}  // namespace

std::string BdfText(const BdfFont &font) {
    int left = 0;
    int right = 1;
    int bottom = 0;
    int top = 1;
    for (const BdfGlyph &g : font.glyphs) {
        left = std::min(left, g.xOffset);
        right = std::max(right, g.xOffset + g.dots.width);
        bottom = std::min(bottom, g.yOffset);
        top = std::max(top, g.yOffset + g.dots.height);
    }
    const int points10 = font.pixelSize * 720 / font.resolution;
    std::string t;
    t += "STARTFONT 2.1\n";
    t += "FONT -Test-" + font.family + "-" + font.weight + "-" + font.slant + "-Normal--" +
         std::to_string(font.pixelSize) + "-" + std::to_string(points10) + "-" + std::to_string(font.resolution) +
         "-" + std::to_string(font.resolution) + "-" + font.spacing + "-100-ISO10646-1\n";
    t += "SIZE " + std::to_string(points10 / 10) + " " + std::to_string(font.resolution) + " " +
         std::to_string(font.resolution) + "\n";
    t += "FONTBOUNDINGBOX " + std::to_string(right - left) + " " + std::to_string(top - bottom) + " " +
         std::to_string(left) + " " + std::to_string(bottom) + "\n";
    t += "STARTPROPERTIES 12\n";
    t += "FAMILY_NAME \"" + font.family + "\"\n";
    t += "WEIGHT_NAME \"" + font.weight + "\"\n";
    t += "SLANT \"" + font.slant + "\"\n";
    t += "PIXEL_SIZE " + std::to_string(font.pixelSize) + "\n";
    t += "POINT_SIZE " + std::to_string(points10) + "\n";
    t += "RESOLUTION_X " + std::to_string(font.resolution) + "\n";
    t += "RESOLUTION_Y " + std::to_string(font.resolution) + "\n";
    t += std::string("SPACING \"") + font.spacing + "\"\n";
    t += "FONT_ASCENT " + std::to_string(font.ascent) + "\n";
    t += "FONT_DESCENT " + std::to_string(font.descent) + "\n";
    t += "CHARSET_REGISTRY \"ISO10646\"\n";
    t += "CHARSET_ENCODING \"1\"\n";
    t += "ENDPROPERTIES\n";
    t += "CHARS " + std::to_string(font.glyphs.size()) + "\n";
    for (const BdfGlyph &g : font.glyphs) {
        t += "STARTCHAR U" + std::to_string(g.unicode) + "\n";
        t += "ENCODING " + std::to_string(g.unicode) + "\n";
        t += "SWIDTH " + std::to_string(g.advance * 72000 / (font.pixelSize * 72)) + " 0\n";
        t += "DWIDTH " + std::to_string(g.advance) + " 0\n";
        t += "BBX " + std::to_string(g.dots.width) + " " + std::to_string(g.dots.height) + " " +
             std::to_string(g.xOffset) + " " + std::to_string(g.yOffset) + "\n";
        t += "BITMAP\n";
        for (int y = 0; y < g.dots.height; ++y) t += HexRow(g.dots, y) + "\n";
        t += "ENDCHAR\n";
    }
    t += "ENDFONT\n";
    return t;
}
