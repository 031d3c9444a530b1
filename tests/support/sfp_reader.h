#ifndef TESTS_SUPPORT_SFP_READER_H
#define TESTS_SUPPORT_SFP_READER_H

#include <map>
#include <string>

#include "tests/support/bit_matrix.h"

// A reader of PCL bitmap soft fonts written from HP's layout of the font
// header (formats 0 and 20) and of the format 4 character descriptor
// (classes 1 and 2, with continuation blocks), independent of the writer
// it checks. Strict: anything a well-made font would not hold is an error.

struct SfpHeader {
    int descriptorSize = 0;
    int format = 0;
    int fontType = 0;
    int style = 0;  // the MSB and LSB together
    int baseline = 0;
    int cellWidth = 0;
    int cellHeight = 0;
    int orientation = 0;
    int spacing = 0;
    int symbolSet = 0;
    int pitch = 0;
    int height = 0;
    int xHeight = 0;
    int widthType = 0;     // signed
    int strokeWeight = 0;  // signed
    int typeface = 0;
    int serifStyle = 0;
    int quality = 0;
    int placement = 0;
    int underlineDistance = 0;  // signed
    int underlineHeight = 0;
    int textHeight = 0;
    int textWidth = 0;
    int firstCode = 0;
    int lastCode = 0;
    int pitchExtended = 0;
    int heightExtended = 0;
    int capHeight = 0;
    long fontNumber = 0;
    std::string name;  // 16 bytes
    int xResolution = 0;  // format 20 only
    int yResolution = 0;
};

struct SfpCharacter {
    int characterClass = 0;
    int orientation = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int deltaX = 0;       // quarter dots
    int blocks = 0;       // ESC(s#W commands it took
    BitMatrix dots;
};

struct SfpFont {
    std::string error;  // empty when the whole stream was read
    int headers = 0;    // font headers seen
    SfpHeader header;
    std::map<int, SfpCharacter> characters;  // by character code
};

SfpFont ReadSfp(const std::string &bytes);

#endif
