#include "tests/support/test_pictures.h"

#include <cmath>
#include <random>
#include <vector>

namespace {

void Fill(BitMatrix *m, int x0, int y0, int width, int height) {
    for (int y = y0; y < y0 + height && y < m->height; ++y) {
        for (int x = x0; x < x0 + width && x < m->width; ++x) m->set(x, y);
    }
}

void Frame(BitMatrix *m, int x0, int y0, int width, int height, int line) {
    Fill(m, x0, y0, width, line);
    Fill(m, x0, y0 + height - line, width, line);
    Fill(m, x0, y0, line, height);
    Fill(m, x0 + width - line, y0, line, height);
}

// Glyphs of 5 x 7 cells, each cell scale dots square.
struct Font {
    std::vector<std::vector<bool>> glyphs;
};

Font RandomFont(std::mt19937 *random) {
    Font font;
    for (int g = 0; g < 40; ++g) {
        std::vector<bool> cells(35);
        for (size_t c = 0; c < cells.size(); ++c) cells[c] = (*random)() % 5 < 2;
        font.glyphs.push_back(cells);
    }
    return font;
}

// A line of text from x0 to x1 with its top at y; words of 2 to 9 glyphs.
void TextLine(BitMatrix *m, const Font &font, std::mt19937 *random, int x0, int x1, int y, int scale) {
    int x = x0;
    while (x + 6 * scale < x1) {
        const int letters = 2 + static_cast<int>((*random)() % 8);
        for (int l = 0; l < letters && x + 6 * scale < x1; ++l, x += 6 * scale) {
            const std::vector<bool> &glyph = font.glyphs[(*random)() % font.glyphs.size()];
            for (int cy = 0; cy < 7; ++cy) {
                for (int cx = 0; cx < 5; ++cx) {
                    if (glyph[static_cast<size_t>(cy * 5 + cx)]) Fill(m, x + cx * scale, y + cy * scale, scale, scale);
                }
            }
        }
        x += 6 * scale;  // the space between words
    }
}

}  // namespace

BitMatrix FormPage() {
    BitMatrix m(2550, 3300);
    std::mt19937 random(5);
    const Font font = RandomFont(&random);
    Frame(&m, 150, 150, 2250, 3000, 6);
    // A title, a box of fields, a table of ruled lines, a signature line.
    TextLine(&m, font, &random, 300, 1500, 240, 5);
    Frame(&m, 300, 450, 1950, 600, 3);
    for (int y = 600; y < 1050; y += 150) Fill(&m, 300, y, 1950, 2);
    Fill(&m, 1200, 450, 3, 600);
    for (int y = 480; y < 1050; y += 150) TextLine(&m, font, &random, 330, 700, y, 3);
    Frame(&m, 300, 1200, 1950, 1500, 4);
    for (int y = 1300; y < 2700; y += 100) Fill(&m, 300, y, 1950, 2);
    for (int x : {900, 1500, 1900}) Fill(&m, x, 1200, 2, 1500);
    for (int y = 1220; y < 1300; y += 40) TextLine(&m, font, &random, 320, 880, y, 2);
    Fill(&m, 1350, 3000, 900, 4);
    return m;
}

BitMatrix TextPage(unsigned seed) {
    BitMatrix m(2550, 3300);
    std::mt19937 random(seed);
    const Font font = RandomFont(&random);
    for (int line = 0, y = 300; y + 30 < 3000; ++line, y += 50) {
        if (line % 9 == 8) continue;  // a paragraph break
        TextLine(&m, font, &random, 300, 2250 - static_cast<int>(random() % 400), y, 4);
    }
    return m;
}

BitMatrix DitheredPicture(int width, int height) {
    static const int kBayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                     {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                     {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                     {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
    BitMatrix m(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double a = std::hypot(x - width * 0.3, y - height * 0.4) / (width * 0.35);
            const double b = std::hypot(x - width * 0.7, y - height * 0.6) / (width * 0.25);
            double dark = 0.9 - 0.6 * std::min(a, 1.0) + 0.4 * std::max(0.0, 1.0 - b);
            dark = std::min(1.0, std::max(0.0, dark));
            m.set(x, y, dark * 64 > kBayer[y % 8][x % 8]);
        }
    }
    return m;
}
