#ifndef PREVIEW_PAGE_CANVAS_H
#define PREVIEW_PAGE_CANVAS_H

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

// Zeroed bytes from calloc: a page's memory comes from the system as
// fresh zero pages, and only the rows drawn on are ever touched.
class DotBits {
public:
    bool Allocate(size_t size) {
        bytes_.reset(static_cast<unsigned char *>(std::calloc(size, 1)));
        return bytes_ != nullptr;
    }
    bool empty() const { return bytes_ == nullptr; }
    unsigned char *data() { return bytes_.get(); }
    const unsigned char *data() const { return bytes_.get(); }
    unsigned char operator[](size_t i) const { return bytes_[i]; }

private:
    struct Free {
        void operator()(unsigned char *p) const { std::free(p); }
    };
    std::unique_ptr<unsigned char[], Free> bytes_;
};

// One page of device dots, 1 = black, rows of packed bytes with the most
// significant bit leftmost (the row layout of raw PBM).
struct PageCanvas {
    long width = 0;
    long height = 0;
    long rowBytes = 0;
    DotBits bits;
    long firstRow = 0;                // rows that may hold dots: [firstRow, endRow)
    long endRow = 0;
};

struct DotBox {
    long left, top, width, height;  // width 0 when the page is blank
};

constexpr int64_t kMaxPageDots = int64_t{1} << 30;

// Sets the size; the page is blank afterwards. Fails (-1) above
// kMaxPageDots or when the memory cannot be had.
int ResizeCanvas(PageCanvas *canvas, long width, long height);
void ClearCanvas(PageCanvas *canvas);
bool CanvasHasDots(const PageCanvas &canvas);

// ORs the bytes [byteFrom, byteTo) of a device row (the page's row layout)
// into the rows [top, bottom), clipped to the page.
void PaintRows(PageCanvas *canvas, const unsigned char *line, long byteFrom, long byteTo, long top, long bottom);

DotBox BoundingBox(const PageCanvas &canvas);

// Scaling of a raster row to device columns. Raster dot i covers the
// columns floor(i*N/r) to floor((i+1)*N/r) - 1 from the raster's left
// edge, at least the first of them when scaling down, so any dot set in a
// cell sets it.
struct ColumnMap {
    long originColumn = 0;  // device column of raster dot 0
    long clipLeft = 0;      // device columns drawn: [clipLeft, clipRight)
    long clipRight = 0;
    long dots = 0;          // raster dots that can reach a drawn column
    int rasterDpi = 300;
    int deviceDpi = 300;
    std::vector<long> starts;  // starts[i] for i in [0, dots]
    std::vector<unsigned char> line;  // the device row being built, blank between rows
};

// Raster dots from originColumn onward, clipped to [clipLeft, clipRight),
// and to sourceDots when that is > 0. The columns may be those of the page
// or distances along any of its edges; line is for PaintRasterRow to fill.
void SetUpColumns(ColumnMap *map, long originColumn, long clipLeft, long clipRight, long sourceDots, int rasterDpi,
                  int deviceDpi);

// Device rows [top, bottom), from the raster's first, that raster row k covers.
void RowSpan(int64_t k, int rasterDpi, int deviceDpi, int64_t *top, int64_t *bottom);

// Paints the raster row (map.dots dots of row), laid rightward on the page,
// on the device rows [top, bottom); map.line is a blank page row.
void PaintRasterRow(PageCanvas *canvas, ColumnMap *map, const unsigned char *row, int64_t top, int64_t bottom);

// The next run of set dots in the raster row from dot *at on: the columns it
// covers within the clip, [*from, *to). False when there is none.
bool NextDotRun(const ColumnMap &map, const unsigned char *row, long *at, long *from, long *to);

// Sets the dots of columns [left, right) in rows [top, bottom), clipped to the page.
void FillDots(PageCanvas *canvas, long left, long right, long top, long bottom);

#endif
