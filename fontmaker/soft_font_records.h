#ifndef FONTMAKER_SOFT_FONT_RECORDS_H
#define FONTMAKER_SOFT_FONT_RECORDS_H

#include <cstdint>
#include <string>

#include "fontmaker/glyph_bitmap.h"

// The PCL records of a bitmap soft font: the font header (ESC)s#W) and,
// for each character, its code (ESC*c#E) and its descriptor and data
// (ESC(s#W), all numbers most significant byte first.

constexpr int kBitmapHeaderFormat = 0;             // 300 dots per inch
constexpr int kResolutionBitmapHeaderFormat = 20;  // the resolution is in the header

// The fields of a format 0 or 20 font header, in the units the header
// holds them: dots of the font's resolution, quarter dots, 1024ths.
struct FontHeaderRecord {
    int format = kBitmapHeaderFormat;
    uint8_t fontType = 1;
    uint16_t style = 0;
    uint16_t baseline = 0;
    uint16_t cellWidth = 1;
    uint16_t cellHeight = 1;
    uint8_t orientation = 0;
    uint8_t spacing = 0;  // 0 fixed, 1 proportional
    uint16_t symbolSet = 0;
    uint16_t pitch = 0;   // quarter dots
    uint16_t height = 0;  // quarter dots
    uint16_t xHeight = 0;  // quarter dots
    int8_t widthType = 0;
    int8_t strokeWeight = 0;
    uint16_t typeface = 0;
    uint8_t serifStyle = 0;
    uint8_t quality = 0;
    uint8_t placement = 0;
    int8_t underlineDistance = 0;  // dots from the baseline to the underline's top, up positive
    uint8_t underlineHeight = 0;
    uint16_t textHeight = 0;  // quarter dots
    uint16_t textWidth = 0;   // quarter dots
    uint16_t firstCode = 0;
    uint16_t lastCode = 0;
    uint8_t pitchExtended = 0;   // 1024ths of a dot
    uint8_t heightExtended = 0;  // 1024ths of a dot
    uint16_t capHeight = 0;      // share of the em, 65535 the whole
    uint32_t fontNumber = 0;
    char name[16] = {};
    uint16_t xResolution = 0;  // format 20 only
    uint16_t yResolution = 0;
};

constexpr int kBitmapHeaderSize = 64;
constexpr int kResolutionBitmapHeaderSize = 68;

// The most data bytes one ESC(s#W or ESC)s#W command carries.
constexpr long kMaxCommandBytes = 32767;

// The largest character a bitmap descriptor can describe.
constexpr int kMaxCharacterDots = 16384;     // width and height
constexpr int kMaxCharacterOffset = 16384;   // left and top offsets, either way
constexpr long kMinDeltaX = -32768;          // quarter dots
constexpr long kMaxDeltaX = 32767;

constexpr int kCharacterClassBitmap = 1;
constexpr int kCharacterClassCompressed = 2;

void AppendFontHeader(std::string *out, const FontHeaderRecord &header);

// The cursor's move after a character, in quarter dots, from its 26.6 advance.
long DeltaXQuarterDots(const GlyphBitmap &glyph);

// Empty when the character fits a bitmap descriptor; otherwise what does
// not ("16385 dots wide", at most ...), for a message.
std::string CharacterLimitBreach(const GlyphBitmap &glyph);

// The class 2 data of a character: each row as runs of white and black
// dots, white first, each row led by how many times it repeats.
std::string CompressedRows(const GlyphBitmap &glyph);

// ESC*c#E and the character's descriptor and data, class 1 or class 2,
// whichever is smaller, in continuation blocks when they pass one command.
// A character that prints nothing is one white dot. The character must fit
// (CharacterLimitBreach empty). Returns the class written.
int AppendCharacter(std::string *out, int code, const GlyphBitmap &printed);

#endif
