// pcltopbm's soft font reader and store on arbitrary font data: records of
// a kind byte, a 16-bit length and that many bytes, taken as font headers,
// character blocks, character codes and font control values, as the
// download commands hand them over. The store's count of bytes agrees with
// its fonts and stays within its limit; every character's blocks cover the
// dots of its bitmap made the plain way, and draw the dots its rows drawn
// one at a time do; drawn in the orientation and at the resolution the
// first byte picks, its dots stay on the logical page.
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "preview/font_store.h"
#include "preview/page_canvas.h"
#include "preview/page_geometry.h"
#include "preview/text_printing.h"
#include "tests/support/character_reference.h"

namespace {

// Small enough that the limit is met, and that every bitmap is quick to draw.
constexpr long kLimit = 1L << 20;

void CheckStore(const FontStore &store) {
    long sum = 0;
    for (const auto &font : store.fonts) sum += font.second.bytes;
    FUZZ_CHECK(sum == store.bytes);
    FUZZ_CHECK(store.bytes >= 0 && store.bytes <= store.limit);
}

// The blocks cover the dots of the character's bitmap made the plain way,
// neither overlapping nor touching in a row.
void CheckBlocks(const StoredCharacter &c) {
    const CharacterDescriptor &d = c.descriptor;
    const long length = static_cast<long>(c.data.size());
    const std::vector<unsigned char> bitmap = ReferenceCharacterBitmap(d, c.data.data(), length);
    FUZZ_CHECK(BlocksBitmap(d, c.data.data(), length) == bitmap);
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
    PageCanvas canvas, rowByRow;
    FUZZ_CHECK(ResizeCanvas(&canvas, static_cast<long>(DeviceDot(page.width, dpi)),
                            static_cast<long>(DeviceDot(page.height, dpi))) == 0);
    FUZZ_CHECK(ResizeCanvas(&rowByRow, canvas.width, canvas.height) == 0);
    int64_t x = logical.width / 3;
    const int64_t y = logical.length / 2;
    for (auto &font : store.fonts) {
        if (!font.second.bitmap) continue;
        FUZZ_CHECK(font.second.header.xResolution >= 1 && font.second.header.yResolution >= 1);
        for (auto &entry : font.second.characters) {
            const StoredCharacter *c = CharacterToPrint(store, font.first, entry.first);
            FUZZ_CHECK(c == &entry.second);
            CheckBlocks(*c);
            const int xResolution = font.second.header.xResolution;
            const int yResolution = font.second.header.yResolution;
            DrawCharacter(&canvas, logical, x, y, *c, xResolution, yResolution, dpi);
            // The same dots as its rows drawn one at a time.
            const StoredCharacter rows = RowByRowCharacter(
                c->descriptor, ReferenceCharacterBitmap(c->descriptor, c->data.data(), static_cast<long>(c->data.size())));
            DrawCharacter(&rowByRow, logical, x, y, rows, xResolution, yResolution, dpi);
            x += kUnitsPerInch / 7;
            if (x > logical.width) x = -kUnitsPerInch;
        }
    }
    FUZZ_CHECK(std::memcmp(canvas.bits.data(), rowByRow.bits.data(), static_cast<size_t>(canvas.rowBytes * canvas.height)) == 0);
    const DotBox box = BoundingBox(canvas);
    if (box.width > 0) {
        FUZZ_CHECK(box.left >= DeviceDot(logical.left, dpi) && box.left + box.width <= DeviceDot(logical.right, dpi));
        FUZZ_CHECK(box.top >= DeviceDot(logical.top, dpi) && box.top + box.height <= DeviceDot(logical.bottom, dpi));
    }
    return 0;
}
