#ifndef COMMON_FILE_VIEW_H
#define COMMON_FILE_VIEW_H

#include <climits>

// A read-only view of a whole file for readers that take its bytes in
// order, once or in several sweeps. A small file is mapped whole (a file
// given in memory is read in place); a larger one is read through a buffer
// of a fixed size, so that memory stays bounded however large the file is.
struct FileView {
    const unsigned char *whole = nullptr;  // the whole file in memory, or null
    long size = 0;
    bool mapped = false;                   // whole is a mapping of the file
    int fd = -1;
    unsigned char *buffer = nullptr;
    long capacity = 0;
    long start = 0;  // the file offset of buffer[0]
    long end = 0;    // the file offset just after what the buffer holds
    // How many of the file's bytes a reader that copies parts of it should
    // hold at once.
    long holdBytes = 0;
    // The name the view was opened by, for a reader that needs scratch space
    // beside the file; empty for bytes already in memory.
    char path[PATH_MAX] = {};
};

// The limits of the views that OpenFileView makes: files up to
// kWholeFileBytes are mapped; larger ones are read kViewBufferBytes at a
// time, and readers hold at most kViewHoldBytes of them.
constexpr long kWholeFileBytes = 8L << 20;
constexpr long kViewBufferBytes = 1L << 18;
constexpr long kViewHoldBytes = 8L << 20;

// A view of bytes already in memory.
FileView ViewOfBytes(const unsigned char *data, long size);

// Opens a regular file: 0, or -1 when it cannot be opened or mapped, or the
// buffer cannot be had.
int OpenFileView(const char *path, FileView *view);

// The same on a file already open for reading (fd stays the caller's).
int OpenFileViewOnDescriptor(int fd, FileView *view);

// As OpenFileView, but always through a buffer of the given capacity, with
// the given hold: for files of any size.
int OpenBufferedFileView(const char *path, long capacity, long holdBytes, FileView *view);

void CloseFileView(FileView *view);

// Reads count bytes of the file open on fd from offset into into, going on
// after short reads and signals: the bytes read, fewer at the end of the
// file or when a read fails.
long ReadAt(int fd, unsigned char *into, long count, long offset);

// Copies the bytes [offset, offset + length) of the file, which must lie
// inside it, to into, however many they are: 0, or -1 when a read fails
// (the file has shrunk, say).
int CopyViewBytes(FileView *view, long offset, long length, unsigned char *into);

// The bytes [offset, offset + length) of the file, which must lie inside
// it, valid until the next call. A buffered view reads on from offset when
// they are not in the buffer. Null when length exceeds the buffer or a read
// fails (the file has shrunk, say).
const unsigned char *ViewBytes(FileView *view, long offset, long length);

#endif
