#include "common/file_view.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Finds the size of the file open on fd: fd, or -1 (and fd closed) when it
// is not a regular file.
int SizeRegular(int fd, FileView *view) {
    *view = FileView{};
    if (fd < 0) return -1;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return -1;
    }
    view->size = static_cast<long>(info.st_size);
    return fd;
}

int AttachBuffer(int fd, long capacity, long holdBytes, FileView *view) {
    view->buffer = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(capacity)));
    if (view->buffer == nullptr) {
        close(fd);
        *view = FileView{};
        return -1;
    }
    view->fd = fd;
    view->capacity = capacity;
    view->holdBytes = holdBytes;
    return 0;
}

// Opens path and finds its size: the descriptor, or -1 when the file
// cannot be opened or is not a regular file.
int OpenRegular(const char *path, FileView *view) {
    int fd = SizeRegular(open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC), view);
    if (fd >= 0) (void)std::snprintf(view->path, sizeof view->path, "%s", path);  // a path the system opened fits
    return fd;
}

// Maps a small file whole, or gives a larger one its buffer; takes fd.
int ViewOpenFile(int fd, FileView *view) {
    if (fd < 0) return -1;
    if (view->size > kWholeFileBytes) return AttachBuffer(fd, kViewBufferBytes, kViewHoldBytes, view);
    if (view->size > 0) {
        // Populated at once: faulting the pages in one at a time costs
        // about twice as much.
        void *map = mmap(nullptr, static_cast<size_t>(view->size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (map == MAP_FAILED) {
            close(fd);
            *view = FileView{};
            return -1;
        }
        view->whole = static_cast<const unsigned char *>(map);
        view->mapped = true;
    }
    close(fd);
    return 0;
}

}  // namespace

FileView ViewOfBytes(const unsigned char *data, long size) {
    FileView view;
    view.whole = data;
    view.size = size;
    return view;
}

int OpenFileView(const char *path, FileView *view) {
    return ViewOpenFile(OpenRegular(path, view), view);
}

int OpenFileViewOnDescriptor(int fd, FileView *view) {
    return ViewOpenFile(SizeRegular(fcntl(fd, F_DUPFD_CLOEXEC, 0), view), view);
}

int OpenBufferedFileView(const char *path, long capacity, long holdBytes, FileView *view) {
    int fd = OpenRegular(path, view);
    if (fd < 0) return -1;
    return AttachBuffer(fd, capacity, holdBytes, view);
}

void CloseFileView(FileView *view) {
    if (view->mapped) munmap(const_cast<unsigned char *>(view->whole), static_cast<size_t>(view->size));
    if (view->fd >= 0) close(view->fd);
    std::free(view->buffer);
    *view = FileView{};
}

long ReadAt(int fd, unsigned char *into, long count, long offset) {
    long got = 0;
    while (got < count) {
        ssize_t n = pread(fd, into + got, static_cast<size_t>(count - got), offset + got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += n;
    }
    return got;
}

int CopyViewBytes(FileView *view, long offset, long length, unsigned char *into) {
    if (view->whole != nullptr) {
        std::memcpy(into, view->whole + offset, static_cast<size_t>(length));
        return 0;
    }
    return ReadAt(view->fd, into, length, offset) == length ? 0 : -1;
}

const unsigned char *ViewBytes(FileView *view, long offset, long length) {
    if (view->whole != nullptr) return view->whole + offset;
    if (offset >= view->start && offset + length <= view->end) return view->buffer + (offset - view->start);
    if (length > view->capacity) return nullptr;
    // Read on from offset: a reader going forwards finds its next bytes
    // here too, and one starting a new sweep starts the buffer over.
    long want = view->size - offset < view->capacity ? view->size - offset : view->capacity;
    const long got = ReadAt(view->fd, view->buffer, want, offset);
    view->start = offset;
    view->end = offset + got;
    return got >= length ? view->buffer : nullptr;
}
