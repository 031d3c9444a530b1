// fonttosfp's writer of a character on odd shapes: whatever its size, dots
// and offsets, the ESC*c#E and ESC(s#W commands it writes read back,
// through the tests' own reader of HP's layout, as the same dots at the
// same offsets; it takes class 2 only when that is smaller than class 1,
// and no command carries more than 32767 bytes.
//
// The input: width and height (two bytes each, kept to 1..1024 and 1..320:
// up to 40960 bytes, past one command, yet quick to check), left and
// top offsets and the advance (two bytes each, signed), a byte that says
// how the rest makes the dots (even: the rest's bits, row after row, over
// and over; odd: the rest's bytes as lengths of runs of white and black),
// then the rest.
#include <cstdint>
#include <string>

#include "fontmaker/soft_font_records.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/sfp_reader.h"

namespace {

constexpr size_t kHeadBytes = 11;
constexpr int kMaxWidth = 1024;
constexpr int kMaxHeight = 320;

int Word(const uint8_t *data) { return data[0] << 8 | data[1]; }
int SignedWord(const uint8_t *data) { return static_cast<int16_t>(Word(data)); }

BitMatrix DotsOf(int width, int height, bool runs, const uint8_t *data, size_t size) {
    BitMatrix dots(width, height);
    if (size == 0) return dots;
    if (!runs) {
        for (size_t i = 0; i < dots.dots.size(); ++i) dots.dots[i] = ((data[(i / 8) % size] >> (7 - i % 8)) & 1) != 0;
        return dots;
    }
    size_t i = 0;
    bool black = false;
    for (size_t k = 0; i < dots.dots.size(); ++k, black = !black) {
        const size_t run = data[k % size];
        for (size_t n = 0; n < run && i < dots.dots.size(); ++n) dots.dots[i++] = black;
        if (k > dots.dots.size() * 2) break;  // runs of none only
    }
    return dots;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < kHeadBytes) return 0;
    const int width = Word(data) % kMaxWidth + 1;
    const int height = Word(data + 2) % kMaxHeight + 1;
    GlyphBitmap glyph;
    glyph.width = width;
    glyph.height = height;
    glyph.left = SignedWord(data + 4) / 2;  // -16384..16383
    glyph.top = SignedWord(data + 6) / 2;
    glyph.advance = static_cast<long>(SignedWord(data + 8)) * 16;  // whole quarter dots
    const BitMatrix dots = DotsOf(width, height, (data[10] & 1) != 0, data + kHeadBytes, size - kHeadBytes);
    glyph.rows.assign(static_cast<size_t>(glyph.RowBytes()) * static_cast<size_t>(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (dots.at(x, y))
                glyph.rows[static_cast<size_t>(y * glyph.RowBytes() + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    FUZZ_CHECK(CharacterLimitBreach(glyph).empty());

    std::string out;
    const int characterClass = AppendCharacter(&out, 200, glyph);
    const size_t compressed = CompressedRows(glyph).size();
    FUZZ_CHECK(characterClass == (compressed < glyph.rows.size() ? kCharacterClassCompressed : kCharacterClassBitmap));
    // Command by command, stepping over each one's data: the data may hold
    // the bytes of a command's start.
    size_t at = out.find("\x1b(s");
    FUZZ_CHECK(at != std::string::npos);
    while (at < out.size()) {
        FUZZ_CHECK(out.compare(at, 3, "\x1b(s") == 0);
        long count = 0;
        size_t digit = at + 3;
        for (; digit < out.size() && out[digit] >= '0' && out[digit] <= '9'; ++digit) {
            count = count * 10 + (out[digit] - '0');
            FUZZ_CHECK(count <= kMaxCommandBytes);
        }
        FUZZ_CHECK(digit > at + 3 && digit < out.size() && out[digit] == 'W');
        at = digit + 1 + static_cast<size_t>(count);
    }
    FUZZ_CHECK(at == out.size());

    const SfpFont sfp = ReadSfp(out);
    FUZZ_CHECK(sfp.error.empty());
    FUZZ_CHECK(sfp.characters.size() == 1 && sfp.characters.count(200) == 1);
    const SfpCharacter &c = sfp.characters.at(200);
    FUZZ_CHECK(c.characterClass == characterClass);
    FUZZ_CHECK(c.left == glyph.left && c.top == glyph.top);
    FUZZ_CHECK(c.deltaX == SignedWord(data + 8));
    FUZZ_CHECK(c.dots == dots);
    return 0;
}
