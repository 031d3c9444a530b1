#include "converter/output_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "common/printer_devices.h"

namespace {

constexpr size_t kBufferSize = 1 << 16;

int WriteAll(int fd, const unsigned char *bytes, size_t count) {
    while (count > 0) {
        ssize_t wrote = write(fd, bytes, count);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return -1;
        bytes += wrote;
        count -= static_cast<size_t>(wrote);
    }
    return 0;
}

int Flush(OutputFile *out) {
    if (out->failed) return -1;
    if (out->used > 0 && WriteAll(out->fd, out->buffer, out->used) != 0) out->failed = true;
    out->used = 0;
    return out->failed ? -1 : 0;
}

int Attach(int fd, OutputFile *out) {
    if (fd < 0) return -1;
    out->buffer = static_cast<unsigned char *>(std::malloc(kBufferSize));
    if (out->buffer == nullptr) {
        close(fd);
        return -1;
    }
    out->fd = fd;
    out->used = 0;
    out->failed = false;
    return 0;
}

}  // namespace

int CreateOutputFile(const char *name, OutputFile *out) {
    // O_EXCL with O_CREAT never follows a link: a name planted before the
    // open makes the create fail instead of writing elsewhere.
    int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    return Attach(fd, out);
}

int OpenOutputDevice(const char *path, OutputFile *out) {
    return Attach(OpenPrinterDevice(path), out);
}

int WriteOutput(OutputFile *out, const void *bytes, size_t count) {
    if (out->failed) return -1;
    const auto *p = static_cast<const unsigned char *>(bytes);
    if (out->used + count > kBufferSize) {
        if (Flush(out) != 0) return -1;
        if (count >= kBufferSize) {
            if (WriteAll(out->fd, p, count) != 0) out->failed = true;
            return out->failed ? -1 : 0;
        }
    }
    std::memcpy(out->buffer + out->used, p, count);
    out->used += count;
    return 0;
}

int CloseOutput(OutputFile *out) {
    if (out->fd < 0) return -1;
    int status = Flush(out);
    if (close(out->fd) != 0) status = -1;
    std::free(out->buffer);
    out->buffer = nullptr;
    out->fd = -1;
    return status;
}
