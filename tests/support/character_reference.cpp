#include "tests/support/character_reference.h"

#include <algorithm>
#include <cstring>

namespace {

bool Dot(const std::vector<unsigned char> &bits, long rowBytes, long x, long y) {
    return (bits[static_cast<size_t>(y * rowBytes + x / 8)] & (0x80U >> (x % 8))) != 0;
}

void SetDot(std::vector<unsigned char> *bits, long rowBytes, long x, long y) {
    (*bits)[static_cast<size_t>(y * rowBytes + x / 8)] |= static_cast<unsigned char>(0x80U >> (x % 8));
}

}  // namespace

std::vector<unsigned char> ReferenceCharacterBitmap(const CharacterDescriptor &d, const unsigned char *data,
                                                    long length) {
    const long rowBytes = BitmapRowBytes(d.width);
    std::vector<unsigned char> bits(static_cast<size_t>(rowBytes * d.height), 0);
    if (d.bitmapClass != 2) {
        for (long i = 0; i < std::min<long>(length, static_cast<long>(bits.size())); ++i) bits[static_cast<size_t>(i)] = data[i];
        for (long y = 0; y < d.height; ++y)
            for (long x = d.width; x < rowBytes * 8; ++x)
                bits[static_cast<size_t>(y * rowBytes + x / 8)] &= static_cast<unsigned char>(~(0x80U >> (x % 8)));
        return bits;
    }
    long at = 0;
    for (long y = 0; y < d.height && at < length;) {
        const long repeats = data[at++];
        long x = 0;
        bool black = false;
        while (x < d.width && at < length) {
            const long end = std::min<long>(x + data[at++], d.width);
            for (; x < end; ++x)
                if (black) SetDot(&bits, rowBytes, x, y);
            black = !black;
        }
        for (long k = 1; k <= repeats && y + k < d.height; ++k)
            std::memcpy(bits.data() + (y + k) * rowBytes, bits.data() + y * rowBytes, static_cast<size_t>(rowBytes));
        y += 1 + repeats;
    }
    return bits;
}

std::vector<unsigned char> BlocksBitmap(const CharacterDescriptor &d, const unsigned char *data, long length) {
    const long rowBytes = BitmapRowBytes(d.width);
    std::vector<unsigned char> bits(static_cast<size_t>(rowBytes * d.height), 0);
    bool sound = true;
    VisitDotBlocks(d, data, length, [&](const DotBlock &b) {
        if (b.top < 0 || b.bottom > d.height || b.top >= b.bottom || b.left < 0 || b.right > d.width ||
            b.left >= b.right) {
            sound = false;
            return;
        }
        for (long y = b.top; y < b.bottom; ++y) {
            // A run that touches another would be drawn as two.
            if ((b.left > 0 && Dot(bits, rowBytes, b.left - 1, y)) || (b.right < d.width && Dot(bits, rowBytes, b.right, y)))
                sound = false;
            for (long x = b.left; x < b.right; ++x) {
                if (Dot(bits, rowBytes, x, y)) sound = false;
                SetDot(&bits, rowBytes, x, y);
            }
        }
    });
    return sound ? bits : std::vector<unsigned char>{};
}

StoredCharacter RowByRowCharacter(const CharacterDescriptor &d, const std::vector<unsigned char> &bitmap) {
    StoredCharacter c;
    c.descriptor = d;
    c.descriptor.bitmapClass = 1;
    c.data = bitmap;
    return c;
}
