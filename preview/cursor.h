#ifndef PREVIEW_CURSOR_H
#define PREVIEW_CURSOR_H

#include <cstdint>
#include <vector>

#include "preview/page_geometry.h"

// Raster presentation modes (ESC*r#F): rows laid in the orientation of the
// logical page, or along the sheet's width, turned only by the half turn
// of the reverse orientations.
enum Presentation {
    kPresentLogical = 0,
    kPresentSheet = 3,
};

// Which font text prints in and how the text's control codes act. A font
// is a soft font's ID, or kPrinterFont for any of the printer's own fonts
// (chosen by characteristics), which are not drawn.
constexpr int kPrinterFont = -1;

struct TextSettings {
    int primaryFont = kPrinterFont;    // ESC(#X
    int secondaryFont = kPrinterFont;  // ESC)#X
    bool secondary = false;            // SO: text in the secondary font, until SI
    int lineTermination = 0;           // ESC&k#G: 1 and 3 add LF to CR, 2 and 3 CR to LF and FF
    bool wrap = false;                 // ESC&s0C: text past the right margin goes to the next line
    int64_t lastAdvance = 0;           // the width of the last symbol or space printed; BS moves back by it
};

// The settings of a printer that place things on the page, with the raster
// settings that carry over from one raster to the next: what a macro call
// saves and restores, by assignment. ESC E brings back ResetEnvironment's
// values. Positions are in page units (1/72000 inch) on the logical page:
// x from its left edge, y from its top edge (the PCL y origin, the top
// margin, is topMargin below it).
struct PrintEnvironment {
    const PageGeometry *page = nullptr;
    Orientation orientation = kPortrait;
    LogicalPage logical{};
    int64_t topMargin = 0;
    int64_t leftMargin = 0;
    int64_t hmi = 0;  // column width
    int64_t vmi = 0;  // line height
    int pclUnitsPerInch = 300;
    TextSettings text;

    int rasterDpi = 75;
    int64_t compression = 0;
    int64_t sourceWidth = 0;   // dots; 0 when not given
    int64_t sourceHeight = 0;  // rows; 0 when not given
    Presentation presentation = kPresentSheet;
    int64_t rasterLeft = 0;    // the last raster's left margin from the edge its rows start at
};

// The cursor stands apart from the environment: a macro call leaves it
// where the macro put it. The stack of pushed positions goes with it.
struct Cursor {
    int64_t x = 0;
    int64_t y = 0;
    std::vector<int64_t> pushed;  // x, y pairs of ESC&f0S
};

void ResetEnvironment(PrintEnvironment *env, const PageGeometry *page, Orientation orientation);
// A page size or orientation command: the page settings return to their
// defaults; the raster settings, the unit of measure and the text settings
// stay. The cursor then goes to the first position (HomeCursor).
void ChangePage(PrintEnvironment *env, const PageGeometry *page, Orientation orientation);
// The first cursor position of a page: 3/4 of a line below the top margin.
void HomeCursor(const PrintEnvironment &env, Cursor *cursor);

// Moves, clamped to the logical page as a printer clamps them. value is a
// PCL value times kPclValueScale; relative when it carried a sign.
void MoveX(const PrintEnvironment &env, Cursor *cursor, int64_t units, bool relative);  // page units
void MoveY(const PrintEnvironment &env, Cursor *cursor, int64_t units, bool relative);  // page units, from the top margin
int64_t PclUnitsToPage(const PrintEnvironment &env, int64_t value);
int64_t DecipointsToPage(int64_t value);

// Puts the cursor at (x, y), within the logical page.
void PlaceCursor(const PrintEnvironment &env, Cursor *cursor, int64_t x, int64_t y);

void PushCursor(Cursor *cursor);
void PopCursor(const PrintEnvironment &env, Cursor *cursor);

// The nearest supported raster resolution at or above dpi (600 at most).
int SupportedRasterDpi(int64_t dpi);

#endif
