#ifndef PREVIEW_RASTER_GRAPHICS_H
#define PREVIEW_RASTER_GRAPHICS_H

#include <cstdint>
#include <vector>

#include "preview/cursor.h"
#include "preview/page_canvas.h"

// A direction on the sheet: along its width (x) or its height (y),
// forward (+1) or back (-1).
struct SheetAxis {
    bool vertical;
    int sign;
};

// One raster, from its start (explicit or implied by the first row) to its
// end: the settings it fixed at the start, the seed row and the row count.
// A row's dots are laid in the direction along, the rows one after another
// in the direction across: as the logical page's x and y in presentation
// mode 0; in mode 3 rightward and downward on the sheet, or leftward and
// upward in the reverse orientations.
struct RasterSession {
    bool active = false;
    int dpi = 75;
    int deviceDpi = 300;
    SheetAxis along{false, 1};
    SheetAxis across{true, 1};
    int64_t left = 0;        // sheet position, on along's axis, where rows begin: the left raster margin
    int64_t top = 0;         // sheet position, on across's axis, of the first row
    int64_t heightLimit = 0; // source height, 0 for none
    int64_t rows = 0;        // rows taken so far, Y offsets included
    long originAlong = 0;    // device dot edges of left and top
    long originAcross = 0;
    long acrossLow = 0;      // device dots of the logical page on across's axis: [acrossLow, acrossHigh)
    long acrossHigh = 0;
    ColumnMap columns;       // rightward: the page's columns; otherwise distances from originAlong
    std::vector<unsigned char> seed;  // the visible part of the row, whole bytes
};

enum RasterStart {
    kStartAtLeftEdge,  // ESC*r0A
    kStartAtCursor,    // ESC*r1A
    kStartImplied,     // a row outside a raster: where the last raster started
};

void StartRaster(RasterSession *raster, PrintEnvironment *env, const Cursor &cursor, const PageCanvas &canvas,
                 int deviceDpi, RasterStart how);
// Prints the row in the seed buffer times times, moving a row on each time.
void PrintSeedRow(RasterSession *raster, PageCanvas *canvas, int64_t times);
// ESC*b#Y: moves rows rows on and clears the seed row.
void SkipRows(RasterSession *raster, int64_t rows);
// The cursor then stands at the left raster margin, a row past the last
// (the source height's last row when one was given).
void EndRaster(RasterSession *raster, const PrintEnvironment &env, Cursor *cursor);

#endif
