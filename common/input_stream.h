#ifndef COMMON_INPUT_STREAM_H
#define COMMON_INPUT_STREAM_H

// The PCL stream read forward through a buffer of a fixed size, from a file,
// a pipe or memory: however long the stream, memory stays at the buffer's
// size. Positions are offsets from the first byte of the stream.

constexpr long kInputBufferSize = 256L * 1024;

// Reads up to most bytes into to: how many (0 at the end), or -1 with errno set.
using ReadBytes = long (*)(void *source, unsigned char *to, long most);

// Takes the bytes a reader has stepped past, for a copy of the stream: 0, or
// -1 with errno set, after which nothing more is handed over.
using TapBytes = int (*)(void *sink, const unsigned char *bytes, long n);

struct InputStream {
    const char *name = nullptr;  // for messages: the file, or "standard input"
    ReadBytes read = nullptr;
    void *source = nullptr;
    unsigned char *buffer = nullptr;
    long capacity = 0;
    long start = 0;     // stream offset of buffer[0]
    long pos = 0;       // the next byte is buffer[pos]
    long fill = 0;      // bytes held: buffer[0, fill)
    bool ended = false;  // nothing more can be read
    int error = 0;       // errno of a read that failed, else 0
    int fd = -1;         // when it reads a file
    bool ownsFd = false;
    // Every byte stepped past goes to the tap once, in order, before the
    // buffer lets go of it.
    TapBytes tap = nullptr;
    void *tapSink = nullptr;
    long tapped = 0;   // buffer[0, tapped) has gone to the tap
    int tapError = 0;  // errno of the tap that failed, else 0
};

// Opens path (nullptr: standard input, which is left open) with a buffer of
// capacity bytes. 0, or -1 with errno set when it cannot be opened or the
// buffer had. The stream reads through its own fd: it stays where it was
// opened.
int OpenInputStream(const char *path, const char *name, long capacity, InputStream *stream);
// Reads source with a buffer of capacity bytes.
int OpenSourceStream(ReadBytes read, void *source, const char *name, long capacity, InputStream *stream);
void CloseInputStream(InputStream *stream);

// From the position on, the bytes stepped past go to tap.
void SetStreamTap(InputStream *stream, TapBytes tap, void *sink);
// Hands the bytes before the position to the tap now: 0, or -1 once the tap
// has failed.
int PassTapped(InputStream *stream);

// Makes up to want bytes (at most the capacity) from the position lie
// together in the buffer; returns how many do, fewer only at the end.
long MakeAvailable(InputStream *stream, long want);

inline long StreamOffset(const InputStream &stream) { return stream.start + stream.pos; }

// The next byte, or -1 at the end.
inline int PeekByte(InputStream *stream) {
    if (stream->pos < stream->fill) return stream->buffer[stream->pos];
    return MakeAvailable(stream, 1) > 0 ? stream->buffer[stream->pos] : -1;
}

// Steps over n bytes that are available.
inline void Advance(InputStream *stream, long n) { stream->pos += n; }

// Reads past n bytes; returns how many there were, fewer only at the end.
long SkipBytes(InputStream *stream, long n);

#endif
