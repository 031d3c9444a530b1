#include "preview/page_canvas.h"

#include <algorithm>
#include <cstring>

#include "preview/page_geometry.h"

int ResizeCanvas(PageCanvas *canvas, long width, long height) {
    if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > kMaxPageDots) return -1;
    canvas->width = width;
    canvas->height = height;
    canvas->rowBytes = (width + 7) / 8;
    canvas->firstRow = 0;
    canvas->endRow = 0;
    return canvas->bits.Allocate(static_cast<size_t>(canvas->rowBytes) * static_cast<size_t>(height)) ? 0 : -1;
}

void ClearCanvas(PageCanvas *canvas) {
    if (canvas->endRow > canvas->firstRow) {
        std::memset(canvas->bits.data() + canvas->firstRow * canvas->rowBytes, 0,
                    static_cast<size_t>((canvas->endRow - canvas->firstRow) * canvas->rowBytes));
    }
    canvas->firstRow = 0;
    canvas->endRow = 0;
}

bool CanvasHasDots(const PageCanvas &canvas) {
    // Stops at the first dot: the rows above it are all that is read.
    const unsigned char *from = canvas.bits.data() + canvas.firstRow * canvas.rowBytes;
    const unsigned char *to = canvas.bits.data() + canvas.endRow * canvas.rowBytes;
    return std::find_if(from, to, [](unsigned char byte) { return byte != 0; }) != to;
}

namespace {

// Rows [top, bottom) may hold dots from now on.
void MarkRows(PageCanvas *canvas, long top, long bottom) {
    if (canvas->endRow == canvas->firstRow) {
        canvas->firstRow = top;
        canvas->endRow = bottom;
    } else {
        canvas->firstRow = std::min(canvas->firstRow, top);
        canvas->endRow = std::max(canvas->endRow, bottom);
    }
}

}  // namespace

void PaintRows(PageCanvas *canvas, const unsigned char *line, long byteFrom, long byteTo, long top, long bottom) {
    top = std::max(top, 0L);
    bottom = std::min(bottom, canvas->height);
    if (top >= bottom || byteFrom >= byteTo) return;
    MarkRows(canvas, top, bottom);
    for (long y = top; y < bottom; ++y) {
        unsigned char *out = canvas->bits.data() + y * canvas->rowBytes;
        for (long b = byteFrom; b < byteTo; ++b) out[b] |= line[b];
    }
}

DotBox BoundingBox(const PageCanvas &canvas) {
    DotBox box{0, 0, 0, 0};
    long top = -1;
    long bottom = -1;
    long leftByte = canvas.rowBytes;
    long rightByte = -1;
    for (long y = canvas.firstRow; y < canvas.endRow; ++y) {
        const unsigned char *row = canvas.bits.data() + y * canvas.rowBytes;
        long first = 0;
        while (first < canvas.rowBytes && row[first] == 0) ++first;
        if (first == canvas.rowBytes) continue;
        long last = canvas.rowBytes - 1;
        while (row[last] == 0) --last;
        if (top < 0) top = y;
        bottom = y;
        leftByte = std::min(leftByte, first);
        rightByte = std::max(rightByte, last);
    }
    if (top < 0) return box;
    // The exact columns within the outermost bytes.
    int leftBit = 8;
    int rightBit = -1;
    for (long y = top; y <= bottom; ++y) {
        const unsigned char *row = canvas.bits.data() + y * canvas.rowBytes;
        for (int bit = 0; bit < 8; ++bit) {
            if ((row[leftByte] & (0x80 >> bit)) != 0) leftBit = std::min(leftBit, bit);
            if ((row[rightByte] & (0x80 >> bit)) != 0) rightBit = std::max(rightBit, bit);
        }
    }
    box.left = leftByte * 8 + leftBit;
    box.top = top;
    box.width = rightByte * 8 + rightBit + 1 - box.left;
    box.height = bottom + 1 - top;
    return box;
}

void SetUpColumns(ColumnMap *map, long originColumn, long clipLeft, long clipRight, long sourceDots, int rasterDpi,
                  int deviceDpi) {
    map->originColumn = originColumn;
    map->clipLeft = clipLeft;
    map->clipRight = clipRight;
    map->rasterDpi = rasterDpi;
    map->deviceDpi = deviceDpi;
    // Dots whose first column lies left of clipRight.
    long dots = 0;
    if (map->clipRight > originColumn) {
        const int64_t span = map->clipRight - originColumn;
        dots = static_cast<long>((span * rasterDpi + deviceDpi - 1) / deviceDpi);
    }
    if (sourceDots > 0) dots = std::min(dots, sourceDots);
    map->dots = dots;
    map->starts.resize(static_cast<size_t>(dots) + 1);
    for (size_t i = 0; i < map->starts.size(); ++i) {
        const int64_t column = static_cast<int64_t>(i) * deviceDpi / rasterDpi;
        map->starts[i] = originColumn + static_cast<long>(column);
    }
}

void RowSpan(int64_t k, int rasterDpi, int deviceDpi, int64_t *top, int64_t *bottom) {
    *top = k * deviceDpi / rasterDpi;
    *bottom = std::max(*top + 1, (k + 1) * deviceDpi / rasterDpi);
}

