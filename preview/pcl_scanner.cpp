#include "preview/pcl_scanner.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr unsigned char kEsc = 27;
// Larger values mean nothing to a printer; saturating keeps the arithmetic
// on them defined.
constexpr int64_t kValueLimit = int64_t{1000000000} * kPclValueScale;

bool IsParameterized(int c) { return c >= '!' && c <= '/'; }
bool IsGroup(int c) { return c >= '`' && c <= '~'; }
bool IsUpperTerminator(int c) { return c >= '@' && c <= '^'; }
bool IsLowerTerminator(int c) { return c >= '`' && c <= '~'; }

int Peek(const PclScanner *s) { return s->pos < s->size ? s->bytes[s->pos] : -1; }

// Reads the value field at the position; it may be empty.
void ReadValue(PclScanner *s, PclItem *item) {
    item->hasValue = false;
    item->hasSign = false;
    item->value = 0;
    bool negative = false;
    int c = Peek(s);
    if (c == '+' || c == '-') {
        item->hasSign = true;
        negative = c == '-';
        ++s->pos;
    }
    int64_t whole = 0;
    while ((c = Peek(s)) >= '0' && c <= '9') {
        item->hasValue = true;
        if (whole < kValueLimit) whole = whole * 10 + (c - '0');
        ++s->pos;
    }
    int64_t fraction = 0;
    if (Peek(s) == '.') {
        ++s->pos;
        int64_t place = kPclValueScale / 10;
        while ((c = Peek(s)) >= '0' && c <= '9') {
            item->hasValue = true;
            fraction += (c - '0') * place;
            place /= 10;
            ++s->pos;
        }
    }
    if (whole > kValueLimit / kPclValueScale) whole = kValueLimit / kPclValueScale;
    const int64_t value = whole * kPclValueScale + fraction;
    item->value = negative ? -value : value;
}

bool CarriesData(const PclItem &item) {
    if (item.terminator == 'W') return true;
    if (item.parameterized == '&' && item.group == 'p' && item.terminator == 'X') return true;  // transparent data
    return item.parameterized == '*' && item.group == 'b' && item.terminator == 'V';      // a plane of a row
}

// The value field and terminator of one command of a (possibly combined)
// parameterized escape sequence.
void ReadParameter(PclScanner *s, PclItem *item) {
    item->kind = kPclCommand;
    item->offset = s->escOffset;
    item->parameterized = s->parameterized;
    item->group = s->group;
    item->data = nullptr;
    item->dataLength = 0;
    ReadValue(s, item);
    const int c = Peek(s);
    if (c < 0) {
        item->kind = kPclTruncated;
        s->combining = false;
        return;
    }
    if (IsUpperTerminator(c)) {
        item->terminator = static_cast<unsigned char>(c);
        s->combining = false;
    } else if (IsLowerTerminator(c)) {
        item->terminator = static_cast<unsigned char>(c - 32);
        s->combining = true;
    } else {
        // A printer drops the broken sequence; an ESC starts the next one.
        item->kind = kPclMalformed;
        item->byte = static_cast<unsigned char>(c);
        s->combining = false;
        if (c != kEsc) ++s->pos;
        return;
    }
    ++s->pos;
    if (!CarriesData(*item)) return;
    const int64_t count = item->value > 0 ? item->value / kPclValueScale : 0;
    if (count > s->size - s->pos) {
        item->kind = kPclTruncated;
        item->data = s->bytes + s->pos;
        item->dataLength = static_cast<long>(std::min<int64_t>(count, INT32_MAX));
        s->pos = s->size;
        s->combining = false;
        return;
    }
    item->data = s->bytes + s->pos;
    item->dataLength = static_cast<long>(count);
    s->pos += static_cast<long>(count);
}

}  // namespace

void StartScanner(PclScanner *scanner, const unsigned char *bytes, long size) {
    std::memset(scanner, 0, sizeof *scanner);
    scanner->bytes = bytes;
    scanner->size = size;
}

int64_t WholeValue(const PclItem &item) { return item.value / kPclValueScale; }

void NextItem(PclScanner *s, PclItem *item) {
    std::memset(item, 0, sizeof *item);
    if (s->combining) {
        ReadParameter(s, item);
        return;
    }
    item->offset = s->pos;
    const int c = Peek(s);
    if (c < 0) {
        item->kind = kPclEnd;
        return;
    }
    ++s->pos;
    if (c != kEsc) {
        item->kind = kPclByte;
        item->byte = static_cast<unsigned char>(c);
        return;
    }
    s->escOffset = item->offset;
    const int x = Peek(s);
    if (x < 0) {
        item->kind = kPclTruncated;
        return;
    }
    if (IsParameterized(x)) {
        ++s->pos;
        s->parameterized = static_cast<unsigned char>(x);
        s->group = 0;
        const int g = Peek(s);
        if (g >= 0 && IsGroup(g)) {
            s->group = static_cast<unsigned char>(g);
            ++s->pos;
        }
        ReadParameter(s, item);
        return;
    }
    if (x >= '0' && x <= '~') {
        ++s->pos;
        item->kind = kPclEscape;
        item->byte = static_cast<unsigned char>(x);
        return;
    }
    item->kind = kPclMalformed;
    item->byte = static_cast<unsigned char>(x);
    if (x != kEsc) ++s->pos;
}

long SkipToEscape(PclScanner *s) {
    const long from = s->pos;
    while (s->pos < s->size && s->bytes[s->pos] != kEsc) ++s->pos;
    return s->pos - from;
}

bool SkipPjlLine(PclScanner *s) {
    static const char kPjl[] = "@PJL";
    const long length = sizeof kPjl - 1;
    if (s->size - s->pos < length) return false;
    for (long i = 0; i < length; ++i) {
        int c = s->bytes[s->pos + i];
        if (c >= 'a' && c <= 'z') c -= 32;
        if (c != kPjl[i]) return false;
    }
    while (s->pos < s->size && s->bytes[s->pos] != '\n' && s->bytes[s->pos] != kEsc) ++s->pos;
    if (s->pos < s->size && s->bytes[s->pos] == '\n') ++s->pos;
    return true;
}
