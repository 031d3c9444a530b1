#include "converter/scratch_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "common/file_view.h"
#include "converter/raster_commands.h"

namespace {

// The folder part of path, "." when it has none.
void FolderOf(const char *path, char folder[kNameBufferSize]) {
    const char *slash = std::strrchr(path, '/');
    if (slash == nullptr) {
        (void)std::snprintf(folder, kNameBufferSize, ".");
    } else if (slash == path) {
        (void)std::snprintf(folder, kNameBufferSize, "/");
    } else {
        (void)std::snprintf(folder, kNameBufferSize, "%.*s", static_cast<int>(slash - path), path);
    }
}

}  // namespace

void FormScratchName(const char *path, char name[kNameBufferSize]) {
    (void)std::snprintf(name, kNameBufferSize, "%s", path);  // a name of the same length fits
    const size_t length = std::strlen(name);
    if (length > 0) name[length - 1] = name[length - 1] == '~' ? '#' : '~';
}

int OpenNamedScratchFile(const char *path) {
    char name[kNameBufferSize];
    FormScratchName(path, name);
    // O_EXCL with O_CREAT never follows a link and never opens what stands
    // there already.
    int fd = open(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (unlink(name) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int OpenUnnamedFile(const char *folder) {
    // O_EXCL: the anonymous file can never be given a name later.
    return open(folder, O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
}

int OpenScratchFile(const char *path) {
    char folder[kNameBufferSize];
    FolderOf(path, folder);
    int fd = OpenUnnamedFile(folder);
    if (fd >= 0) return fd;
    return OpenNamedScratchFile(path);
}

int WriteScratch(int fd, const unsigned char *bytes, long count, long offset) {
    long done = 0;
    while (done < count) {
        ssize_t n = pwrite(fd, bytes + done, static_cast<size_t>(count - done), offset + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ReportWriteFailure(fd, static_cast<size_t>(count));
            return -1;
        }
        done += n;
    }
    return 0;
}

int ReadScratch(int fd, unsigned char *bytes, long count, long offset) {
    return ReadAt(fd, bytes, count, offset) == count ? 0 : -1;
}