namespace {

// Sets the device columns [from, to) of the line, which lie within the clip.
void SetColumns(ColumnMap *map, long from, long to) {
    unsigned char *line = map->line.data();
    for (long x = from; x < to;) {
        if ((x & 7) == 0 && to - x >= 8) {
            line[x >> 3] = 0xFF;
            x += 8;
        } else {
            line[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
            ++x;
        }
    }
}

// At the raster's own resolution dots map one to one: the row's bytes
// are shifted into place whole. Returns the bytes of line touched.
void ShiftRowIntoLine(ColumnMap *map, const unsigned char *row, long *lineFrom, long *lineTo) {
    const long dots = map->dots;
    const long rowBytes = (dots + 7) / 8;
    const int shift = static_cast<int>(map->originColumn & 7);
    const long base = map->originColumn >> 3;
    const long lineBytes = static_cast<long>(map->line.size());
    unsigned char *line = map->line.data();
    for (long b = 0; b < rowBytes; ++b) {
        unsigned byte = row[b];
        if (b == rowBytes - 1 && (dots & 7) != 0) byte &= 0xFFu << (8 - (dots & 7));
        if (byte == 0) continue;
        line[base + b] |= static_cast<unsigned char>(byte >> shift);
        *lineFrom = std::min(*lineFrom, base + b);
        *lineTo = std::max(*lineTo, base + b + 1);
        const unsigned spill = (byte << (8 - shift)) & 0xFFu;
        if (shift != 0 && spill != 0 && base + b + 1 < lineBytes) {
            line[base + b + 1] |= static_cast<unsigned char>(spill);
            *lineTo = std::max(*lineTo, base + b + 2);
        }
    }
}

}  // namespace

bool NextDotRun(const ColumnMap &map, const unsigned char *row, long *at, long *from, long *to) {
    const long dots = map.dots;
    long i = *at;
    while (i < dots) {
        // Skip blank bytes whole, then find the run of set dots from i.
        if ((i & 7) == 0 && row[i >> 3] == 0) {
            i += 8;
            continue;
        }
        if ((row[i >> 3] & (0x80 >> (i & 7))) == 0) {
            ++i;
            continue;
        }
        long end = i + 1;
        while (end < dots && (row[end >> 3] & (0x80 >> (end & 7))) != 0) ++end;
        // Consecutive dots cover consecutive columns: the run is one span.
        *from = std::max(map.starts[static_cast<size_t>(i)], map.clipLeft);
        *to = std::min(std::max(map.starts[static_cast<size_t>(end) - 1] + 1, map.starts[static_cast<size_t>(end)]),
                       map.clipRight);
        i = end;
        if (*from < *to) {
            *at = i;
            return true;
        }
    }
    *at = i;
    return false;
}

void FillDots(PageCanvas *canvas, long left, long right, long top, long bottom) {
    left = std::max(left, 0L);
    right = std::min(right, canvas->width);
    top = std::max(top, 0L);
    bottom = std::min(bottom, canvas->height);
    if (left >= right || top >= bottom) return;
    MarkRows(canvas, top, bottom);
    const long firstByte = left >> 3;
    const long lastByte = (right - 1) >> 3;
    // The bits of the first and last bytes that the columns cover.
    const auto headMask = static_cast<unsigned char>(0xFF >> (left & 7));
    const auto tailMask = static_cast<unsigned char>(0xFF << (7 - ((right - 1) & 7)));
    for (long y = top; y < bottom; ++y) {
        unsigned char *out = canvas->bits.data() + y * canvas->rowBytes;
        if (firstByte == lastByte) {
            out[firstByte] |= headMask & tailMask;
            continue;
        }
        out[firstByte] |= headMask;
        if (lastByte > firstByte + 1) std::memset(out + firstByte + 1, 0xFF, static_cast<size_t>(lastByte - firstByte - 1));
        out[lastByte] |= tailMask;
    }
}

namespace {

// Scaled or clipped, the row's runs of dots are set span by span. Returns
// the bytes of line touched.
void SetRunsInLine(ColumnMap *map, const unsigned char *row, long *lineFrom, long *lineTo) {
    long at = 0;
    long from = 0;
    long to = 0;
    while (NextDotRun(*map, row, &at, &from, &to)) {
        SetColumns(map, from, to);
        *lineFrom = std::min(*lineFrom, from >> 3);
        *lineTo = std::max(*lineTo, ((to - 1) >> 3) + 1);
    }
}

}  // namespace

void PaintRasterRow(PageCanvas *canvas, ColumnMap *map, const unsigned char *row, int64_t top, int64_t bottom) {
    if (map->dots == 0 || bottom <= 0 || top >= canvas->height) return;
    const long dots = map->dots;
    long lineFrom = canvas->rowBytes;
    long lineTo = 0;
    if (map->rasterDpi == map->deviceDpi && map->originColumn >= map->clipLeft &&
        map->originColumn + dots <= map->clipRight) {
        ShiftRowIntoLine(map, row, &lineFrom, &lineTo);
    } else {
        SetRunsInLine(map, row, &lineFrom, &lineTo);
    }
    if (lineFrom >= lineTo) return;
    PaintRows(canvas, map->line.data(), lineFrom, lineTo, static_cast<long>(std::max<int64_t>(top, 0)),
              static_cast<long>(std::min<int64_t>(bottom, canvas->height)));
    std::memset(map->line.data() + lineFrom, 0, static_cast<size_t>(lineTo - lineFrom));
}
