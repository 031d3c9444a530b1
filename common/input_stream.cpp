#include "common/input_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

long ReadFile(void *source, unsigned char *to, long most) {
    const int fd = *static_cast<int *>(source);
    for (;;) {
        const ssize_t got = read(fd, to, static_cast<size_t>(most));
        if (got >= 0) return static_cast<long>(got);
        if (errno != EINTR) return -1;
    }
}

// Reads until the buffer holds at least need bytes from the position, or
// nothing more comes.
void Refill(InputStream *s, long need) {
    while (s->fill - s->pos < need && !s->ended) {
        const long got = s->read(s->source, s->buffer + s->fill, s->capacity - s->fill);
        if (got > 0) {
            s->fill += got;
            continue;
        }
        if (got < 0) s->error = errno;
        s->ended = true;
    }
}

}  // namespace

int OpenSourceStream(ReadBytes read, void *source, const char *name, long capacity, InputStream *stream) {
    *stream = InputStream{};
    stream->name = name;
    stream->read = read;
    stream->source = source;
    stream->capacity = std::max(capacity, 16L);
    stream->buffer = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(stream->capacity)));
    if (stream->buffer == nullptr) {
        errno = ENOMEM;
        return -1;
    }
    return 0;
}

int OpenInputStream(const char *path, const char *name, long capacity, InputStream *stream) {
    *stream = InputStream{};
    const int fd = path != nullptr ? open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC) : 0;
    if (fd < 0) return -1;
    if (OpenSourceStream(ReadFile, nullptr, name, capacity, stream) != 0) {
        if (path != nullptr) close(fd);
        errno = ENOMEM;
        return -1;
    }
    stream->fd = fd;
    stream->ownsFd = path != nullptr;
    stream->source = &stream->fd;
    return 0;
}

void CloseInputStream(InputStream *stream) {
    if (stream->ownsFd) close(stream->fd);
    std::free(stream->buffer);
    *stream = InputStream{};
}

void SetStreamTap(InputStream *stream, TapBytes tap, void *sink) {
    stream->tap = tap;
    stream->tapSink = sink;
    stream->tapped = stream->pos;
    stream->tapError = 0;
}

int PassTapped(InputStream *s) {
    if (s->tap == nullptr || s->tapped >= s->pos) return s->tapError == 0 ? 0 : -1;
    if (s->tapError == 0) {
        errno = 0;
        if (s->tap(s->tapSink, s->buffer + s->tapped, s->pos - s->tapped) != 0) s->tapError = errno != 0 ? errno : EIO;
    }
    s->tapped = s->pos;
    return s->tapError == 0 ? 0 : -1;
}

long MakeAvailable(InputStream *s, long want) {
    want = std::min(want, s->capacity);
    if (s->fill - s->pos >= want) return s->fill - s->pos;
    if (s->pos == s->fill) {
        // Nothing held is needed any more.
        (void)PassTapped(s);
        s->tapped = 0;
        s->start += s->pos;
        s->pos = 0;
        s->fill = 0;
    } else if (s->pos + want > s->capacity) {
        // Move what is left to the front, so that the rest fits behind it.
        (void)PassTapped(s);
        s->tapped = 0;
        const long left = s->fill - s->pos;
        std::memmove(s->buffer, s->buffer + s->pos, static_cast<size_t>(left));
        s->start += s->pos;
        s->pos = 0;
        s->fill = left;
    }
    Refill(s, want);
    return s->fill - s->pos;
}

long SkipBytes(InputStream *s, long n) {
    long skipped = 0;
    while (skipped < n) {
        const long held = MakeAvailable(s, 1);
        if (held == 0) break;
        const long step = std::min(n - skipped, held);
        s->pos += step;
        skipped += step;
    }
    return skipped;
}
