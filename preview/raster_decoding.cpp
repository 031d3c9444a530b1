#include "preview/raster_decoding.h"

#include <algorithm>
#include <cstring>

namespace {

void Fill(unsigned char *row, long width, long at, long count, unsigned char byte) {
    if (at >= width || count <= 0) return;
    std::memset(row + at, byte, static_cast<size_t>(std::min(count, width - at)));
}

void Copy(unsigned char *row, long width, long at, const unsigned char *from, long count) {
    if (at >= width || count <= 0) return;
    std::memcpy(row + at, from, static_cast<size_t>(std::min(count, width - at)));
}

// Replaces count bytes of the row from out with the data's next bytes, as
// many as the data still holds, and steps over them.
void Replace(const unsigned char *data, long length, long *at, unsigned char *row, long width, long out, long count) {
    const long available = std::min(count, length - *at);
    Copy(row, width, out, data + *at, available);
    *at += available;
}

// A count or offset continued in further bytes: each is added, and one of
// 255 means another follows. Returns false when the data ends first.
bool ReadExtension(const unsigned char *data, long length, long *at, long *value) {
    for (;;) {
        if (*at >= length) return false;
        const unsigned char b = data[(*at)++];
        *value += b;
        if (b != 255) return true;
    }
}

}  // namespace

void DecodeUnencoded(const unsigned char *data, long length, unsigned char *row, long width) {
    const long used = std::min(length, width);
    Copy(row, width, 0, data, used);
    Fill(row, width, used, width - used, 0);
}

void DecodeRunLength(const unsigned char *data, long length, unsigned char *row, long width) {
    long out = 0;
    for (long at = 0; at + 1 < length && out < width; at += 2) {
        const long times = data[at] + 1L;
        Fill(row, width, out, times, data[at + 1]);
        out += times;
    }
    Fill(row, width, out, width - out, 0);
}

void DecodePackBits(const unsigned char *data, long length, unsigned char *row, long width) {
    long out = 0;
    long at = 0;
    while (at < length && out < width) {
        const int control = data[at++];
        if (control < 128) {
            // control + 1 bytes as they are, as many as the data holds.
            const long before = at;
            Replace(data, length, &at, row, width, out, control + 1L);
            out += at - before;
        } else if (control > 128) {
            if (at >= length) break;
            const long times = 257L - control;
            Fill(row, width, out, times, data[at++]);
            out += times;
        }
        // 128 is a no-op.
    }
    Fill(row, width, out, width - out, 0);
}

void DecodeDeltaRow(const unsigned char *data, long length, unsigned char *row, long width) {
    long out = 0;
    long at = 0;
    while (at < length && out < width) {
        const int command = data[at++];
        const long count = (command >> 5) + 1L;
        long offset = command & 31;
        if (offset == 31 && !ReadExtension(data, length, &at, &offset)) break;
        out += offset;
        Replace(data, length, &at, row, width, out, count);
        out += count;
    }
}

void DecodeReplacementDelta(const unsigned char *data, long length, unsigned char *row, long width) {
    long out = 0;
    long at = 0;
    while (at < length && out < width) {
        const int command = data[at++];
        const bool repeated = (command & 0x80) != 0;
        long offset = repeated ? (command >> 5) & 3 : (command >> 3) & 15;
        long count = repeated ? command & 31 : command & 7;
        const long offsetMore = repeated ? 3 : 15;
        const long countMore = repeated ? 31 : 7;
        if (offset == offsetMore && !ReadExtension(data, length, &at, &offset)) break;
        if (count == countMore && !ReadExtension(data, length, &at, &count)) break;
        out += offset;
        if (repeated) {
            count += 2;
            if (at >= length) break;
            Fill(row, width, out, count, data[at++]);
        } else {
            count += 1;
            Replace(data, length, &at, row, width, out, count);
        }
        out += count;
    }
}

AdaptiveResult DecodeAdaptiveBlock(const unsigned char *data, long length, unsigned char *row, long width,
                                   EmitRows emit, void *context) {
    long at = 0;
    while (at + 3 <= length) {
        const long commandAt = at;
        const int command = data[at];
        const long count = data[at + 1] * 256L + data[at + 2];
        at += 3;
        const long available = std::min(count, length - at);
        switch (command) {
        case 0: DecodeUnencoded(data + at, available, row, width); break;
        case 1: DecodeRunLength(data + at, available, row, width); break;
        case 2: DecodePackBits(data + at, available, row, width); break;
        case 3: DecodeDeltaRow(data + at, available, row, width); break;
        case 4:
            Fill(row, width, 0, width, 0);
            emit(context, count);
            continue;
        case 5: emit(context, count); continue;
        default: return AdaptiveResult{command, commandAt};
        }
        at += available;
        emit(context, 1);
    }
    return AdaptiveResult{-1, 0};
}
