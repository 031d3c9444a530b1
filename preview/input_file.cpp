#include "preview/input_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int ReadAll(int fd, InputFile *file) {
    long capacity = 1 << 16;
    long size = 0;
    auto *data = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(capacity)));
    if (data == nullptr) return -1;
    for (;;) {
        if (size == capacity) {
            capacity *= 2;
            auto *grown = static_cast<unsigned char *>(std::realloc(data, static_cast<size_t>(capacity)));
            if (grown == nullptr) {
                std::free(data);
                return -1;
            }
            data = grown;
        }
        ssize_t got = read(fd, data + size, static_cast<size_t>(capacity - size));
        if (got < 0) {
            if (errno == EINTR) continue;
            std::free(data);
            return -1;
        }
        if (got == 0) break;
        size += got;
    }
    file->data = data;
    file->size = size;
    file->mapped = false;
    return 0;
}

}  // namespace

int ReadInputFile(const char *path, InputFile *file) {
    file->data = nullptr;
    file->size = 0;
    file->mapped = false;
    int fd = open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info;
    int status = -1;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        // Populated at once: faulting the pages in one at a time costs
        // about twice as much.
        void *map = mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (map != MAP_FAILED) {
            file->data = static_cast<unsigned char *>(map);
            file->size = static_cast<long>(info.st_size);
            file->mapped = true;
            status = 0;
        }
    }
    if (status != 0) status = ReadAll(fd, file);
    const int readError = errno;  // for the message, whatever close does
    close(fd);
    errno = readError;
    return status;
}

void ReleaseInputFile(InputFile *file) {
    if (file->data != nullptr) {
        if (file->mapped) {
            munmap(file->data, static_cast<size_t>(file->size));
        } else {
            std::free(file->data);
        }
    }
    file->data = nullptr;
    file->size = 0;
    file->mapped = false;
}
