#ifndef PREVIEW_RASTER_GRAPHICS_H
#define PREVIEW_RASTER_GRAPHICS_H

#include <cstdint>
#include <vector>

#include "preview/cursor.h"
#include "preview/page_canvas.h"

// One raster, from its start (explicit or implied by the first row) to its
// end: the settings it fixed at the start, the seed row and the row count.
struct RasterSession {
    bool active = false;
    int dpi = 75;
    int deviceDpi = 300;
    int64_t left = 0;        // x of the left raster margin
    int64_t top = 0;         // y of the first row
    int64_t heightLimit = 0; // source height, 0 for none
    int64_t rows = 0;        // rows taken so far, Y offsets included
    int64_t originRow = 0;   // device row of the first raster row
    ColumnMap columns;
    std::vector<unsigned char> seed;  // the visible part of the row, whole bytes
};

enum RasterStart {
    kStartAtLeftEdge,  // ESC*r0A
    kStartAtCursor,    // ESC*r1A
    kStartImplied,     // a row outside a raster: where the last raster started
};

void StartRaster(RasterSession *raster, PrintEnvironment *env, const PageCanvas &canvas, int deviceDpi,
                 RasterStart how);
// Prints the row in the seed buffer times times, moving down a row each time.
void PrintSeedRow(RasterSession *raster, PageCanvas *canvas, int64_t times);
// ESC*b#Y: moves down rows rows and clears the seed row.
void SkipRows(RasterSession *raster, int64_t rows);
// The cursor then stands at the left raster margin, below the last row
// (the source height's last row when one was given).
void EndRaster(RasterSession *raster, PrintEnvironment *env);

#endif
