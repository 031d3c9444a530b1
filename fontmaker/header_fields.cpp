#include "fontmaker/header_fields.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLetterQuality = 2;
// The font number's top bit says the font was converted from another
// format; no vendor or number of HP's list is ours to give.
constexpr uint32_t kConvertedFont = 0x80000000u;
constexpr double kPointsPerInch = 72;

const CodedGlyph *FindCharacter(const std::vector<CodedGlyph> &glyphs, uint32_t unicode) {
    for (const CodedGlyph &g : glyphs)
        if (g.unicode == unicode) return &g;
    return nullptr;
}

long RoundedQuarterDots(long length26Dot6) {
    return length26Dot6 >= 0 ? (length26Dot6 + 8) / 16 : -((-length26Dot6 + 8) / 16);
}

uint16_t Clamped16(long value) { return static_cast<uint16_t>(std::clamp(value, 0L, 65535L)); }

// The cursor's default move: the width of every character of a fixed font;
// in a proportional one the space's, which the printer also moves for a
// space; failing one, the widest.
long DefaultAdvance(const std::vector<CodedGlyph> &glyphs) {
    const CodedGlyph *space = FindCharacter(glyphs, ' ');
    if (space != nullptr) return space->glyph.advance;
    long widest = 0;
    for (const CodedGlyph &g : glyphs) widest = std::max(widest, g.glyph.advance);
    return widest;
}

// The mean advance of the lower-case letters a..z the font has.
long LowerCaseWidth(const std::vector<CodedGlyph> &glyphs, long fallback) {
    long sum = 0;
    long count = 0;
    for (const CodedGlyph &g : glyphs)
        if (g.unicode >= 'a' && g.unicode <= 'z') {
            sum += g.glyph.advance;
            ++count;
        }
    return count > 0 ? sum / count : fallback;
}

void CopyName(const FaceFacts &facts, char name[16]) {
    std::string text = facts.family;
    if (!facts.style.empty()) text += (text.empty() ? "" : " ") + facts.style;
    for (int i = 0; i < 16; ++i) {
        const char c = i < static_cast<int>(text.size()) ? text[static_cast<size_t>(i)] : ' ';
        name[i] = c >= ' ' && c <= '~' ? c : '?';
    }
}

}  // namespace

int StrokeWeightOf(int weightClass, bool bold) {
    if (weightClass < 1) return bold ? 3 : 0;
    // Thin, extra light, light, normal, medium, semi bold, bold, extra bold, black.
    static const int kWeights[9] = {-5, -4, -3, 0, 1, 2, 3, 4, 5};
    const int hundreds = std::clamp((weightClass + 50) / 100, 1, 9);
    return kWeights[hundreds - 1];
}

int WidthTypeOf(int widthClass) {
    // Ultra-condensed .. ultra-expanded, each to the nearest width type
    // HP defines: -5 ultra compressed, -3 compressed or extra condensed,
    // -2 condensed, 0 normal, 2 expanded, 3 extra expanded.
    static const int kTypes[9] = {-5, -3, -2, -2, 0, 2, 2, 3, 3};
    return widthClass >= 1 && widthClass <= 9 ? kTypes[widthClass - 1] : 0;
}

int StyleWidthOf(int widthClass) {
    // 4 ultra compressed, 2 extra condensed, 1 condensed, 6 expanded, 7 extra expanded.
    static const int kWidths[9] = {4, 2, 1, 1, 0, 6, 6, 7, 7};
    return widthClass >= 1 && widthClass <= 9 ? kWidths[widthClass - 1] : 0;
}

