#include "preview/cursor.h"

#include <algorithm>

#include "common/pcl_scanner.h"

namespace {

constexpr size_t kPushLimit = 20;

int64_t RoundedDiv(int64_t a, int64_t b) {
    // To the nearest, halves away from zero; b > 0.
    return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b);
}

}  // namespace

void ResetEnvironment(PrintEnvironment *env, const PageGeometry *page, Orientation orientation) {
    *env = PrintEnvironment{};
    env->page = page;
    env->orientation = orientation;
    env->logical = LogicalPageOf(*page, orientation);
    env->topMargin = kUnitsPerInch / 2;
    env->hmi = kUnitsPerInch / 10;  // 10 characters per inch
    env->vmi = kUnitsPerInch / 6;   // 6 lines per inch
}

void ChangePage(PrintEnvironment *env, const PageGeometry *page, Orientation orientation) {
    const PrintEnvironment kept = *env;
    ResetEnvironment(env, page, orientation);
    env->pclUnitsPerInch = kept.pclUnitsPerInch;
    env->text = kept.text;
    env->rasterDpi = kept.rasterDpi;
    env->compression = kept.compression;
    env->sourceWidth = kept.sourceWidth;
    env->sourceHeight = kept.sourceHeight;
    env->presentation = kept.presentation;
}

void HomeCursor(const PrintEnvironment &env, Cursor *cursor) {
    cursor->x = env.leftMargin;
    cursor->y = env.topMargin + env.vmi * 3 / 4;
}

void MoveX(const PrintEnvironment &env, Cursor *cursor, int64_t units, bool relative) {
    const int64_t x = relative ? cursor->x + units : units;
    cursor->x = std::clamp<int64_t>(x, 0, env.logical.width);
}

void MoveY(const PrintEnvironment &env, Cursor *cursor, int64_t units, bool relative) {
    const int64_t y = relative ? cursor->y + units : env.topMargin + units;
    cursor->y = std::clamp<int64_t>(y, 0, env.logical.length);
}

int64_t PclUnitsToPage(const PrintEnvironment &env, int64_t value) {
    return RoundedDiv(value * (kUnitsPerInch / env.pclUnitsPerInch), kPclValueScale);
}

int64_t DecipointsToPage(int64_t value) { return RoundedDiv(value * kUnitsPerDecipoint, kPclValueScale); }

void PlaceCursor(const PrintEnvironment &env, Cursor *cursor, int64_t x, int64_t y) {
    cursor->x = std::clamp<int64_t>(x, 0, env.logical.width);
    cursor->y = std::clamp<int64_t>(y, 0, env.logical.length);
}

void PushCursor(Cursor *cursor) {
    if (cursor->pushed.size() >= 2 * kPushLimit) return;
    cursor->pushed.push_back(cursor->x);
    cursor->pushed.push_back(cursor->y);
}

void PopCursor(const PrintEnvironment &env, Cursor *cursor) {
    if (cursor->pushed.empty()) return;
    const int64_t y = cursor->pushed.back();
    cursor->pushed.pop_back();
    const int64_t x = cursor->pushed.back();
    cursor->pushed.pop_back();
    PlaceCursor(env, cursor, x, y);
}

int SupportedRasterDpi(int64_t dpi) {
    static const int kSupported[] = {75, 100, 150, 200, 300, 600};
    for (int supported : kSupported)
        if (dpi <= supported) return supported;
    return 600;
}
