// pcltopbm's soft font reader and store on arbitrary font data: records of
// a kind byte, a 16-bit length and that many bytes, taken as font headers,
// character blocks, character codes and font control values, as the
// download commands hand them over. The store's count of bytes agrees with
// its fonts and stays within its limit; every character's bitmap has the
// size its descriptor gives and no dots in the padding; drawn in the
// orientation and at the resolution the first byte picks, its dots stay
// on the logical page.
#include <cstdint>
#include <algorithm>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "preview/font_store.h"
#include "preview/page_canvas.h"
#include "preview/page_geometry.h"
#include "preview/text_printing.h"

namespace {

// Small enough that the limit is met, and that every bitmap is quick to draw.
constexpr long kLimit = 1L << 20;

void CheckStore(const FontStore &store) {
    long sum = 0;
    for (const auto &font : store.fonts) sum += font.second.bytes;
    FUZZ_CHECK(sum == store.bytes);
    FUZZ_CHECK(store.bytes >= 0 && store.bytes <= store.limit);
}

void CheckBitmap(const StoredCharacter &c) {
    const CharacterDescriptor &d = c.descriptor;
    const long rowBytes = BitmapRowBytes(d.width);
    FUZZ_CHECK(static_cast<long>(c.bits.size()) == rowBytes * d.height);
    const int spare = static_cast<int>(rowBytes * 8 - d.width);
    if (spare == 0) return;
    const unsigned mask = (1U << spare) - 1;
    for (long row = 0; row < d.height; ++row)
        FUZZ_CHECK((c.bits[static_cast<size_t>(row * rowBytes + rowBytes - 1)] & mask) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    static const int kResolutions[] = {300, 75, 600, 97};
    const int dpi = kResolutions[data[0] & 3];
    const auto orientation = static_cast<Orientation>((data[0] >> 2) & 3);
    FontStore store;
    store.limit = kLimit;
    size_t at = 1;
    while (at + 3 <= size) {
        const int kind = data[at] & 7;
        const size_t length = std::min<size_t>(static_cast<size_t>(data[at + 1]) << 8 | data[at + 2], size - at - 3);
        const unsigned char *bytes = data + at + 3;
        at += 3 + length;
        CommandData piece = WholeData(bytes, static_cast<long>(length));
        const int64_t value = length >= 2 ? (bytes[0] << 8 | bytes[1]) : 0;
        switch (kind) {
        case 0: StoreFontHeader(&store, &piece, static_cast<long>(length)); break;
        case 1:
        case 2: StoreCharacter(&store, &piece, static_cast<long>(length)); break;
        case 3: SetCharacterCode(&store, value); break;
        case 4: SetFontId(&store, value & 7); break;
        case 5: FontControl(&store, value & 7, static_cast<int>(value >> 8) & 7); break;
        default: DeleteTemporaryFonts(&store); break;
        }
        CheckStore(store);
    }

    const PageGeometry &page = *PageByName("com10");
    const LogicalPage logical = LogicalPageOf(page, orientation);
    PageCanvas canvas;
    FUZZ_CHECK(ResizeCanvas(&canvas, static_cast<long>(DeviceDot(page.width, dpi)),
                            static_cast<long>(DeviceDot(page.height, dpi))) == 0);
    int64_t x = logical.width / 3;
    const int64_t y = logical.length / 2;
    for (auto &font : store.fonts) {
        if (!font.second.bitmap) continue;
        FUZZ_CHECK(font.second.header.xResolution >= 1 && font.second.header.yResolution >= 1);
        for (auto &entry : font.second.characters) {
            const StoredCharacter *c = CharacterToPrint(&store, font.first, entry.first);
            FUZZ_CHECK(c == &entry.second);
            CheckBitmap(*c);
            DrawCharacter(&canvas, logical, x, y, *c, font.second.header.xResolution, font.second.header.yResolution,
                          dpi);
            x += kUnitsPerInch / 7;
            if (x > logical.width) x = -kUnitsPerInch;
        }
    }
    const DotBox box = BoundingBox(canvas);
    if (box.width > 0) {
        FUZZ_CHECK(box.left >= DeviceDot(logical.left, dpi) && box.left + box.width <= DeviceDot(logical.right, dpi));
        FUZZ_CHECK(box.top >= DeviceDot(logical.top, dpi) && box.top + box.height <= DeviceDot(logical.bottom, dpi));
    }
    return 0;
}
