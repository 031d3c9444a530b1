#ifndef PREVIEW_SOFT_FONT_H
#define PREVIEW_SOFT_FONT_H

#include <cstdint>
#include <vector>

// The layout of downloaded soft fonts: the font header that ESC)s#W
// carries, and the character descriptor and bitmap that ESC(s#W carries.
// Numbers in both are big-endian.

// What a header holds that the drawing needs.
struct SoftFontHeader {
    int format = 0;          // 0: PCL bitmap (300 dpi); 20: bitmap of its own resolution; others not drawn
    int fontType = 0;        // 0: codes 32-127 print; 1: 32-127 and 160-255; 2: all but the control codes
    bool proportional = false;
    int xResolution = 300;   // dots per inch of the bitmaps
    int yResolution = 300;
    int64_t pitch = 0;       // the default HMI, in 1/256 quarter dots (pitch and its extended byte)
};

enum FontHeaderStatus {
    kHeaderBitmap = 0,    // a bitmap font, drawn
    kHeaderOtherFormat = 1,  // a well-formed header of a format not drawn; only format is set
    kHeaderBad = -1,      // too short, or fields out of range
};

FontHeaderStatus ReadFontHeader(const unsigned char *data, long length, SoftFontHeader *header);

// The header bytes ReadFontHeader looks at, at most.
constexpr long kFontHeaderBytesRead = 68;

// The descriptor of a character's first block.
struct CharacterDescriptor {
    int bitmapClass = 1;  // 1: rows of bits; 2: rows of run lengths
    int leftOffset = 0;   // dots from the reference point to the bitmap's left edge, + right
    int topOffset = 0;    // dots from the reference point up to its top edge
    int width = 0;        // dots
    int height = 0;
    int deltaX = 0;       // the advance of a proportional font, in quarter dots
};

enum CharacterBlockStatus {
    kCharacterFirst = 0,         // a descriptor and the start of the data
    kCharacterContinuation = 1,  // more data for the character before
    kCharacterBad = -1,          // not a bitmap character, or fields out of range
};

// Reads one block; the bitmap data starts at *dataStart.
CharacterBlockStatus ReadCharacterBlock(const unsigned char *data, long length, CharacterDescriptor *descriptor,
                                        long *dataStart);

// The bytes of a bitmap row: whole bytes, leftmost dot in the top bit.
inline long BitmapRowBytes(int width) { return (static_cast<long>(width) + 7) / 8; }

// The bitmap from a character's data, in rows of BitmapRowBytes each,
// top row first. Data short of the whole bitmap leaves the rest blank;
// data beyond it is not used.
void DecodeCharacterBitmap(const CharacterDescriptor &descriptor, const unsigned char *data, long length,
                           std::vector<unsigned char> *bits);

#endif
