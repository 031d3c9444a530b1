#include "preview/cursor.h"

#include <algorithm>

#include "preview/pcl_scanner.h"

namespace {

constexpr size_t kPushLimit = 20;

int64_t RoundedDiv(int64_t a, int64_t b) {
    // To the nearest, halves away from zero; b > 0.
    return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b);
}

}  // namespace

void ResetEnvironment(PrintEnvironment *env, const PageGeometry *page) {
    *env = PrintEnvironment{};
    env->page = page;
    env->topMargin = kUnitsPerInch / 2;
    env->hmi = kUnitsPerInch / 10;  // 10 characters per inch
    env->vmi = kUnitsPerInch / 6;   // 6 lines per inch
    HomeCursor(env);
}

void HomeCursor(PrintEnvironment *env) {
    env->x = env->leftMargin;
    env->y = env->topMargin + env->vmi * 3 / 4;
}

void MoveX(PrintEnvironment *env, int64_t units, bool relative) {
    const int64_t x = relative ? env->x + units : units;
    env->x = std::clamp<int64_t>(x, 0, env->page->logicalWidth);
}

void MoveY(PrintEnvironment *env, int64_t units, bool relative) {
    const int64_t y = relative ? env->y + units : env->topMargin + units;
    env->y = std::clamp<int64_t>(y, 0, env->page->height);
}

int64_t PclUnitsToPage(const PrintEnvironment &env, int64_t value) {
    return RoundedDiv(value * (kUnitsPerInch / env.pclUnitsPerInch), kPclValueScale);
}

int64_t DecipointsToPage(int64_t value) { return RoundedDiv(value * kUnitsPerDecipoint, kPclValueScale); }

void PushCursor(PrintEnvironment *env) {
    if (env->pushed.size() >= 2 * kPushLimit) return;
    env->pushed.push_back(env->x);
    env->pushed.push_back(env->y);
}

void PopCursor(PrintEnvironment *env) {
    if (env->pushed.empty()) return;
    env->y = std::clamp<int64_t>(env->pushed.back(), 0, env->page->height);
    env->pushed.pop_back();
    env->x = std::clamp<int64_t>(env->pushed.back(), 0, env->page->logicalWidth);
    env->pushed.pop_back();
}

int SupportedRasterDpi(int64_t dpi) {
    static const int kSupported[] = {75, 100, 150, 200, 300, 600};
    for (int supported : kSupported)
        if (dpi <= supported) return supported;
    return 600;
}
