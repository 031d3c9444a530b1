#include "preview/page_geometry.h"

#include <cstring>

namespace {

// PCL gives page sizes and logical page insets in 300 dpi dots.
constexpr int64_t kUnitsPer300Dot = kUnitsPerInch / 300;

constexpr PageGeometry Page(const char *name, int code, int64_t width, int64_t height, int64_t portraitInset,
                            int64_t portraitWidth, int64_t landscapeInset, int64_t landscapeWidth) {
    return PageGeometry{name,
                        code,
                        width * kUnitsPer300Dot,
                        height * kUnitsPer300Dot,
                        portraitInset * kUnitsPer300Dot,
                        portraitWidth * kUnitsPer300Dot,
                        landscapeInset * kUnitsPer300Dot,
                        landscapeWidth * kUnitsPer300Dot};
}

// HP's logical page dimensions at 300 dpi: a quarter inch from the long
// edges and 0.2 inch from the short ones on inch-sized sheets, 6 and 5 mm
// on metric ones.
constexpr PageGeometry kPages[] = {
    Page("letter", 2, 2550, 3300, 75, 2400, 60, 3180),
    Page("legal", 3, 2550, 4200, 75, 2400, 60, 4080),
    Page("a4", 26, 2480, 3508, 71, 2338, 59, 3389),
    Page("executive", 1, 2175, 3150, 75, 2025, 60, 3030),
    Page("com10", 81, 1237, 2850, 75, 1087, 60, 2730),
    Page("monarch", 80, 1162, 2250, 75, 1012, 60, 2130),
    Page("dl", 90, 1299, 2598, 71, 1157, 59, 2480),
    Page("c5", 91, 1913, 2704, 71, 1771, 59, 2586),
};

const char *const kOrientationNames[] = {"portrait", "landscape", "reverse-portrait", "reverse-landscape"};

}  // namespace

LogicalPage LogicalPageOf(const PageGeometry &page, Orientation orientation) {
    LogicalPage p{};
    const bool turned = orientation == kLandscape || orientation == kReverseLandscape;
    if (turned) {
        p.left = 0;
        p.right = page.width;
        p.top = page.landscapeInset;
        p.bottom = page.landscapeInset + page.landscapeWidth;
        p.width = page.landscapeWidth;
        p.length = page.width;
    } else {
        p.left = page.portraitInset;
        p.right = page.portraitInset + page.portraitWidth;
        p.top = 0;
        p.bottom = page.height;
        p.width = page.portraitWidth;
        p.length = page.height;
    }
    // Each orientation turns the one before a quarter counter-clockwise:
    // the top left corner of the logical page goes round the sheet.
    struct Turn {
        bool right, bottom;  // which corner x = y = 0 is
        int xStepX, xStepY, yStepX, yStepY;
    };
    static const Turn kTurns[] = {
        {false, false, 1, 0, 0, 1},    // portrait
        {false, true, 0, -1, 1, 0},    // landscape: x runs up the sheet, y to the right
        {true, true, -1, 0, 0, -1},    // reverse portrait
        {true, false, 0, 1, -1, 0},    // reverse landscape: x runs down, y to the left
    };
    const Turn &turn = kTurns[orientation];
    p.originX = turn.right ? p.right : p.left;
    p.originY = turn.bottom ? p.bottom : p.top;
    p.xStepX = turn.xStepX;
    p.xStepY = turn.xStepY;
    p.yStepX = turn.yStepX;
    p.yStepY = turn.yStepY;
    return p;
}

SheetPoint ToSheet(const LogicalPage &page, int64_t x, int64_t y) {
    return SheetPoint{page.originX + x * page.xStepX + y * page.yStepX, page.originY + x * page.xStepY + y * page.yStepY};
}

void FromSheet(const LogicalPage &page, SheetPoint point, int64_t *x, int64_t *y) {
    // The steps form a rotation: its inverse is its transpose.
    const int64_t dx = point.x - page.originX;
    const int64_t dy = point.y - page.originY;
    *x = dx * page.xStepX + dy * page.xStepY;
    *y = dx * page.yStepX + dy * page.yStepY;
}

const PageGeometry *PageByName(const char *name) {
    for (const PageGeometry &page : kPages)
        if (std::strcmp(page.name, name) == 0) return &page;
    return nullptr;
}

const PageGeometry *PageByCode(int64_t pclCode) {
    for (const PageGeometry &page : kPages)
        if (page.pclCode == pclCode) return &page;
    return nullptr;
}

const PageGeometry *DefaultPage() { return &kPages[0]; }

int OrientationByName(const char *name) {
    for (int i = 0; i < 4; ++i)
        if (std::strcmp(kOrientationNames[i], name) == 0) return i;
    return -1;
}

int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if (a % b != 0 && a < 0) --q;
    return q;
}

int64_t DeviceDot(int64_t units, int dotsPerInch) {
    // ceil(units * dpi / kUnitsPerInch - 1/2), in integers.
    const int64_t numerator = 2 * units * dotsPerInch - kUnitsPerInch;
    const int64_t denominator = 2 * kUnitsPerInch;
    return -FloorDiv(-numerator, denominator);
}
