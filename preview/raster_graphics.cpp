#include "preview/raster_graphics.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int64_t kRowLimit = int64_t{1} << 40;  // more rows than any page holds

SheetAxis AxisOf(int stepX, int stepY) { return stepX != 0 ? SheetAxis{false, stepX} : SheetAxis{true, stepY}; }

int64_t On(const SheetAxis &axis, SheetPoint point) { return axis.vertical ? point.y : point.x; }

// The logical page's bounds on the axis's line, low and high.
void Bounds(const LogicalPage &page, const SheetAxis &axis, int64_t *low, int64_t *high) {
    *low = axis.vertical ? page.top : page.left;
    *high = axis.vertical ? page.bottom : page.right;
}

// Device dots [from, to) at distances [near, far) from origin in the axis's direction.
void Span(const SheetAxis &axis, long origin, long near, long far, long *from, long *to) {
    *from = axis.sign > 0 ? origin + near : origin - far;
    *to = axis.sign > 0 ? origin + far : origin - near;
}

bool Rightward(const RasterSession &raster) { return !raster.along.vertical && raster.along.sign > 0; }

// A row laid along any other direction than rightward, on the device dots
// [acrossFrom, acrossTo) across it: each run of dots is a rectangle.
void PaintTurnedRow(RasterSession *raster, PageCanvas *canvas, long acrossFrom, long acrossTo) {
    long at = 0;
    long from = 0;
    long to = 0;
    while (NextDotRun(raster->columns, raster->seed.data(), &at, &from, &to)) {
        long alongFrom = 0;
        long alongTo = 0;
        Span(raster->along, raster->originAlong, from, to, &alongFrom, &alongTo);
        if (raster->along.vertical) FillDots(canvas, acrossFrom, acrossTo, alongFrom, alongTo);
        else FillDots(canvas, alongFrom, alongTo, acrossFrom, acrossTo);
    }
}

}  // namespace

void StartRaster(RasterSession *raster, PrintEnvironment *env, const Cursor &cursor, const PageCanvas &canvas,
                 int deviceDpi, RasterStart how) {
    const LogicalPage &page = env->logical;
    // Along the sheet's width, a raster keeps the half turn of the
    // orientation and drops the quarter turn: in reverse portrait and
    // reverse landscape its rows run leftward and follow each other up.
    const bool onSheet = env->presentation == kPresentSheet || env->orientation == kPortrait;
    const bool landscape = env->orientation == kLandscape || env->orientation == kReverseLandscape;
    const int half = env->orientation == kReversePortrait || env->orientation == kReverseLandscape ? -1 : 1;
    raster->along = onSheet ? SheetAxis{false, half} : AxisOf(page.xStepX, page.xStepY);
    raster->across = onSheet ? SheetAxis{true, half} : AxisOf(page.yStepX, page.yStepY);
    const SheetPoint at = ToSheet(page, cursor.x, cursor.y);
    // Rows begin at the logical page's edge they run away from, or the
    // left margin's distance from it.
    int64_t low = 0;
    int64_t high = 0;
    Bounds(page, raster->along, &low, &high);
    const int64_t edge = raster->along.sign > 0 ? low : high;
    // The left graphics margin of rows laid across a landscape page lies
    // 1/6 inch in from its edge.
    if (how == kStartAtLeftEdge) env->rasterLeft = onSheet && landscape ? kUnitsPerInch / 6 : 0;
    if (how == kStartAtCursor) env->rasterLeft = (On(raster->along, at) - edge) * raster->along.sign;
    raster->active = true;
    raster->dpi = env->rasterDpi;
    raster->deviceDpi = deviceDpi;
    raster->left = edge + raster->along.sign * env->rasterLeft;
    raster->top = On(raster->across, at);
    raster->heightLimit = env->sourceHeight;
    raster->rows = 0;
    raster->originAlong = static_cast<long>(DeviceDot(raster->left, deviceDpi));
    raster->originAcross = static_cast<long>(DeviceDot(raster->top, deviceDpi));
    // Raster graphics are clipped to the logical page.
    const long alongLow = static_cast<long>(DeviceDot(low, deviceDpi));
    const long alongHigh = static_cast<long>(DeviceDot(high, deviceDpi));
    Bounds(page, raster->across, &low, &high);
    raster->acrossLow = static_cast<long>(DeviceDot(low, deviceDpi));
    raster->acrossHigh = static_cast<long>(DeviceDot(high, deviceDpi));
    const long sourceDots = static_cast<long>(std::min<int64_t>(env->sourceWidth, 1L << 30));
    if (Rightward(*raster)) {
        SetUpColumns(&raster->columns, raster->originAlong, alongLow, alongHigh, sourceDots, raster->dpi, deviceDpi);
        raster->columns.line.assign(static_cast<size_t>(canvas.rowBytes), 0);
    } else {
        long nearest = 0;
        long farthest = 0;
        if (raster->along.sign > 0) {
            nearest = alongLow - raster->originAlong;
            farthest = alongHigh - raster->originAlong;
        } else {
            nearest = raster->originAlong - alongHigh;
            farthest = raster->originAlong - alongLow;
        }
        SetUpColumns(&raster->columns, 0, nearest, farthest, sourceDots, raster->dpi, deviceDpi);
    }
    // One byte more than the dots need, so that the buffer is never empty.
    raster->seed.assign(static_cast<size_t>((raster->columns.dots + 7) / 8 + 1), 0);
}

