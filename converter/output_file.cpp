#include "converter/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "common/full_write.h"
#include "common/printer_devices.h"
#include "converter/scratch_file.h"

namespace {

constexpr size_t kBufferSize = 1 << 16;

int WriteAll(OutputFile *out, const unsigned char *bytes, size_t count) {
    if (out->isPort) return WritePort(&out->port, bytes, count);
    return WriteFully(out->fd, bytes, count);
}

int Flush(OutputFile *out) {
    if (out->failed) return -1;
    if (out->used > 0 && WriteAll(out, out->buffer, out->used) != 0) out->failed = true;
    out->used = 0;
    return out->failed ? -1 : 0;
}

int TakeBuffer(OutputFile *out) {
    out->buffer = static_cast<unsigned char *>(std::malloc(kBufferSize));
    out->used = 0;
    out->failed = false;
    out->isPort = false;
    out->written = 0;
    return out->buffer != nullptr ? 0 : -1;
}

// An unnamed file for a spool beside the file named beside, or in TMPDIR
// (or /tmp): -1 when none can be made.
int OpenSpoolFile(const char *beside) {
    if (beside != nullptr) {
        int fd = OpenScratchFile(beside);
        if (fd < 0) (void)std::fprintf(stderr, "bitloom: cannot make a spool file beside %s: %s\n", beside, std::strerror(errno));
        return fd;
    }
    const char *folder = secure_getenv("TMPDIR");
    if (folder == nullptr || folder[0] == '\0') folder = "/tmp";
    int fd = OpenUnnamedFile(folder);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
        // A file system without unnamed files: in a shared folder a name
        // no one can guess, given up at once.
        char name[kNameBufferSize];
        if (std::snprintf(name, sizeof name, "%s/bitloom-XXXXXX", folder) < static_cast<int>(sizeof name)) {
            fd = mkostemp(name, O_CLOEXEC);
            if (fd >= 0) unlink(name);
        }
    }
    if (fd < 0) (void)std::fprintf(stderr, "bitloom: cannot make a spool file in %s: %s\n", folder, std::strerror(errno));
    return fd;
}

int Attach(int fd, OutputFile *out) {
    if (fd < 0) return -1;
    if (TakeBuffer(out) != 0) {
        close(fd);
        return -1;
    }
    out->fd = fd;
    return 0;
}

}  // namespace

int CreateOutputFile(const char *name, OutputFile *out) {
    // O_EXCL with O_CREAT never follows a link: a name planted before the
    // open makes the create fail instead of writing elsewhere.
    int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    return Attach(fd, out);
}

int CreateSpool(const char *beside, OutputFile *out) {
    return Attach(OpenSpoolFile(beside), out);
}

int FlushOutput(OutputFile *out) {
    return Flush(out);
}

int OpenOutputDevice(const char *path, OutputFile *out) {
    return Attach(OpenPrinterDevice(path), out);
}

int OpenOutputPort(int number, OutputFile *out) {
    if (TakeBuffer(out) != 0) return -1;
    if (OpenPort("bitloom", number, &out->port) != 0) {
        std::free(out->buffer);
        out->buffer = nullptr;
        return -1;
    }
    out->isPort = true;
    out->fd = out->port.fd;
    return 0;
}

int WriteOutput(OutputFile *out, const void *bytes, size_t count) {
    if (out->failed) return -1;
    out->written += static_cast<long>(count);
    const auto *p = static_cast<const unsigned char *>(bytes);
    if (out->used + count > kBufferSize) {
        if (Flush(out) != 0) return -1;
        if (count >= kBufferSize) {
            if (WriteAll(out, p, count) != 0) out->failed = true;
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
    if (out->isPort ? ClosePort(&out->port) != 0 : close(out->fd) != 0) status = -1;
    std::free(out->buffer);
    out->buffer = nullptr;
    out->fd = -1;
    return status;
}
