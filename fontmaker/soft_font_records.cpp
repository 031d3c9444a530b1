#include "fontmaker/soft_font_records.h"

#include <cstdio>

namespace {

constexpr char kEsc = '\x1b';
constexpr int kCharacterFormat = 4;
constexpr int kCharacterDescriptorSize = 14;
constexpr int kCharacterHeadBytes = 16;    // format, continuation, then the descriptor
constexpr int kContinuationHeadBytes = 2;  // format and a non-zero continuation byte
constexpr int kMaxRun = 255;

void PutByte(std::string *out, int value) { out->push_back(static_cast<char>(value & 0xFF)); }

void PutWord(std::string *out, int value) {
    PutByte(out, value >> 8);
    PutByte(out, value);
}

void PutCommand(std::string *out, const char *head, long count) {
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%c%s%ld", kEsc, head, count);
    out->append(text, static_cast<size_t>(n));
}

// A run of one colour; runs longer than a byte holds go on after a run of
// none of the other colour.
void PutRun(std::string *out, int length) {
    while (length > kMaxRun) {
        PutByte(out, kMaxRun);
        PutByte(out, 0);
        length -= kMaxRun;
    }
    PutByte(out, length);
}

bool SameRows(const GlyphBitmap &glyph, int a, int b) {
    const size_t bytes = static_cast<size_t>(glyph.RowBytes());
    for (size_t i = 0; i < bytes; ++i)
        if (glyph.rows[static_cast<size_t>(a) * bytes + i] != glyph.rows[static_cast<size_t>(b) * bytes + i])
            return false;
    return true;
}

void PutRowRuns(std::string *out, const GlyphBitmap &glyph, int y) {
    bool black = false;  // every row starts with a white run, perhaps of none
    int x = 0;
    while (x < glyph.width) {
        int end = x;
        while (end < glyph.width && glyph.At(end, y) == black) ++end;
        PutRun(out, end - x);
        x = end;
        black = !black;
    }
}

// The glyph that stands for a character that prints nothing.
GlyphBitmap OneWhiteDot(const GlyphBitmap &glyph) {
    GlyphBitmap dot;
    dot.width = 1;
    dot.height = 1;
    dot.advance = glyph.advance;
    dot.rows.assign(1, 0);
    return dot;
}

}  // namespace

void AppendFontHeader(std::string *out, const FontHeaderRecord &h) {
    const bool withResolution = h.format == kResolutionBitmapHeaderFormat;
    const int size = withResolution ? kResolutionBitmapHeaderSize : kBitmapHeaderSize;
    PutCommand(out, ")s", size);
    out->push_back('W');
    PutWord(out, size);
    PutByte(out, h.format);
    PutByte(out, h.fontType);
    PutByte(out, h.style >> 8);
    PutByte(out, 0);  // reserved
    PutWord(out, h.baseline);
    PutWord(out, h.cellWidth);
    PutWord(out, h.cellHeight);
    PutByte(out, h.orientation);
    PutByte(out, h.spacing);
    PutWord(out, h.symbolSet);
    PutWord(out, h.pitch);
    PutWord(out, h.height);
    PutWord(out, h.xHeight);
    PutByte(out, h.widthType);
    PutByte(out, h.style);
    PutByte(out, h.strokeWeight);
    PutByte(out, h.typeface);
    PutByte(out, h.typeface >> 8);
    PutByte(out, h.serifStyle);
    PutByte(out, h.quality);
    PutByte(out, h.placement);
    PutByte(out, h.underlineDistance);
    PutByte(out, h.underlineHeight);
    PutWord(out, h.textHeight);
    PutWord(out, h.textWidth);
    PutWord(out, h.firstCode);
    PutWord(out, h.lastCode);
    PutByte(out, h.pitchExtended);
    PutByte(out, h.heightExtended);
    PutWord(out, h.capHeight);
    PutWord(out, static_cast<int>(h.fontNumber >> 16));
    PutWord(out, static_cast<int>(h.fontNumber & 0xFFFF));
    out->append(h.name, sizeof h.name);
    if (withResolution) {
        PutWord(out, h.xResolution);
        PutWord(out, h.yResolution);
    }
}