void PrintSeedRow(RasterSession *raster, PageCanvas *canvas, int64_t times) {
    if (raster->heightLimit > 0) times = std::min(times, raster->heightLimit - raster->rows);
    // Rows this far from the first lie beyond the logical page.
    const long beyond = raster->across.sign > 0 ? raster->acrossHigh - raster->originAcross
                                                : raster->originAcross - raster->acrossLow;
    for (int64_t t = 0; t < times; ++t) {
        int64_t near = 0;
        int64_t far = 0;
        RowSpan(raster->rows, raster->dpi, raster->deviceDpi, &near, &far);
        if (near >= beyond) {
            // Beyond the page nothing shows: count the rest at once.
            raster->rows = std::min(raster->rows + (times - t), kRowLimit);
            return;
        }
        long acrossFrom = 0;
        long acrossTo = 0;
        Span(raster->across, raster->originAcross, static_cast<long>(near), static_cast<long>(far), &acrossFrom,
             &acrossTo);
        acrossFrom = std::max(acrossFrom, raster->acrossLow);
        acrossTo = std::min(acrossTo, raster->acrossHigh);
        if (acrossFrom < acrossTo) {
            // Rows run rightward only on a portrait page, from the top down.
            if (Rightward(*raster)) PaintRasterRow(canvas, &raster->columns, raster->seed.data(), acrossFrom, acrossTo);
            else PaintTurnedRow(raster, canvas, acrossFrom, acrossTo);
        }
        ++raster->rows;
    }
}

void SkipRows(RasterSession *raster, int64_t rows) {
    if (rows > 0) raster->rows = std::min(raster->rows + rows, kRowLimit);
    std::fill(raster->seed.begin(), raster->seed.end(), 0);
}

void EndRaster(RasterSession *raster, const PrintEnvironment &env, Cursor *cursor) {
    if (!raster->active) return;
    raster->active = false;
    int64_t rows = raster->rows;
    if (raster->heightLimit > 0) rows = raster->heightLimit;
    const int64_t rowHeight = kUnitsPerInch / raster->dpi;
    const int64_t past = raster->top + raster->across.sign * std::min(rows, kRowLimit) * rowHeight;
    SheetPoint point{raster->left, past};
    if (raster->along.vertical) point = SheetPoint{past, raster->left};
    int64_t x = 0;
    int64_t y = 0;
    FromSheet(env.logical, point, &x, &y);
    PlaceCursor(env, cursor, x, y);
}
