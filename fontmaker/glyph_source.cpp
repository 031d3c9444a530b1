#include "fontmaker/glyph_source.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include FT_TRUETYPE_TABLES_H

namespace {

struct ErrorText {
    int code;
    const char *text;
};

// FreeType's list of its errors and their words, expanded here as its
// documentation shows: the library itself may be built without them.
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {e, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST {0, nullptr}};
const ErrorText kErrorTexts[] =
#include FT_ERRORS_H

int ReadWholeFile(const char *path, std::vector<unsigned char> *bytes) {
    std::FILE *file = std::fopen(path, "rb");
    if (file == nullptr) return -1;
    unsigned char chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes->insert(bytes->end(), chunk, chunk + got);
    const bool failed = std::ferror(file) != 0;
    const int savedErrno = errno;
    (void)std::fclose(file);
    errno = savedErrno;
    return failed ? -1 : 0;
}

// A printed dot of FreeType's bitmap: one bit a dot, or a grey level from
// an embedded grey bitmap, half-way or darker printing.
bool SourceDot(const FT_Bitmap &bitmap, unsigned x, unsigned y) {
    const unsigned char *row = bitmap.buffer + static_cast<long>(y) * bitmap.pitch;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) return (row[x / 8] & (0x80 >> (x % 8))) != 0;
    return row[x] >= 128;
}

std::string UnicodeName(uint32_t unicode) {
    char name[16];
    (void)std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(unicode));
    return name;
}

}  // namespace

const char *FreeTypeErrorText(FT_Error error) {
    for (const ErrorText &e : kErrorTexts)
        if (e.text != nullptr && e.code == error) return e.text;
    return "unknown error";
}

long RoundedDots(long length26Dot6) { return length26Dot6 >= 0 ? (length26Dot6 + 32) / 64 : -((-length26Dot6 + 32) / 64); }

void QuarterDotsAndRest(long length26Dot6, long *quarterDots, int *rest1024ths) {
    // A quarter dot is 16 64ths; each 64th of a dot is 16 1024ths.
    const long whole = length26Dot6 < 0 ? 0 : length26Dot6;
    *quarterDots = whole / 16;
    *rest1024ths = static_cast<int>(whole % 16) * 16;
}

int OpenFontFace(const char *path, double points, int resolution, FontFace *font, std::string *message) {
    if (ReadWholeFile(path, &font->bytes) != 0) {
        *message = std::string("cannot read ") + path + ": " + std::strerror(errno);
        return -1;
    }
    FT_Error error = FT_Init_FreeType(&font->library);
    if (error != 0) {
        font->library = nullptr;
        *message = std::string("cannot start FreeType: ") + FreeTypeErrorText(error);
        return -1;
    }
    error = FT_New_Memory_Face(font->library, font->bytes.data(), static_cast<FT_Long>(font->bytes.size()), 0,
                               &font->face);
    if (error != 0) {
        font->face = nullptr;
        *message = std::string("cannot read ") + path + " as a font: " + FreeTypeErrorText(error);
        return -1;
    }
    if (FT_Select_Charmap(font->face, FT_ENCODING_UNICODE) != 0) {
        *message = std::string("cannot read ") + path + " as a font: it maps no Unicode characters to its glyphs";
        return -1;
    }
    error = FT_Set_Char_Size(font->face, 0, static_cast<FT_F26Dot6>(std::lround(points * 64)),
                             static_cast<FT_UInt>(resolution), static_cast<FT_UInt>(resolution));
    if (error != 0) {
        char size[64];
        (void)std::snprintf(size, sizeof size, "%g points at %d dots per inch", points, resolution);
        if (!FT_IS_SCALABLE(font->face))
            *message = std::string(path) + " has no bitmaps of " + size;
        else
            *message = std::string("cannot size ") + path + " to " + size + ": " + FreeTypeErrorText(error);
        return -1;
    }
    return 0;
}

void CloseFontFace(FontFace *font) {
    if (font->face != nullptr) (void)FT_Done_Face(font->face);
    if (font->library != nullptr) (void)FT_Done_FreeType(font->library);
    font->face = nullptr;
    font->library = nullptr;
}

