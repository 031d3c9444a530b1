// pcltopbm's interpreter on an arbitrary stream, at a resolution and page
// mode chosen by the first byte. It ends, and what it reports agrees with
// what it hands over: pages only when it says it drew, each page's shown
// part inside the page and, as a bounding box, touched by dots on all four
// sides; every message one line; the PBM written as long as its header says.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "preview/pbm_writer.h"
#include "preview/pcl_interpreter.h"

namespace {

struct Seen {
    bool wholePage;
    long pages;
};

bool Dot(const PageCanvas &canvas, long x, long y) {
    return (canvas.bits[static_cast<size_t>(y * canvas.rowBytes + x / 8)] & (0x80 >> (x % 8))) != 0;
}

int CheckPage(void *context, const PageCanvas &canvas, const DotBox &shown) {
    auto *seen = static_cast<Seen *>(context);
    ++seen->pages;
    FUZZ_CHECK(shown.width > 0 && shown.height > 0);
    FUZZ_CHECK(shown.left >= 0 && shown.top >= 0);
    FUZZ_CHECK(shown.left + shown.width <= canvas.width && shown.top + shown.height <= canvas.height);
    if (seen->wholePage) {
        FUZZ_CHECK(shown.width == canvas.width && shown.height == canvas.height);
    } else {
        bool top = false, bottom = false, left = false, right = false;
        for (long x = shown.left; x < shown.left + shown.width; ++x) {
            top = top || Dot(canvas, x, shown.top);
            bottom = bottom || Dot(canvas, x, shown.top + shown.height - 1);
        }
        for (long y = shown.top; y < shown.top + shown.height; ++y) {
            left = left || Dot(canvas, shown.left, y);
            right = right || Dot(canvas, shown.left + shown.width - 1, y);
        }
        FUZZ_CHECK(top && bottom && left && right);
    }
    // Writing whole pages of a megabyte each would slow the search down
    // more than it finds; the writer's shifting is tried on the smaller ones.
    if (static_cast<int64_t>(shown.width) * shown.height > (int64_t{1} << 18)) return 0;
    char *text = nullptr;
    size_t length = 0;
    std::FILE *out = open_memstream(&text, &length);
    FUZZ_CHECK(out != nullptr && WritePbm(out, canvas, shown) == 0);
    std::fclose(out);
    const std::string header = "P4\n" + std::to_string(shown.width) + " " + std::to_string(shown.height) + "\n";
    FUZZ_CHECK(length == header.size() + static_cast<size_t>((shown.width + 7) / 8 * shown.height));
    FUZZ_CHECK(std::memcmp(text, header.data(), header.size()) == 0);
    std::free(text);
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    static const int kResolutions[] = {300, 75, 150, 200, 600, 100, 97, 1};
    PreviewSettings settings;
    settings.resolution = kResolutions[data[0] & 7];
    settings.page = (data[0] & 0x18) == 0x18 ? PageByName("a4") : nullptr;
    Seen seen{settings.page != nullptr, 0};

    char *text = nullptr;
    size_t length = 0;
    std::FILE *messages = open_memstream(&text, &length);
    FUZZ_CHECK(messages != nullptr);
    const RenderStatus status = RenderPcl(data + 1, static_cast<long>(size - 1), settings, CheckPage, &seen, messages);
    std::fclose(messages);
    const std::string said(text, length);
    std::free(text);

    FUZZ_CHECK(status == kRenderDone || status == kRenderNothing || status == kRenderFailed);
    if (status == kRenderDone) FUZZ_CHECK(seen.pages > 0);
    if (status == kRenderNothing) FUZZ_CHECK(seen.pages == 0 && said.find("draws nothing") != std::string::npos);
    if (status == kRenderFailed) FUZZ_CHECK(!said.empty());
    // Each message is one whole line of its own.
    for (size_t at = 0; at < said.size();) {
        FUZZ_CHECK(said.compare(at, 10, "pcltopbm: ") == 0);
        const size_t end = said.find('\n', at);
        FUZZ_CHECK(end != std::string::npos);
        at = end + 1;
    }
    return 0;
}
