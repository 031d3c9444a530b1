#include "preview/raster_graphics.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int64_t kRowLimit = int64_t{1} << 40;  // more rows than any page holds

}  // namespace

void StartRaster(RasterSession *raster, PrintEnvironment *env, const PageCanvas &canvas, int deviceDpi,
                 RasterStart how) {
    if (how == kStartAtLeftEdge) env->rasterLeft = 0;
    if (how == kStartAtCursor) env->rasterLeft = env->x;
    raster->active = true;
    raster->dpi = env->rasterDpi;
    raster->deviceDpi = deviceDpi;
    raster->left = env->rasterLeft;
    raster->top = env->y;
    raster->heightLimit = env->sourceHeight;
    raster->rows = 0;
    const PageGeometry &page = *env->page;
    raster->originRow = DeviceDot(raster->top, deviceDpi);
    const long originColumn = static_cast<long>(DeviceDot(page.logicalLeft + raster->left, deviceDpi));
    // Raster graphics are clipped to the logical page.
    const long clipLeft = static_cast<long>(DeviceDot(page.logicalLeft, deviceDpi));
    const long clipRight = static_cast<long>(DeviceDot(page.logicalLeft + page.logicalWidth, deviceDpi));
    const long sourceDots = static_cast<long>(std::min<int64_t>(env->sourceWidth, 1L << 30));
    SetUpColumns(&raster->columns, canvas, originColumn, clipLeft, clipRight, sourceDots, raster->dpi, deviceDpi);
    // One byte more than the dots need, so that the buffer is never empty.
    raster->seed.assign(static_cast<size_t>((raster->columns.dots + 7) / 8 + 1), 0);
}

void PrintSeedRow(RasterSession *raster, PageCanvas *canvas, int64_t times) {
    if (raster->heightLimit > 0) times = std::min(times, raster->heightLimit - raster->rows);
    for (int64_t t = 0; t < times; ++t) {
        int64_t top = 0;
        int64_t bottom = 0;
        RowSpan(raster->originRow, raster->rows, raster->dpi, raster->deviceDpi, &top, &bottom);
        if (top >= canvas->height) {
            // Below the page nothing shows: count the rest at once.
            raster->rows = std::min(raster->rows + (times - t), kRowLimit);
            return;
        }
        PaintRasterRow(canvas, &raster->columns, raster->seed.data(), top, bottom);
        ++raster->rows;
    }
}

void SkipRows(RasterSession *raster, int64_t rows) {
    if (rows > 0) raster->rows = std::min(raster->rows + rows, kRowLimit);
    std::fill(raster->seed.begin(), raster->seed.end(), 0);
}

void EndRaster(RasterSession *raster, PrintEnvironment *env) {
    if (!raster->active) return;
    raster->active = false;
    int64_t rows = raster->rows;
    if (raster->heightLimit > 0) rows = raster->heightLimit;
    const int64_t rowHeight = kUnitsPerInch / raster->dpi;
    const int64_t y = raster->top + std::min(rows, kRowLimit) * rowHeight;
    env->y = std::min(y, env->page->height);
    env->x = raster->left;
}
