#include "tests/support/pcl_render.h"

#include <gtest/gtest.h>

#include "tests/support/files.h"
#include "tests/support/pcl_memory_stream.h"

namespace {

int CollectPage(void *context, const PageCanvas &canvas, const DotBox &) {
    Dots dots;
    for (long y = 0; y < canvas.height; ++y)
        for (long x = 0; x < canvas.width; ++x)
            if ((canvas.bits[static_cast<size_t>(y * canvas.rowBytes + x / 8)] & (0x80 >> (x % 8))) != 0)
                dots.insert({x, y});
    static_cast<std::vector<Dots> *>(context)->push_back(dots);
    return 0;
}

}  // namespace

Rendered RenderWith(const std::string &stream, const PreviewSettings &settings, Reading reading) {
    Rendered r{kRenderFailed, {}, ""};
    EXPECT_EQ(RenderMemoryPcl(reinterpret_cast<const unsigned char *>(stream.data()), static_cast<long>(stream.size()),
                              reading.capacity, reading.piece, reading.failAfter, settings, CollectPage, &r.pages,
                              &r.status, &r.messages),
              0);
    return r;
}

Rendered Render(const std::string &stream, int resolution, Reading reading) {
    PreviewSettings settings;
    settings.resolution = resolution;
    settings.page = PageByName("letter");
    return RenderWith(stream, settings, reading);
}

std::string Row(const std::string &bytes) { return Esc("ESC*b" + std::to_string(bytes.size()) + "W") + bytes; }

std::string DotRaster(const std::string &bytes) { return Esc("ESC*t300RESC*r1A") + Row(bytes) + Esc("ESC*rB"); }

Dots Picture(long left, long top, const std::vector<std::string> &rows) {
    Dots dots;
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            if (rows[y][x] == '#') dots.insert({left + static_cast<long>(x), top + static_cast<long>(y)});
    return dots;
}
