#ifndef COMMON_BYTE_SPAN_H
#define COMMON_BYTE_SPAN_H

#include <cstddef>

// A file held in memory, read like a file: one byte at a time from a
// position that seeks may move beyond the end (reads there find the end of
// file), but never before the start.
struct ByteSpan {
    const unsigned char *data;
    long size;
    long pos;
};

enum { kEndOfData = -1 };

inline int ReadByte(ByteSpan *in) {
    if (in->pos < 0 || in->pos >= in->size) return kEndOfData;
    return in->data[in->pos++];
}

// Moves the position by delta; fails (-1) and stays put when the result
// would lie before the start of the file.
inline int SeekRelative(ByteSpan *in, long delta) {
    if (delta < 0 && -delta > in->pos) return -1;
    in->pos += delta;
    return 0;
}

#endif
