#ifndef PREVIEW_SOFT_FONT_H
#define PREVIEW_SOFT_FONT_H

#include <algorithm>
#include <cstdint>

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

// A block of a character's dots: the same run of black dots [left, right)
// in the rows [top, bottom), counted from the bitmap's top left corner.
struct DotBlock {
    long top, bottom;
    long left, right;
};

// Calls visit(const DotBlock &) for each block of the character's dots,
// row by row, top first; within a row, left to right, and each run whole:
// two blocks of one row never touch. Rows of bits give one row a block;
// a repeated row of run lengths gives one block for it and its repeats.
// Data short of the whole bitmap leaves the rest blank; data beyond it is
// not used. The walk reads the data as it is, so that its cost follows
// the data and never the character's size: a character of 16384 by 16384
// dots may come with a few bytes.
template <typename Visit>
void VisitDotBlocks(const CharacterDescriptor &d, const unsigned char *data, long length, Visit visit) {
    if (length <= 0) return;
    if (d.bitmapClass == 2) {
        // Each row: a count of the times it repeats, then run lengths,
        // white first, until the row's width is reached.
        long at = 0;
        long row = 0;
        while (row < d.height && at < length) {
            const long bottom = std::min<long>(row + 1 + data[at++], d.height);
            DotBlock run{row, bottom, 0, 0};
            long x = 0;
            bool black = false;
            while (x < d.width && at < length) {
                const long end = std::min<long>(x + data[at++], d.width);
                // A white run of none joins the black runs either side.
                if (black && end > x) {
                    if (run.right < x) {
                        if (run.right > run.left) visit(run);
                        run.left = x;
                    }
                    run.right = end;
                }
                x = end;
                black = !black;
            }
            if (run.right > run.left) visit(run);
            row = bottom;
        }
        return;
    }
    // Rows of bits, whole bytes each; bits past a row's width are padding.
    const long rowBytes = BitmapRowBytes(d.width);
    const long rows = std::min<long>(d.height, (length + rowBytes - 1) / rowBytes);
    for (long row = 0; row < rows; ++row) {
        const unsigned char *line = data + row * rowBytes;
        const long end = std::min<long>(d.width, (length - row * rowBytes) * 8);
        auto dot = [line](long i) { return (line[i / 8] & (0x80U >> (i % 8))) != 0; };
        long i = 0;
        while (i < end) {
            if (i % 8 == 0 && line[i / 8] == 0) {
                i += 8;
                continue;
            }
            if (!dot(i)) {
                ++i;
                continue;
            }
            const long from = i;
            while (i < end && dot(i)) ++i;
            visit(DotBlock{row, row + 1, from, i});
        }
    }
}

#endif
