#include "preview/text_printing.h"

#include <algorithm>

namespace {

// An HMI beyond any page; it keeps the products with it far from overflowing.
constexpr int64_t kHmiLimit = 10 * kUnitsPerInch;

// Page units from a count of dots at dpi, rounded down.
int64_t DotsToUnits(int64_t dots, int dpi) { return FloorDiv(dots * kUnitsPerInch, dpi); }

// Codes that print in a font of the type, outside transparent print data.
bool Printable(int fontType, unsigned code) {
    switch (fontType) {
    case 0: return code >= 32 && code <= 127;
    case 1: return (code >= 32 && code <= 127) || (code >= 160 && code <= 255);
    default: return code != 0 && (code < 7 || code > 15) && code != 27;
    }
}

// The next line, as a line feed moves.
void NextLine(const PrintEnvironment &env, Cursor *cursor) { MoveY(env, cursor, env.vmi, true); }

// With wrap on, text that would pass the right margin starts the next line.
void WrapFor(const PrintEnvironment &env, Cursor *cursor, int64_t advance) {
    if (env.text.wrap && cursor->x > env.leftMargin && cursor->x + advance > env.logical.width) {
        cursor->x = env.leftMargin;
        NextLine(env, cursor);
    }
}

void Advance(PrintEnvironment *env, Cursor *cursor, int64_t advance) {
    MoveX(*env, cursor, advance, true);
    env->text.lastAdvance = advance;
}

// Sets the sheet's dots under the logical rectangle [x0, x1) x [y0, y1),
// at least one dot each way, within the logical page.
void FillLogical(PageCanvas *canvas, const LogicalPage &page, int64_t x0, int64_t x1, int64_t y0, int64_t y1,
                 int dpi) {
    const SheetPoint a = ToSheet(page, x0, y0);
    const SheetPoint b = ToSheet(page, x1, y1);
    const int64_t left = DeviceDot(std::min(a.x, b.x), dpi);
    const int64_t right = std::max(DeviceDot(std::max(a.x, b.x), dpi), left + 1);
    const int64_t top = DeviceDot(std::min(a.y, b.y), dpi);
    const int64_t bottom = std::max(DeviceDot(std::max(a.y, b.y), dpi), top + 1);
    const int64_t clipLeft = std::max(left, DeviceDot(page.left, dpi));
    const int64_t clipRight = std::min(right, DeviceDot(page.right, dpi));
    const int64_t clipTop = std::max(top, DeviceDot(page.top, dpi));
    const int64_t clipBottom = std::min(bottom, DeviceDot(page.bottom, dpi));
    if (clipLeft >= clipRight || clipTop >= clipBottom) return;
    FillDots(canvas, static_cast<long>(clipLeft), static_cast<long>(clipRight), static_cast<long>(clipTop),
             static_cast<long>(clipBottom));
}

}  // namespace

int ActiveFontId(const PrintEnvironment &env) {
    return env.text.secondary ? env.text.secondaryFont : env.text.primaryFont;
}

const SoftFont *ActiveBitmapFont(const FontStore &store, const PrintEnvironment &env) {
    const int id = ActiveFontId(env);
    if (id == kPrinterFont) return nullptr;
    const SoftFont *font = FindFont(store, id);
    return font != nullptr && font->bitmap ? font : nullptr;
}

void TakeFontHmi(PrintEnvironment *env, const FontStore &store) {
    const SoftFont *font = ActiveBitmapFont(store, *env);
    if (font == nullptr) return;
    // The pitch is in 1/256 quarter dots of the font's resolution.
    const int64_t hmi = font->header.pitch * kUnitsPerInch / (int64_t{1024} * font->header.xResolution);
    env->hmi = std::min(hmi, kHmiLimit);
}

void SelectFontById(PrintEnvironment *env, const FontStore &store, bool secondary, int64_t id) {
    if (id < 0 || id > 32767 || FindFont(store, static_cast<int>(id)) == nullptr) return;
    (secondary ? env->text.secondaryFont : env->text.primaryFont) = static_cast<int>(id);
    if (secondary == env->text.secondary) TakeFontHmi(env, store);
}

void ShiftFont(PrintEnvironment *env, const FontStore &store, bool secondary) {
    env->text.secondary = secondary;
    TakeFontHmi(env, store);
}

