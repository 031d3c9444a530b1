#ifndef PREVIEW_PAGE_GEOMETRY_H
#define PREVIEW_PAGE_GEOMETRY_H

#include <cstdint>

// Positions are kept in 1/72000 inch: every PCL unit of measure in use
// (decipoints, 300 and 600 dpi dots, the raster resolutions 75 to 600, a
// tenth of a decipoint) is a whole number of them, so moves add up exactly
// and only the final placement on a device dot rounds.
constexpr int64_t kUnitsPerInch = 72000;
constexpr int64_t kUnitsPerDecipoint = kUnitsPerInch / 720;

// A sheet as it leaves the printer, short edge first (portrait), with its
// PCL default logical pages: in portrait inset from the long edges, in
// landscape from the short edges. Positions on the sheet run right and
// down from its top left corner.
struct PageGeometry {
    const char *name;    // as -page takes it
    int pclCode;         // the value of ESC&l#A that selects it
    int64_t width;       // the sheet, in units
    int64_t height;
    int64_t portraitInset;   // the logical page in portrait: from the left edge
    int64_t portraitWidth;
    int64_t landscapeInset;  // in landscape: from the top edge
    int64_t landscapeWidth;
};

// ESC&l#O: the logical page turned counter-clockwise on the sheet by a
// quarter turn each step.
enum Orientation {
    kPortrait = 0,
    kLandscape = 1,
    kReversePortrait = 2,
    kReverseLandscape = 3,
};

// The logical page of a sheet in an orientation. The cursor's x runs from
// its left edge across its width, y from its top edge down its length; on
// the sheet that point lies at origin + x * xStep + y * yStep, each step a
// unit vector along the sheet's edges.
struct LogicalPage {
    int64_t width;
    int64_t length;
    int64_t left, top, right, bottom;  // its bounds on the sheet
    int64_t originX, originY;          // where x = y = 0 lies on the sheet
    int xStepX, xStepY;                // the sheet direction of +x
    int yStepX, yStepY;                // of +y
};

LogicalPage LogicalPageOf(const PageGeometry &page, Orientation orientation);

struct SheetPoint {
    int64_t x;
    int64_t y;
};

SheetPoint ToSheet(const LogicalPage &page, int64_t x, int64_t y);
void FromSheet(const LogicalPage &page, SheetPoint point, int64_t *x, int64_t *y);

// The page for a -page name or an ESC&l#A code; nullptr when unknown.
const PageGeometry *PageByName(const char *name);
const PageGeometry *PageByCode(int64_t pclCode);
const PageGeometry *DefaultPage();  // letter, as printers come

// The orientation for an -orientation name; -1 when unknown.
int OrientationByName(const char *name);

// The device dot (at dotsPerInch) that a position lands on: the dot whose
// centre it reaches, half a dot rounding down (187.5 becomes 187).
int64_t DeviceDot(int64_t units, int dotsPerInch);

// floor(a / b) for b > 0 and any a.
int64_t FloorDiv(int64_t a, int64_t b);

#endif