long DeltaXQuarterDots(const GlyphBitmap &glyph) {
    // A quarter dot is 16 64ths of a dot; the nearest one, halves away from 0.
    return glyph.advance >= 0 ? (glyph.advance + 8) / 16 : -((-glyph.advance + 8) / 16);
}

std::string CharacterLimitBreach(const GlyphBitmap &glyph) {
    char text[96] = "";
    const long deltaX = DeltaXQuarterDots(glyph);
    if (glyph.width > kMaxCharacterDots)
        (void)std::snprintf(text, sizeof text, "%d dots wide (at most %d)", glyph.width, kMaxCharacterDots);
    else if (glyph.height > kMaxCharacterDots)
        (void)std::snprintf(text, sizeof text, "%d dots high (at most %d)", glyph.height, kMaxCharacterDots);
    else if (glyph.left < -kMaxCharacterOffset || glyph.left > kMaxCharacterOffset)
        (void)std::snprintf(text, sizeof text, "its left offset is %d dots (-%d to %d)", glyph.left,
                            kMaxCharacterOffset, kMaxCharacterOffset);
    else if (glyph.top < -kMaxCharacterOffset || glyph.top > kMaxCharacterOffset)
        (void)std::snprintf(text, sizeof text, "its top offset is %d dots (-%d to %d)", glyph.top,
                            kMaxCharacterOffset, kMaxCharacterOffset);
    else if (deltaX < kMinDeltaX || deltaX > kMaxDeltaX)
        (void)std::snprintf(text, sizeof text, "it moves the cursor %ld quarter dots (%ld to %ld)", deltaX,
                            kMinDeltaX, kMaxDeltaX);
    return text;
}

std::string CompressedRows(const GlyphBitmap &glyph) {
    std::string data;
    int y = 0;
    while (y < glyph.height) {
        int repeats = 0;
        while (repeats < kMaxRun && y + repeats + 1 < glyph.height && SameRows(glyph, y, y + repeats + 1)) ++repeats;
        PutByte(&data, repeats);
        PutRowRuns(&data, glyph, y);
        y += repeats + 1;
    }
    return data;
}

int AppendCharacter(std::string *out, int code, const GlyphBitmap &printed) {
    const GlyphBitmap glyph = printed.width > 0 ? printed : OneWhiteDot(printed);
    const std::string compressed = CompressedRows(glyph);
    const bool useCompressed = compressed.size() < glyph.rows.size();
    const std::string &data = useCompressed ? compressed : std::string(glyph.rows.begin(), glyph.rows.end());
    const int characterClass = useCompressed ? kCharacterClassCompressed : kCharacterClassBitmap;

    std::string head;
    PutByte(&head, kCharacterFormat);
    PutByte(&head, 0);  // not a continuation
    PutByte(&head, kCharacterDescriptorSize);
    PutByte(&head, characterClass);
    PutByte(&head, 0);  // portrait
    PutByte(&head, 0);  // reserved
    PutWord(&head, glyph.left);
    PutWord(&head, glyph.top);
    PutWord(&head, glyph.width);
    PutWord(&head, glyph.height);
    PutWord(&head, static_cast<int>(DeltaXQuarterDots(glyph)));

    PutCommand(out, "*c", code);
    out->push_back('E');
    // The first block holds the descriptor and as much data as fits; the
    // rest follows in continuation blocks.
    size_t sent = 0;
    size_t take = data.size() < static_cast<size_t>(kMaxCommandBytes - kCharacterHeadBytes)
                      ? data.size()
                      : static_cast<size_t>(kMaxCommandBytes - kCharacterHeadBytes);
    PutCommand(out, "(s", static_cast<long>(kCharacterHeadBytes + take));
    out->push_back('W');
    out->append(head);
    out->append(data, 0, take);
    sent = take;
    while (sent < data.size()) {
        const size_t room = static_cast<size_t>(kMaxCommandBytes - kContinuationHeadBytes);
        take = data.size() - sent < room ? data.size() - sent : room;
        PutCommand(out, "(s", static_cast<long>(kContinuationHeadBytes + take));
        out->push_back('W');
        PutByte(out, kCharacterFormat);
        PutByte(out, 1);  // continues the character before
        out->append(data, sent, take);
        sent += take;
    }
    return characterClass;
}
