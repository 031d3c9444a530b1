#ifndef COMMON_BYTE_SPAN_H
#define COMMON_BYTE_SPAN_H

#include <cstddef>

// A file read like a file, one byte at a time from a position that seeks may
// move beyond the end (reads there find the end of file), but never before
// the start. Either the whole file is in memory, or data is a window on it
// that refill moves on (see common/file_window.h); a window keeps the two
// bytes before its position, so a step back over bytes just read works
// there too.
struct ByteSpan {
    const unsigned char *data;
    long size;
    long pos;
    // Called when pos has reached size: moves the window so that pos
    // indexes the next byte of the file; 0, or -1 at the end of the file.
    int (*refill)(ByteSpan *span) = nullptr;
    void *source = nullptr;
    long origin = 0;  // the file offset of data[0]: a window moves it on
};

enum { kEndOfData = -1 };

inline int ReadByte(ByteSpan *in) {
    if (in->pos < 0) return kEndOfData;
    if (in->pos >= in->size && (in->refill == nullptr || in->refill(in) != 0)) return kEndOfData;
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
