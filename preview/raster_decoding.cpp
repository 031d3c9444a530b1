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
// many as the data still holds; returns how many it took.
long Replace(CommandData *data, unsigned char *row, long width, long out, long count) {
    long taken = 0;
    while (taken < count && HasData(data)) {
        const long n = std::min(count - taken, static_cast<long>(data->end - data->next));
        Copy(row, width, out + taken, data->next, n);
        data->next += n;
        taken += n;
    }
    return taken;
}

// A count or offset continued in further bytes: each is added, and one of
// 255 means another follows. Returns false when the data ends first.
bool ReadExtension(CommandData *data, long *value) {
    for (;;) {
        if (!HasData(data)) return false;
        const unsigned char b = *data->next++;
        *value += b;
        if (b != 255) return true;
    }
}

// The part of a mode 5 block that one row command's count covers.
struct RowData {
    CommandData *block;
    long left;
};

bool MoreRowData(CommandData *data) {
    auto *row = static_cast<RowData *>(data->source);
    if (row->left <= 0 || !HasData(row->block)) return false;
    const long n = std::min(row->left, static_cast<long>(row->block->end - row->block->next));
    SetPiece(data, row->block->next, n);
    row->block->next += n;
    row->left -= n;
    return true;
}

void SkipData(CommandData *data, long count) {
    while (count > 0 && HasData(data)) {
        const long n = std::min(count, static_cast<long>(data->end - data->next));
        data->next += n;
        count -= n;
    }
}

}  // namespace

void DecodeUnencoded(CommandData *data, unsigned char *row, long width) {
    const long used = Replace(data, row, width, 0, width);
    Fill(row, width, used, width - used, 0);
}

void DecodeRunLength(CommandData *data, unsigned char *row, long width) {
    long out = 0;
    while (out < width && HasData(data)) {
        const long times = *data->next++ + 1L;
        if (!HasData(data)) break;  // an odd last byte is ignored
        Fill(row, width, out, times, *data->next++);
        out += times;
    }
    Fill(row, width, out, width - out, 0);
}

void DecodePackBits(CommandData *data, unsigned char *row, long width) {
    long out = 0;
    while (out < width && HasData(data)) {
        const int control = *data->next++;
        if (control < 128) {
            // control + 1 bytes as they are, as many as the data holds.
            out += Replace(data, row, width, out, control + 1L);
        } else if (control > 128) {
            if (!HasData(data)) break;
            const long times = 257L - control;
            Fill(row, width, out, times, *data->next++);
            out += times;
        }
        // 128 is a no-op.
    }
    Fill(row, width, out, width - out, 0);
}

void DecodeDeltaRow(CommandData *data, unsigned char *row, long width) {
    long out = 0;
    while (out < width && HasData(data)) {
        const int command = *data->next++;
        const long count = (command >> 5) + 1L;
        long offset = command & 31;
        if (offset == 31 && !ReadExtension(data, &offset)) break;
        out += offset;
        Replace(data, row, width, out, count);
        out += count;
    }
}

void DecodeReplacementDelta(CommandData *data, unsigned char *row, long width) {
    long out = 0;
    while (out < width && HasData(data)) {
        const int command = *data->next++;
        const bool repeated = (command & 0x80) != 0;
        long offset = repeated ? (command >> 5) & 3 : (command >> 3) & 15;
        long count = repeated ? command & 31 : command & 7;
        const long offsetMore = repeated ? 3 : 15;
        const long countMore = repeated ? 31 : 7;
        if (offset == offsetMore && !ReadExtension(data, &offset)) break;
        if (count == countMore && !ReadExtension(data, &count)) break;
        out += offset;
        if (repeated) {
            count += 2;
            if (!HasData(data)) break;
            Fill(row, width, out, count, *data->next++);
        } else {
            count += 1;
            Replace(data, row, width, out, count);
        }
        out += count;
    }
}

AdaptiveResult DecodeAdaptiveBlock(CommandData *data, unsigned char *row, long width, EmitRows emit,
                                   void *context) {
    for (;;) {
        // A row command is a byte and a two-byte count; a cut-off one ends the block.
        const long commandAt = DataOffset(*data);
        unsigned char head[3];
        for (unsigned char &b : head) {
            if (!HasData(data)) return AdaptiveResult{-1, 0};
            b = *data->next++;
        }
        const int command = head[0];
        const long count = head[1] * 256L + head[2];
        if (command == 4 || command == 5) {
            if (command == 4) Fill(row, width, 0, width, 0);
            emit(context, count);
            continue;
        }
        if (command > 5) return AdaptiveResult{command, commandAt};
        RowData rowData{data, count};
        CommandData bytes;
        bytes.more = MoreRowData;
        bytes.source = &rowData;
        switch (command) {
        case 0: DecodeUnencoded(&bytes, row, width); break;
        case 1: DecodeRunLength(&bytes, row, width); break;
        case 2: DecodePackBits(&bytes, row, width); break;
        default: DecodeDeltaRow(&bytes, row, width); break;
        }
        SkipData(data, rowData.left);
        emit(context, 1);
    }
}
