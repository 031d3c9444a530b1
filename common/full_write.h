#ifndef COMMON_FULL_WRITE_H
#define COMMON_FULL_WRITE_H

#include <cstddef>
#include <sys/types.h>

// How bytes reach a descriptor: write(2), or a stand-in in the tests.
using PortWriter = ssize_t (*)(int fd, const void *bytes, size_t count);

// Writes all count bytes: a write that takes part of them goes on with the
// rest, and one interrupted by a signal is tried again. 0, or -1 with errno
// set (EIO when the writer takes nothing without saying why). writer nullptr
// means write(2).
int WriteFully(int fd, const void *bytes, size_t count, PortWriter writer = nullptr);

#endif
