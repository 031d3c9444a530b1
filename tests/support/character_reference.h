#ifndef TESTS_SUPPORT_CHARACTER_REFERENCE_H
#define TESTS_SUPPORT_CHARACTER_REFERENCE_H

#include <vector>

#include "preview/font_store.h"
#include "preview/soft_font.h"

// A soft-font character's bitmap, made the plain way: every row decoded
// into a whole bitmap of BitmapRowBytes a row, top row first. Data short
// of the bitmap leaves the rest blank; data beyond it is not used.
std::vector<unsigned char> ReferenceCharacterBitmap(const CharacterDescriptor &d, const unsigned char *data,
                                                    long length);

// The bitmap that the blocks of VisitDotBlocks cover, in the same layout;
// empty if a block lies outside the character, or two blocks overlap or
// touch in a row.
std::vector<unsigned char> BlocksBitmap(const CharacterDescriptor &d, const unsigned char *data, long length);

// The same character with its bitmap as rows of bits: drawn, one row at a
// time, as a printer draws it.
StoredCharacter RowByRowCharacter(const CharacterDescriptor &d, const std::vector<unsigned char> &bitmap);

#endif
