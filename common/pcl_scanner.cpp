#include "common/pcl_scanner.h"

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

int Peek(PclScanner *s) { return PeekByte(s->input); }
void Step(PclScanner *s) { Advance(s->input, 1); }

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
        Step(s);
    }
    int64_t whole = 0;
    while ((c = Peek(s)) >= '0' && c <= '9') {
        item->hasValue = true;
        if (whole < kValueLimit) whole = whole * 10 + (c - '0');
        Step(s);
    }
    int64_t fraction = 0;
    if (Peek(s) == '.') {
        Step(s);
        int64_t place = kPclValueScale / 10;
        while ((c = Peek(s)) >= '0' && c <= '9') {
            item->hasValue = true;
            fraction += (c - '0') * place;
            place /= 10;
            Step(s);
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

// The data after a command's terminator: whole when it fits in the buffer,
// otherwise left in the stream for OpenCommandData and the next item.
void TakeData(PclScanner *s, PclItem *item) {
    const int64_t count = item->value > 0 ? item->value / kPclValueScale : 0;
    item->carriesData = true;
    item->dataLength = static_cast<long>(count);
    item->dataOffset = StreamOffset(*s->input);
    if (count <= s->input->capacity) {
        const long present = MakeAvailable(s->input, item->dataLength);
        if (present < item->dataLength) {
            item->kind = kPclTruncated;
            item->dataPresent = present;
            Advance(s->input, present);
            s->combining = false;
            return;
        }
        item->data = s->input->buffer + s->input->pos;
    }
    s->dataLeft = item->dataLength;
    s->last = *item;
}

// The value field and terminator of one command of a (possibly combined)
// parameterized escape sequence.
void ReadParameter(PclScanner *s, PclItem *item) {
    item->kind = kPclCommand;
    item->offset = s->escOffset;
    item->parameterized = s->parameterized;
    item->group = s->group;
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
        if (c != kEsc) Step(s);
        return;
    }
    Step(s);
    if (CarriesData(*item)) TakeData(s, item);
}

// Steps over what is left of the last command's data; false when the input
// ended inside it.
bool StepOverData(PclScanner *s) {
    if (s->dataLeft > 0) {
        const long skipped = SkipBytes(s->input, s->dataLeft);
        if (skipped < s->dataLeft) {
            s->last.dataPresent = s->last.dataLength - (s->dataLeft - skipped);
            s->dataShort = true;
        }
        s->dataLeft = 0;
    }
    return !s->dataShort;
}

// The next piece of data read through: the piece at hand is done with.
// Once the data is done, asking again finds nothing more.
bool MoreStreamData(CommandData *data) {
    auto *s = static_cast<PclScanner *>(data->source);
    const long done = data->end - data->piece;
    Advance(s->input, done);
    s->dataLeft -= done;
    SetPiece(data, data->end, 0);
    if (s->dataLeft == 0 || s->dataShort) return false;
    const long available = MakeAvailable(s->input, 1);
    if (available == 0) {
        s->last.dataPresent = s->last.dataLength - s->dataLeft;
        s->dataShort = true;
        s->dataLeft = 0;
        return false;
    }
    SetPiece(data, s->input->buffer + s->input->pos, std::min(available, s->dataLeft));
    return true;
}

}  // namespace

bool StepOverCommandData(PclScanner *scanner) { return StepOverData(scanner); }

void StartScanner(PclScanner *scanner, InputStream *input) {
    std::memset(scanner, 0, sizeof *scanner);
    scanner->input = input;
}

int64_t WholeValue(const PclItem &item) { return item.value / kPclValueScale; }

void OpenCommandData(PclScanner *scanner, const PclItem &item, CommandData *data) {
    if (item.data != nullptr) {
        *data = WholeData(item.data, item.dataLength);
        return;
    }
    *data = CommandData{};
    data->more = MoreStreamData;
    data->source = scanner;
}

void NextItem(PclScanner *s, PclItem *item) {
    std::memset(item, 0, sizeof *item);
    if (!StepOverData(s)) {
        // Reported once; nothing follows the end of the input.
        *item = s->last;
        item->kind = kPclTruncated;
        item->data = nullptr;
        s->dataShort = false;
        s->combining = false;
        return;
    }
    if (s->combining) {
        ReadParameter(s, item);
        return;
    }
    item->offset = StreamOffset(*s->input);
    const int c = Peek(s);
    if (c < 0) {
        item->kind = kPclEnd;
        return;
    }
    Step(s);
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
        Step(s);
        s->parameterized = static_cast<unsigned char>(x);
        s->group = 0;
        const int g = Peek(s);
        if (g >= 0 && IsGroup(g)) {
            s->group = static_cast<unsigned char>(g);
            Step(s);
        }
        ReadParameter(s, item);
        return;
    }
    if (x >= '0' && x <= '~') {
        Step(s);
        item->kind = kPclEscape;
        item->byte = static_cast<unsigned char>(x);
        return;
    }
    item->kind = kPclMalformed;
    item->byte = static_cast<unsigned char>(x);
    if (x != kEsc) Step(s);
}

void SkipToEscape(PclScanner *s) {
    if (!StepOverData(s)) return;
    for (int c = Peek(s); c >= 0 && c != kEsc; c = Peek(s)) Step(s);
}

bool SkipPjlLine(PclScanner *s) {
    static const char kPjl[] = "@PJL";
    const long length = sizeof kPjl - 1;
    if (!StepOverData(s) || MakeAvailable(s->input, length) < length) return false;
    const unsigned char *at = s->input->buffer + s->input->pos;
    for (long i = 0; i < length; ++i) {
        int c = at[i];
        if (c >= 'a' && c <= 'z') c -= 32;
        if (c != kPjl[i]) return false;
    }
    int c = Peek(s);
    while (c >= 0 && c != '\n' && c != kEsc) {
        Step(s);
        c = Peek(s);
    }
    if (c == '\n') Step(s);
    return true;
}
