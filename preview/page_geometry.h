#ifndef PREVIEW_PAGE_GEOMETRY_H
#define PREVIEW_PAGE_GEOMETRY_H

#include <cstdint>

// Positions are kept in 1/72000 inch: every PCL unit of measure in use
// (decipoints, 300 and 600 dpi dots, the raster resolutions 75 to 600, a
// tenth of a decipoint) is a whole number of them, so moves add up exactly
// and only the final placement on a device dot rounds.
constexpr int64_t kUnitsPerInch = 72000;
constexpr int64_t kUnitsPerDecipoint = kUnitsPerInch / 720;

// A physical page in portrait with its PCL default logical page.
struct PageGeometry {
    const char *name;    // as -page takes it
    int pclCode;         // the value of ESC&l#A that selects it
    int64_t width;       // physical page, in units
    int64_t height;
    int64_t logicalLeft;   // left edge of the logical page, from the physical left edge
    int64_t logicalWidth;
};

// The page for a -page name or an ESC&l#A code; nullptr when unknown.
const PageGeometry *PageByName(const char *name);
const PageGeometry *PageByCode(int64_t pclCode);
const PageGeometry *DefaultPage();  // letter, as printers come

// The device dot (at dotsPerInch) that a position lands on: the dot whose
// centre it reaches, half a dot rounding down (187.5 becomes 187).
int64_t DeviceDot(int64_t units, int dotsPerInch);

// floor(a / b) for b > 0 and any a.
int64_t FloorDiv(int64_t a, int64_t b);

#endif