FaceFacts ReadFaceFacts(const FontFace &font) {
    const FT_Face face = font.face;
    FaceFacts facts;
    facts.fixedPitch = FT_IS_FIXED_WIDTH(face);
    facts.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    facts.bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    facts.lineSpacing = face->size->metrics.height;
    facts.family = face->family_name != nullptr ? face->family_name : "";
    facts.style = face->style_name != nullptr ? face->style_name : "";
    const FT_Fixed yScale = face->size->metrics.y_scale;
    const auto *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 != nullptr && os2->version != 0xFFFF) {
        facts.weightClass = os2->usWeightClass;
        facts.widthClass = os2->usWidthClass;
        if (os2->version >= 2 && os2->sxHeight > 0) facts.xHeight = FT_MulFix(os2->sxHeight, yScale);
        if (os2->version >= 2 && os2->sCapHeight > 0) facts.capHeight = FT_MulFix(os2->sCapHeight, yScale);
    }
    const auto *pclt = static_cast<const TT_PCLT *>(FT_Get_Sfnt_Table(face, FT_SFNT_PCLT));
    if (pclt != nullptr) {
        facts.typeFamily = pclt->TypeFamily;
        facts.serifStyle = pclt->SerifStyle;
    }
    if (FT_IS_SCALABLE(face) && face->underline_thickness > 0) {
        facts.underlineThickness = FT_MulFix(face->underline_thickness, yScale);
        // FreeType gives the middle of the underline; the header wants its top.
        facts.underlineTop = FT_MulFix(face->underline_position, yScale) + facts.underlineThickness / 2;
    }
    return facts;
}

int RenderCharacter(const FontFace &font, uint32_t unicode, GlyphBitmap *glyph, std::string *message) {
    *glyph = GlyphBitmap{};
    const FT_UInt index = FT_Get_Char_Index(font.face, unicode);
    if (index == 0) return 0;
    const FT_Error error =
        FT_Load_Glyph(font.face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME);
    if (error != 0) {
        *message = "cannot draw character " + UnicodeName(unicode) + ": " + FreeTypeErrorText(error);
        return -1;
    }
    const FT_GlyphSlot slot = font.face->glyph;
    const FT_Bitmap &bitmap = slot->bitmap;
    glyph->advance = slot->advance.x;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
        *message = "cannot draw character " + UnicodeName(unicode) + ": not a bitmap of one or 8 bits a dot";
        return -1;
    }
    // The smallest box that holds every printed dot: blank rows and columns
    // at the edges would only take room in the printer.
    unsigned left = bitmap.width;
    unsigned right = 0;
    unsigned top = bitmap.rows;
    unsigned bottom = 0;
    for (unsigned y = 0; y < bitmap.rows; ++y)
        for (unsigned x = 0; x < bitmap.width; ++x) {
            if (!SourceDot(bitmap, x, y)) continue;
            left = x < left ? x : left;
            right = x + 1 > right ? x + 1 : right;
            top = y < top ? y : top;
            bottom = y + 1 > bottom ? y + 1 : bottom;
        }
    if (right == 0) return 1;  // nothing printed: a space
    glyph->width = static_cast<int>(right - left);
    glyph->height = static_cast<int>(bottom - top);
    glyph->left = slot->bitmap_left + static_cast<int>(left);
    glyph->top = slot->bitmap_top - static_cast<int>(top);
    glyph->rows.assign(static_cast<size_t>(glyph->RowBytes()) * static_cast<size_t>(glyph->height), 0);
    for (int y = 0; y < glyph->height; ++y)
        for (int x = 0; x < glyph->width; ++x)
            if (SourceDot(bitmap, left + static_cast<unsigned>(x), top + static_cast<unsigned>(y)))
                glyph->rows[static_cast<size_t>(y) * glyph->RowBytes() + static_cast<size_t>(x / 8)] |=
                    static_cast<uint8_t>(0x80 >> (x % 8));
    return 1;
}
