#include "bench/pictures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <unistd.h>

#include "converter/raster_writer.h"

namespace {

constexpr int kCellWidth = 17;   // dots per glyph, the spacing included
constexpr int kLinePitch = 46;   // dots from one text line to the next
constexpr int kXHeight = 20;
constexpr int kAscent = 30;
constexpr int kDescent = 8;
constexpr int kGlyphCount = 40;

// A glyph: a few stems and bars of 3-dot strokes, in a cell whose baseline is
// at row kAscent.
struct Glyph {
    BitMatrix dots{kCellWidth, kAscent + kDescent};
};

void Fill(BitMatrix &m, int x0, int y0, int w, int h) {
    for (int y = std::max(0, y0); y < std::min(m.height, y0 + h); ++y) {
        for (int x = std::max(0, x0); x < std::min(m.width, x0 + w); ++x) m.set(x, y);
    }
}

std::vector<Glyph> MakeGlyphs(std::mt19937 &rng) {
    std::vector<Glyph> glyphs(kGlyphCount);
    for (Glyph &g : glyphs) {
        int stems = 1 + static_cast<int>(rng() % 2);
        for (int s = 0; s < stems; ++s) {
            int x = 1 + static_cast<int>(rng() % 11);
            int top = rng() % 3 == 0 ? 0 : kAscent - kXHeight;
            int bottom = rng() % 5 == 0 ? kAscent + kDescent : kAscent;
            Fill(g.dots, x, top, 3, bottom - top);
        }
        int bars = static_cast<int>(rng() % 3);
        for (int b = 0; b < bars; ++b) {
            int y = kAscent - kXHeight + static_cast<int>(rng() % kXHeight);
            Fill(g.dots, 1, y, 11, 3);
        }
    }
    return glyphs;
}

void Paste(BitMatrix &page, const BitMatrix &glyph, int x0, int y0) {
    for (int y = 0; y < glyph.height && y0 + y < page.height; ++y) {
        for (int x = 0; x < glyph.width && x0 + x < page.width; ++x) {
            if (glyph.at(x, y)) page.set(x0 + x, y0 + y);
        }
    }
}

}  // namespace

BitMatrix TextPage(int width, int height, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<Glyph> glyphs = MakeGlyphs(rng);
    BitMatrix page(width, height);
    const int margin = std::min(300, std::min(width, height) / 10);
    const int right = width - margin;
    int line = 0;
    for (int top = margin; top + kAscent + kDescent <= height - margin; top += kLinePitch, ++line) {
        if (line % 9 == 8) continue;  // a paragraph break
        int x = margin;
        for (;;) {
            int letters = 1 + static_cast<int>(rng() % 10);
            if (x + letters * kCellWidth > right) break;
            for (int i = 0; i < letters; ++i, x += kCellWidth) {
                Paste(page, glyphs[rng() % glyphs.size()].dots, x, top);
            }
            x += kCellWidth;  // the space between words
        }
    }
    return page;
}

std::vector<std::string> PrinterRows(const BitMatrix &picture) {
    const size_t bytes = (static_cast<size_t>(picture.width) + 7) / 8;
    std::vector<std::string> rows(static_cast<size_t>(picture.height), std::string(bytes, '\0'));
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (picture.at(x, y)) rows[y][x / 8] = static_cast<char>(rows[y][x / 8] | (0x80 >> (x % 8)));
        }
    }
    return rows;
}

std::string RasterFileOf(const std::vector<std::string> &rows) {
    char folder[] = "/tmp/bitloom-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) return "";
    ConverterSettings settings;
    ConverterNames names;
    std::snprintf(names.output, sizeof names.output, "%s/RASTER.PCL", folder);
    RasterWriter writer;
    ConvertStatus status = OpenRasterOutput(&writer, settings, names);
    for (size_t i = 0; i < rows.size() && status == kStatusOk; ++i) {
        status = EmitRow(&writer, reinterpret_cast<const unsigned char *>(rows[i].data()),
                         static_cast<int>(rows[i].size()));
    }
    if (status == kStatusOk) {
        status = FinishRasterOutput(&writer);
    } else if (writer.out.fd >= 0) {
        CloseOutput(&writer.out);
    }
    std::string bytes;
    if (FILE *f = std::fopen(names.output, "rb")) {
        char chunk[1 << 16];
        for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.append(chunk, got);
        std::fclose(f);
    }
    unlink(names.output);
    rmdir(folder);
    return status == kStatusOk ? bytes : "";
}
