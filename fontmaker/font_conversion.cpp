#include "fontmaker/font_conversion.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The characters of the symbol set the font has, drawn; -1 with message set
// when one cannot be drawn or is too large for a bitmap descriptor.
int DrawCharacters(const FontFace &font, const uint32_t unicode[256], std::vector<CodedGlyph> *glyphs, int *missing,
                   std::string *message) {
    for (int code = 0; code < 256; ++code) {
        if (unicode[code] == 0) continue;
        CodedGlyph g;
        g.code = code;
        g.unicode = unicode[code];
        const int drawn = RenderCharacter(font, g.unicode, &g.glyph, message);
        if (drawn < 0) return -1;
        if (drawn == 0) {
            ++*missing;
            continue;
        }
        const std::string breach = CharacterLimitBreach(g.glyph);
        if (!breach.empty()) {
            char which[64];
            (void)std::snprintf(which, sizeof which, "character %d (U+%04X) is too large for a PCL character: ", code,
                                static_cast<unsigned>(g.unicode));
            *message = which + breach;
            return -1;
        }
        glyphs->push_back(std::move(g));
    }
    return 0;
}

}  // namespace

int MakeSoftFont(const char *path, const FontRequest &request, SoftFontResult *result, std::string *message) {
    *result = SoftFontResult{};
    const SymbolSetInfo &set = SymbolSetInfoOf(request.symbolSet);
    uint32_t unicode[256];
    if (BuildCodeTable(request.symbolSet, unicode) != 0) {
        *message = std::string("the C library cannot convert from ") + set.charset + ": " + std::strerror(errno);
        return -1;
    }
    FontFace font;
    if (OpenFontFace(path, request.points, request.resolution, &font, message) != 0) {
        CloseFontFace(&font);
        return -1;
    }
    std::vector<CodedGlyph> glyphs;
    int missing = 0;
    const int drawn = DrawCharacters(font, unicode, &glyphs, &missing, message);
    const FaceFacts facts = ReadFaceFacts(font);
    CloseFontFace(&font);
    if (drawn != 0) return -1;
    if (glyphs.empty()) {
        *message = std::string(path) + " has none of the characters of the " + set.name + " symbol set";
        return -1;
    }
    AppendFontHeader(&result->bytes, HeaderFields(facts, glyphs, request));
    for (const CodedGlyph &g : glyphs) (void)AppendCharacter(&result->bytes, g.code, g.glyph);
    result->missing = missing;
    result->characters = static_cast<int>(glyphs.size());
    return 0;
}
