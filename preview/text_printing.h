#ifndef PREVIEW_TEXT_PRINTING_H
#define PREVIEW_TEXT_PRINTING_H

#include "preview/cursor.h"
#include "preview/font_store.h"
#include "preview/page_canvas.h"

// Text as a printer prints it: characters of downloaded bitmap fonts drawn
// at the cursor, turned with the page, and the cursor moved by the text
// and its control codes.

// The downloaded bitmap font text prints in now; nullptr when it is one of
// the printer's own fonts, or a font this program does not draw.
const SoftFont *ActiveBitmapFont(const FontStore &store, const PrintEnvironment &env);
// The ID of the font text prints in now (kPrinterFont for the printer's own).
int ActiveFontId(const PrintEnvironment &env);

// A font becoming the one text prints in sets the HMI to its pitch; the
// printer's own fonts leave it as it is.
void TakeFontHmi(PrintEnvironment *env, const FontStore &store);

// ESC(#X and ESC)#X: a font of the ID, drawn or not, becomes the primary or
// secondary font; an ID that holds no font changes nothing.
void SelectFontById(PrintEnvironment *env, const FontStore &store, bool secondary, int64_t id);
// SI and SO.
void ShiftFont(PrintEnvironment *env, const FontStore &store, bool secondary);

enum TextOutcome {
    kTextPrinted,   // drawn, or a space or a character the font lacks: the cursor moved
    kTextNotDrawn,  // a character in a font that is not drawn: the cursor moved by the HMI
    kTextNothing,   // a code that is not printable in the font: nothing happens
};

// Prints one character code at the cursor and moves it on. transparent:
// the code comes from transparent print data, where every code prints.
TextOutcome PrintCode(PageCanvas *canvas, PrintEnvironment *env, Cursor *cursor, FontStore *store, unsigned code, bool transparent,
                      int deviceDpi);

// Draws a character's bitmap with its reference point at (x, y) on the
// logical page, turned with it, clipped to it.
void DrawCharacter(PageCanvas *canvas, const LogicalPage &page, int64_t x, int64_t y, const StoredCharacter &c,
                   int xResolution, int yResolution, int deviceDpi);

// The control codes that move the cursor, with line termination.
void CarriageReturn(const PrintEnvironment &env, Cursor *cursor);
void LineFeed(const PrintEnvironment &env, Cursor *cursor);
// Before a form feed ends the page: line termination may return the cursor.
void FormFeedReturn(const PrintEnvironment &env, Cursor *cursor);
void Backspace(const PrintEnvironment &env, Cursor *cursor, const FontStore &store);
void HorizontalTab(const PrintEnvironment &env, Cursor *cursor);

#endif
