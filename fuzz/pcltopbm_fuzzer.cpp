// pcltopbm's interpreter on an arbitrary stream, at a resolution, page
// mode, starting orientation and quietness chosen by the first byte. It ends, and what it reports agrees with
// what it hands over: pages only when it says it drew, each page's shown
// part inside the page and, as a bounding box, touched by dots on all four
// sides; every message one line; the PBM written as long as its header says.
// The stream is read twice, whole and through a small buffer in short
// reads, and both give the same pages, status and error.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "preview/pbm_writer.h"
#include "preview/pcl_interpreter.h"
#include "tests/support/pcl_memory_stream.h"

namespace {

struct Seen {
    bool wholePage;
    std::vector<uint64_t> pages;  // a digest of each page's shown part
};

bool Dot(const PageCanvas &canvas, long x, long y) {
    return (canvas.bits[static_cast<size_t>(y * canvas.rowBytes + x / 8)] & (0x80 >> (x % 8))) != 0;
}

uint64_t Digest(const PageCanvas &canvas, const DotBox &shown) {
    uint64_t hash = 1469598103934665603ULL;
    auto mix = [&hash](uint64_t v) { hash = (hash ^ v) * 1099511628211ULL; };
    mix(static_cast<uint64_t>(shown.left));
    mix(static_cast<uint64_t>(shown.top));
    mix(static_cast<uint64_t>(shown.width));
    mix(static_cast<uint64_t>(shown.height));
    // The rows that may hold dots, eight bytes at a time.
    const unsigned char *from = canvas.bits.data() + canvas.firstRow * canvas.rowBytes;
    const size_t length = static_cast<size_t>((canvas.endRow - canvas.firstRow) * canvas.rowBytes);
    size_t at = 0;
    for (; at + 8 <= length; at += 8) {
        uint64_t word = 0;
        std::memcpy(&word, from + at, 8);
        if (word != 0) mix(word ^ at);
    }
    for (; at < length; ++at) mix(from[at] ^ (at << 8));
    return hash;
}

// Macros nested two deep let a few kilobytes ask for thousands of pages or
// millions of runs, all of which a printer would print: the search stops a
// stream at this many pages and runs, so that its time goes to finding faults.
constexpr size_t kPageLimit = 64;
constexpr int64_t kMacroRuns = 256;

void CheckShown(Seen *seen, const PageCanvas &canvas, const DotBox &shown) {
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
    if (static_cast<int64_t>(shown.width) * shown.height > (int64_t{1} << 18)) return;
    char *text = nullptr;
    size_t length = 0;
    std::FILE *out = open_memstream(&text, &length);
    FUZZ_CHECK(out != nullptr && WritePbm(out, canvas, shown) == 0);
    std::fclose(out);
    const std::string header = "P4\n" + std::to_string(shown.width) + " " + std::to_string(shown.height) + "\n";
    FUZZ_CHECK(length == header.size() + static_cast<size_t>((shown.width + 7) / 8 * shown.height));
    FUZZ_CHECK(std::memcmp(text, header.data(), header.size()) == 0);
    std::free(text);
}

int CheckPage(void *context, const PageCanvas &canvas, const DotBox &shown) {
    auto *seen = static_cast<Seen *>(context);
    seen->pages.push_back(Digest(canvas, shown));
    CheckShown(seen, canvas, shown);
    return seen->pages.size() < kPageLimit ? 0 : -1;
}

struct Run {
    RenderStatus status;
    Seen seen;
    std::string said;
};

Run Render(const uint8_t *data, size_t size, const PreviewSettings &settings, long capacity, long piece) {
    Run run{kRenderFailed, Seen{settings.page != nullptr, {}}, ""};
    FUZZ_CHECK(RenderMemoryPcl(data, static_cast<long>(size), capacity, piece, -1, settings, CheckPage, &run.seen,
                               &run.status, &run.said) == 0);
    return run;
}

std::string LastLine(const std::string &said) {
    if (said.size() < 2) return said;
    const size_t end = said.size() - 1;
    const size_t start = said.rfind('\n', end - 1);
    return said.substr(start == std::string::npos ? 0 : start + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    static const int kResolutions[] = {300, 75, 150, 200, 600, 100, 97, 1};
    PreviewSettings settings;
    settings.resolution = kResolutions[data[0] & 7];
    const int page = (data[0] >> 3) & 3;
    settings.page = page == 3 ? PageByName("a4") : page == 2 ? PageByName("com10") : nullptr;
    settings.orientation = static_cast<Orientation>((data[0] >> 5) & 3);
    settings.quiet = (data[0] & 0x80) != 0;
    settings.macroRuns = kMacroRuns;

    const Run whole = Render(data + 1, size - 1, settings, kInputBufferSize, kInputBufferSize);
    const RenderStatus status = whole.status;
    const std::string &said = whole.said;
    FUZZ_CHECK(status == kRenderDone || status == kRenderNothing || status == kRenderFailed ||
               (status == kRenderSinkFailed && whole.seen.pages.size() == kPageLimit));
    if (status == kRenderDone) FUZZ_CHECK(!whole.seen.pages.empty());
    if (status == kRenderNothing)
        FUZZ_CHECK(whole.seen.pages.empty() && said.find("draws nothing") != std::string::npos);
    if (status == kRenderFailed) FUZZ_CHECK(!said.empty());
    // Quiet, only errors are said: the last line, if any, and nothing before it.
    if (settings.quiet && status == kRenderDone) FUZZ_CHECK(said.empty());
    // Each message is one whole line of its own.
    for (size_t at = 0; at < said.size();) {
        FUZZ_CHECK(said.compare(at, 10, "pcltopbm: ") == 0);
        const size_t end = said.find('\n', at);
        FUZZ_CHECK(end != std::string::npos);
        at = end + 1;
    }

    // Through a 16-byte buffer, data longer than that is read through in
    // pieces; the reads of at most 5 bytes cut commands anywhere. Notices
    // about a command whose data turns out cut short may come before the
    // error there, so only the error is compared on failure.
    const Run pieces = Render(data + 1, size - 1, settings, 16, 5);
    FUZZ_CHECK(pieces.status == status);
    FUZZ_CHECK(pieces.seen.pages == whole.seen.pages);
    if (status == kRenderFailed) FUZZ_CHECK(LastLine(pieces.said) == LastLine(said));
    else FUZZ_CHECK(pieces.said == said);
    return 0;
}
