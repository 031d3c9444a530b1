#ifndef COMMON_FILE_WINDOW_H
#define COMMON_FILE_WINDOW_H

#include "common/byte_span.h"

// A file read through a window of a fixed size: however large the file,
// memory stays at the window's size. Its span reads like one over the whole
// file, forwards, with steps back of at most two bytes.
struct FileWindow {
    int fd = -1;
    bool failed = false;   // a read failed; the span then ends there
    unsigned char *buffer = nullptr;
    ByteSpan span{nullptr, 0, 0};
};

// Opens the file and reads its first window. 0, or -1 when the file cannot
// be opened or read, or the window cannot be had.
int OpenFileWindow(const char *path, FileWindow *window);

// The same on a file already open for reading, from its start (fd stays
// the caller's; the file offset it shares with the window moves).
int OpenFileWindowOnDescriptor(int fd, FileWindow *window);
void CloseFileWindow(FileWindow *window);

// Starts the window over at the file offset given, for a reader that reads
// the file a second time. 0, or -1 when the file cannot be read there.
int RewindFileWindow(FileWindow *window, long offset);

#endif
