#include "tests/support/soft_font_builder.h"

#include <algorithm>

#include "tests/support/files.h"

namespace {

void Put16(std::string *s, size_t at, int value) {
    (*s)[at] = static_cast<char>((value >> 8) & 0xFF);
    (*s)[at + 1] = static_cast<char>(value & 0xFF);
}

int GlyphWidth(const SoftGlyph &g) {
    size_t width = 1;
    for (const std::string &row : g.rows) width = std::max(width, row.size());
    return static_cast<int>(width);
}

bool Dot(const std::vector<std::string> &rows, size_t y, size_t x) { return x < rows[y].size() && rows[y][x] == '#'; }

std::string BitRows(const std::vector<std::string> &rows, int width) {
    std::string out;
    const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
    for (size_t y = 0; y < rows.size(); ++y) {
        std::string row(rowBytes, '\0');
        for (size_t x = 0; x < static_cast<size_t>(width); ++x)
            if (Dot(rows, y, x)) row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
        out += row;
    }
    return out;
}

// A run of any length: 255, then 0 of the other colour, and so on.
void PutRun(std::string *out, int run) {
    while (run > 255) {
        *out += '\xFF';
        *out += '\0';
        run -= 255;
    }
    *out += static_cast<char>(run);
}

}  // namespace

std::string RunLengthRows(const std::vector<std::string> &rows, int width) {
    std::string out;
    size_t y = 0;
    while (y < rows.size()) {
        size_t repeats = 0;
        while (y + repeats + 1 < rows.size() && repeats < 255) {
            bool same = true;
            for (int x = 0; x < width; ++x)
                same = same && Dot(rows, y, static_cast<size_t>(x)) == Dot(rows, y + repeats + 1, static_cast<size_t>(x));
            if (!same) break;
            ++repeats;
        }
        out += static_cast<char>(repeats);
        bool black = false;
        int x = 0;
        while (x < width) {
            int run = 0;
            while (x + run < width && Dot(rows, y, static_cast<size_t>(x + run)) == black) ++run;
            PutRun(&out, run);
            x += run;
            black = !black;
        }
        y += repeats + 1;
    }
    return out;
}

std::string SoftFontHeaderData(const SoftFontLayout &layout) {
    const bool resolution = layout.format == 20;
    std::string h(resolution ? 68 : 64, '\0');
    int cellWidth = 1;
    int above = 1;
    int below = 0;
    for (const SoftGlyph &g : layout.glyphs) {
        cellWidth = std::max(cellWidth, GlyphWidth(g) + std::max(g.leftOffset, 0));
        above = std::max(above, g.topOffset);
        below = std::max(below, static_cast<int>(g.rows.size()) - g.topOffset);
    }
    Put16(&h, 0, static_cast<int>(h.size()));  // descriptor size
    h[2] = static_cast<char>(layout.format);
    h[3] = static_cast<char>(layout.fontType);
    Put16(&h, 6, above);                        // baseline: from the cell's top
    Put16(&h, 8, cellWidth);
    Put16(&h, 10, above + below);
    h[13] = layout.proportional ? 1 : 0;
    Put16(&h, 14, 277);                         // symbol set 8U
    Put16(&h, 16, layout.pitch);
    Put16(&h, 18, 4 * (above + below));         // height, quarter dots
    h.replace(48, 9, "TESTFONT ");
    if (resolution) {
        Put16(&h, 64, layout.resolution);
        Put16(&h, 66, layout.resolution);
    }
    return h;
}

std::string SoftFontCharacter(const SoftFontLayout &layout, const SoftGlyph &glyph) {
    const int width = GlyphWidth(glyph);
    const std::string data =
        glyph.bitmapClass == 2 ? RunLengthRows(glyph.rows, width) : BitRows(glyph.rows, width);
    std::string d(16, '\0');
    d[0] = 4;
    d[2] = 14;
    d[3] = static_cast<char>(glyph.bitmapClass);
    Put16(&d, 6, glyph.leftOffset & 0xFFFF);
    Put16(&d, 8, glyph.topOffset & 0xFFFF);
    Put16(&d, 10, width);
    Put16(&d, 12, static_cast<int>(glyph.rows.size()));
    Put16(&d, 14, glyph.deltaX & 0xFFFF);
    std::string out = Esc("ESC*c" + std::to_string(glyph.code) + "E");
    size_t at = std::min(data.size(), static_cast<size_t>(layout.blockData));
    std::string block = d + data.substr(0, at);
    out += Esc("ESC(s" + std::to_string(block.size()) + "W") + block;
    while (at < data.size()) {
        const size_t take = std::min(data.size() - at, static_cast<size_t>(std::max(layout.blockData, 1L)));
        block = std::string("\x04\x01", 2) + data.substr(at, take);
        out += Esc("ESC(s" + std::to_string(block.size()) + "W") + block;
        at += take;
    }
    return out;
}

std::string SoftFontFile(const SoftFontLayout &layout) {
    const std::string header = SoftFontHeaderData(layout);
    std::string out = Esc("ESC)s" + std::to_string(header.size()) + "W") + header;
    for (const SoftGlyph &g : layout.glyphs) out += SoftFontCharacter(layout, g);
    return out;
}

std::string DownloadAndSelect(int id, const SoftFontLayout &layout) {
    return Esc("ESC*c" + std::to_string(id) + "D") + SoftFontFile(layout) + Esc("ESC(" + std::to_string(id) + "X");
}
