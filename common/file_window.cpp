#include "common/file_window.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr long kWindowSize = 1L << 16;
constexpr long kKept = 2;  // bytes before the position kept for a step back

long ReadSome(FileWindow *w, unsigned char *into, long size) {
    for (;;) {
        ssize_t got = read(w->fd, into, static_cast<size_t>(size));
        if (got >= 0) return static_cast<long>(got);
        if (errno != EINTR) {
            w->failed = true;
            return 0;
        }
    }
}

// Passes over count bytes of the file: a seek where the file allows it,
// reading them otherwise (a pipe). False when the file ends first.
bool Skip(FileWindow *w, long count) {
    if (lseek(w->fd, count, SEEK_CUR) != static_cast<off_t>(-1)) return true;
    while (count > 0) {
        long got = ReadSome(w, w->buffer, count < kWindowSize ? count : kWindowSize);
        if (got == 0) return false;
        count -= got;
    }
    return true;
}

int Refill(ByteSpan *span) {
    auto *w = static_cast<FileWindow *>(span->source);
    if (w->failed) return -1;
    long kept = 0;
    if (span->pos == span->size) {
        // Read on from here, keeping the last bytes read.
        kept = span->size < kKept ? span->size : kKept;
        std::memmove(w->buffer, w->buffer + span->size - kept, static_cast<size_t>(kept));
    } else if (!Skip(w, span->pos - span->size)) {
        return -1;  // a seek took the position beyond the end of the file
    }
    span->origin += span->pos - kept;
    span->pos = kept;
    span->size = kept + ReadSome(w, w->buffer + kept, kWindowSize - kept);
    return span->pos < span->size ? 0 : -1;
}

// Reads the first window of the file open on fd; takes fd.
int WindowOnFile(int fd, FileWindow *w) {
    *w = FileWindow{};
    w->fd = fd;
    if (w->fd < 0) return -1;
    w->buffer = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(kWindowSize)));
    if (w->buffer == nullptr) {
        CloseFileWindow(w);
        return -1;
    }
    w->span = ByteSpan{w->buffer, 0, 0, Refill, w};
    // The first window is read at once: a file that opens but cannot be
    // read (a folder) fails here, before anything is taken from it.
    (void)Refill(&w->span);
    if (w->failed) {
        CloseFileWindow(w);
        return -1;
    }
    return 0;
}

}  // namespace

int OpenFileWindow(const char *path, FileWindow *w) {
    return WindowOnFile(open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC), w);
}

int OpenFileWindowOnDescriptor(int fd, FileWindow *w) {
    int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own >= 0 && lseek(own, 0, SEEK_SET) == static_cast<off_t>(-1)) {
        close(own);
        own = -1;
    }
    return WindowOnFile(own, w);
}

int RewindFileWindow(FileWindow *w, long offset) {
    if (lseek(w->fd, offset, SEEK_SET) == static_cast<off_t>(-1)) return -1;
    w->failed = false;
    w->span = ByteSpan{w->buffer, 0, 0, Refill, w, offset};
    (void)Refill(&w->span);
    return w->failed ? -1 : 0;
}

void CloseFileWindow(FileWindow *w) {
    if (w->fd >= 0) close(w->fd);
    std::free(w->buffer);
    *w = FileWindow{};
}
