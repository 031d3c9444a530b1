#include "preview/page_geometry.h"

#include <cstring>

namespace {

// PCL gives page sizes and logical page insets in 300 dpi dots.
constexpr int64_t kUnitsPer300Dot = kUnitsPerInch / 300;

constexpr PageGeometry Page(const char *name, int code, int64_t width, int64_t height, int64_t left,
                            int64_t logicalWidth) {
    return PageGeometry{name, code, width * kUnitsPer300Dot, height * kUnitsPer300Dot, left * kUnitsPer300Dot,
                        logicalWidth * kUnitsPer300Dot};
}

constexpr PageGeometry kPages[] = {
    Page("letter", 2, 2550, 3300, 75, 2400),
    Page("legal", 3, 2550, 4200, 75, 2400),
    Page("a4", 26, 2480, 3508, 71, 2338),
    Page("executive", 1, 2175, 3150, 75, 2025),
};

}  // namespace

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