FontHeaderRecord HeaderFields(const FaceFacts &facts, const std::vector<CodedGlyph> &glyphs,
                            const FontRequest &request) {
    FontHeaderRecord h;
    const SymbolSetInfo &set = SymbolSetInfoOf(request.symbolSet);
    h.format = request.resolution == 300 ? kBitmapHeaderFormat : kResolutionBitmapHeaderFormat;
    if (h.format == kResolutionBitmapHeaderFormat) {
        h.xResolution = static_cast<uint16_t>(request.resolution);
        h.yResolution = static_cast<uint16_t>(request.resolution);
    }
    h.fontType = set.fontType;
    h.symbolSet = set.headerValue;
    h.style = static_cast<uint16_t>((facts.italic ? 1 : 0) + 4 * StyleWidthOf(facts.widthClass));

    // The cell holds every character drawn at its offsets from the reference
    // point; the baseline is as far below its top as the tallest rises.
    long ascent = 0;
    long descent = 0;
    long leftmost = 0;
    long rightmost = 1;
    int firstCode = 255;
    int lastCode = 0;
    for (const CodedGlyph &g : glyphs) {
        firstCode = std::min(firstCode, g.code);
        lastCode = std::max(lastCode, g.code);
        if (g.glyph.width == 0) continue;
        ascent = std::max(ascent, static_cast<long>(g.glyph.top));
        descent = std::max(descent, static_cast<long>(g.glyph.height - g.glyph.top));
        leftmost = std::min(leftmost, static_cast<long>(g.glyph.left));
        rightmost = std::max(rightmost, static_cast<long>(g.glyph.left + g.glyph.width));
    }
    h.baseline = Clamped16(ascent);
    h.cellHeight = Clamped16(std::max(1L, ascent + descent));
    h.cellWidth = Clamped16(rightmost - leftmost);
    h.firstCode = static_cast<uint16_t>(firstCode);
    h.lastCode = static_cast<uint16_t>(lastCode);

    h.spacing = facts.fixedPitch ? 0 : 1;
    long pitch = 0;
    int pitchRest = 0;
    QuarterDotsAndRest(DefaultAdvance(glyphs), &pitch, &pitchRest);
    h.pitch = Clamped16(pitch);
    h.pitchExtended = static_cast<uint8_t>(pitchRest);

    // The design height is the size asked, in quarter dots and the rest
    // in 1024ths of a dot.
    const double heightQuarterDots = request.points * request.resolution * 4 / kPointsPerInch;
    const double wholeQuarterDots = std::floor(heightQuarterDots);
    h.height = Clamped16(static_cast<long>(wholeQuarterDots));
    h.heightExtended = static_cast<uint8_t>(std::floor((heightQuarterDots - wholeQuarterDots) * 256));

    const CodedGlyph *x = FindCharacter(glyphs, 'x');
    if (facts.xHeight >= 0)
        h.xHeight = Clamped16(RoundedQuarterDots(facts.xHeight));
    else if (x != nullptr)
        h.xHeight = Clamped16(4L * x->glyph.top);

    // The cap height is a share of the em (the size asked), 65535 the whole.
    const double em26Dot6 = request.points * request.resolution * 64 / kPointsPerInch;
    const CodedGlyph *capital = FindCharacter(glyphs, 'H');
    long capHeight26Dot6 = facts.capHeight;
    if (capHeight26Dot6 < 0 && capital != nullptr) capHeight26Dot6 = 64L * capital->glyph.top;
    if (capHeight26Dot6 > 0) h.capHeight = Clamped16(std::lround(static_cast<double>(capHeight26Dot6) / em26Dot6 * 65535));

    h.widthType = static_cast<int8_t>(WidthTypeOf(facts.widthClass));
    h.strokeWeight = static_cast<int8_t>(StrokeWeightOf(facts.weightClass, facts.bold));
    h.typeface = static_cast<uint16_t>(facts.typeFamily >= 0 ? facts.typeFamily : 0);
    h.serifStyle = static_cast<uint8_t>(facts.serifStyle >= 0 ? facts.serifStyle : 0);
    h.quality = kLetterQuality;
    h.placement = 0;

    // A printer draws a bitmap font's underline 3 dots thick at 300 dots per
    // inch, 6 at 600; where the font's tables do not place it, it goes as far
    // below the baseline.
    const long underlineHeight = request.resolution / 100;
    h.underlineHeight = static_cast<uint8_t>(underlineHeight);
    const long underlineTop =
        facts.underlineThickness > 0 ? RoundedDots(facts.underlineTop) : -underlineHeight;
    h.underlineDistance = static_cast<int8_t>(std::clamp(underlineTop, -128L, 127L));

    h.textHeight = Clamped16(facts.lineSpacing > 0 ? RoundedQuarterDots(facts.lineSpacing)
                                                   : std::lround(heightQuarterDots * 1.2));
    h.textWidth = Clamped16(RoundedQuarterDots(LowerCaseWidth(glyphs, DefaultAdvance(glyphs))));
    h.fontNumber = kConvertedFont;
    CopyName(facts, h.name);
    return h;
}
