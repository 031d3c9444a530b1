#include "preview/soft_font.h"

namespace {

constexpr int kFormatBitmap = 0;
constexpr int kFormatResolutionBitmap = 20;
constexpr int kCharacterFormatBitmap = 4;
// A character's width, height and offsets stay within these dots.
constexpr int kCharacterDotLimit = 16384;
constexpr int kResolutionLimit = 7200;

unsigned Unsigned16(const unsigned char *p) { return static_cast<unsigned>(p[0]) << 8 | p[1]; }

int Signed16(const unsigned char *p) {
    const unsigned u = Unsigned16(p);
    return u >= 0x8000 ? static_cast<int>(u) - 0x10000 : static_cast<int>(u);
}

}  // namespace

FontHeaderStatus ReadFontHeader(const unsigned char *data, long length, SoftFontHeader *header) {
    *header = SoftFontHeader{};
    if (length < 3) return kHeaderBad;
    header->format = data[2];
    if (header->format != kFormatBitmap && header->format != kFormatResolutionBitmap) return kHeaderOtherFormat;
    const long needed = header->format == kFormatBitmap ? 64 : kFontHeaderBytesRead;
    if (length < needed || Unsigned16(data) < needed) return kHeaderBad;
    header->fontType = data[3];
    if (header->fontType > 2 || data[13] > 1) return kHeaderBad;
    header->proportional = data[13] == 1;
    header->pitch = static_cast<int64_t>(Unsigned16(data + 16)) * 256 + data[40];
    if (header->format == kFormatResolutionBitmap) {
        header->xResolution = static_cast<int>(Unsigned16(data + 64));
        header->yResolution = static_cast<int>(Unsigned16(data + 66));
        if (header->xResolution < 1 || header->xResolution > kResolutionLimit || header->yResolution < 1 ||
            header->yResolution > kResolutionLimit)
            return kHeaderBad;
    }
    return kHeaderBitmap;
}

CharacterBlockStatus ReadCharacterBlock(const unsigned char *data, long length, CharacterDescriptor *descriptor,
                                        long *dataStart) {
    if (length < 2 || data[0] != kCharacterFormatBitmap) return kCharacterBad;
    if (data[1] != 0) {
        *dataStart = 2;
        return kCharacterContinuation;
    }
    if (length < 16) return kCharacterBad;
    const long descriptorSize = data[2];
    if (descriptorSize < 14 || length < 2 + descriptorSize) return kCharacterBad;
    CharacterDescriptor d;
    d.bitmapClass = data[3];
    d.leftOffset = Signed16(data + 6);
    d.topOffset = Signed16(data + 8);
    d.width = static_cast<int>(Unsigned16(data + 10));
    d.height = static_cast<int>(Unsigned16(data + 12));
    d.deltaX = Signed16(data + 14);
    if (d.bitmapClass != 1 && d.bitmapClass != 2) return kCharacterBad;
    if (d.width < 1 || d.width > kCharacterDotLimit || d.height < 1 || d.height > kCharacterDotLimit) return kCharacterBad;
    if (d.leftOffset < -kCharacterDotLimit || d.leftOffset > kCharacterDotLimit || d.topOffset < -kCharacterDotLimit ||
        d.topOffset > kCharacterDotLimit)
        return kCharacterBad;
    *descriptor = d;
    *dataStart = 2 + descriptorSize;
    return kCharacterFirst;
}