void DrawCharacter(PageCanvas *canvas, const LogicalPage &page, int64_t x, int64_t y, const StoredCharacter &c,
                   int xResolution, int yResolution, int deviceDpi) {
    const CharacterDescriptor &d = c.descriptor;
    const auto rowTop = [&](long row) { return y + DotsToUnits(row - d.topOffset, yResolution); };
    VisitDotBlocks(d, c.data.data(), static_cast<long>(c.data.size()), [&](const DotBlock &block) {
        const int64_t x0 = x + DotsToUnits(d.leftOffset + block.left, xResolution);
        const int64_t x1 = x + DotsToUnits(d.leftOffset + block.right, xResolution);
        // Every row of a character takes at least one dot of the sheet. A
        // block's first and last rows take theirs on their own, and the rows
        // between as one: together the dots of the rows one at a time.
        FillLogical(canvas, page, x0, x1, rowTop(block.top), rowTop(block.top + 1), deviceDpi);
        if (block.bottom - block.top > 2)
            FillLogical(canvas, page, x0, x1, rowTop(block.top + 1), rowTop(block.bottom - 1), deviceDpi);
        if (block.bottom - block.top > 1)
            FillLogical(canvas, page, x0, x1, rowTop(block.bottom - 1), rowTop(block.bottom), deviceDpi);
    });
}

TextOutcome PrintCode(PageCanvas *canvas, PrintEnvironment *env, Cursor *cursor, FontStore *store, unsigned code, bool transparent,
                      int deviceDpi) {
    const SoftFont *font = ActiveBitmapFont(*store, *env);
    if (font == nullptr) {
        if (!transparent && (code < 32 || code == 127)) return kTextNothing;
        WrapFor(*env, cursor, env->hmi);
        Advance(env, cursor, env->hmi);
        return code == ' ' ? kTextPrinted : kTextNotDrawn;
    }
    if (!transparent && !Printable(font->header.fontType, code)) return kTextNothing;
    const int xResolution = font->header.xResolution;
    const int yResolution = font->header.yResolution;
    const bool proportional = font->header.proportional;
    const StoredCharacter *c = CharacterToPrint(*store, ActiveFontId(*env), code);
    // A character the font lacks moves as a space does.
    if (c == nullptr) {
        WrapFor(*env, cursor, env->hmi);
        Advance(env, cursor, env->hmi);
        return kTextPrinted;
    }
    const int64_t advance = proportional ? FloorDiv(int64_t{c->descriptor.deltaX} * kUnitsPerInch, 4 * int64_t{xResolution})
                                         : env->hmi;
    WrapFor(*env, cursor, advance);
    DrawCharacter(canvas, env->logical, cursor->x, cursor->y, *c, xResolution, yResolution, deviceDpi);
    Advance(env, cursor, advance);
    return kTextPrinted;
}

void CarriageReturn(const PrintEnvironment &env, Cursor *cursor) {
    cursor->x = env.leftMargin;
    if (env.text.lineTermination == 1 || env.text.lineTermination == 3) NextLine(env, cursor);
}

void LineFeed(const PrintEnvironment &env, Cursor *cursor) {
    if (env.text.lineTermination >= 2) cursor->x = env.leftMargin;
    NextLine(env, cursor);
}

void FormFeedReturn(const PrintEnvironment &env, Cursor *cursor) {
    if (env.text.lineTermination >= 2) cursor->x = env.leftMargin;
}

void Backspace(const PrintEnvironment &env, Cursor *cursor, const FontStore &store) {
    // Fixed pitch goes back by the HMI; proportional text by the width of
    // the last symbol or space printed.
    const SoftFont *font = ActiveBitmapFont(store, env);
    const int64_t back =
        font != nullptr && font->header.proportional && env.text.lastAdvance > 0 ? env.text.lastAdvance : env.hmi;
    if (cursor->x - back >= env.leftMargin) cursor->x -= back;
}

void HorizontalTab(const PrintEnvironment &env, Cursor *cursor) {
    const int64_t tab = 8 * env.hmi;
    if (tab > 0) MoveX(env, cursor, env.leftMargin + ((cursor->x - env.leftMargin) / tab + 1) * tab, false);
}
