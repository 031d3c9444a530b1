#include "common/full_write.h"

#include <cerrno>
#include <unistd.h>

int WriteFully(int fd, const void *bytes, size_t count, PortWriter writer) {
    if (writer == nullptr) writer = write;
    const auto *p = static_cast<const unsigned char *>(bytes);
    while (count > 0) {
        ssize_t wrote = writer(fd, p, count);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) return -1;
        // A port that takes nothing and reports nothing would keep the loop
        // going for ever.
        if (wrote == 0) {
            errno = EIO;
            return -1;
        }
        p += wrote;
        count -= static_cast<size_t>(wrote);
    }
    return 0;
}
