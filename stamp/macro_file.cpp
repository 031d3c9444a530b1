#include "stamp/macro_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/input_stream.h"
#include "common/pcl_scanner.h"

namespace {

struct MemoryBytes {
    const unsigned char *bytes;
    long size;
    long at;
};

long ReadMemory(void *source, unsigned char *to, long most) {
    auto *memory = static_cast<MemoryBytes *>(source);
    const long n = std::min(most, memory->size - memory->at);
    if (n > 0) std::memcpy(to, memory->bytes + memory->at, static_cast<size_t>(n));
    memory->at += n;
    return n;
}

// What a macro may not hold, or nullptr.
const char *Forbidden(const PclItem &item) {
    if (item.kind == kPclEscape && item.byte == 'E') return "a printer reset (ESC E)";
    if (item.kind == kPclTruncated) return "the file ends inside an escape sequence";
    if (item.kind != kPclCommand) return nullptr;
    if (item.parameterized == '%' && item.group == 0 && item.terminator == 'X' && item.value == -12345 * kPclValueScale)
        return "a Universal Exit Language (ESC%-12345X)";
    if (item.parameterized == '&' && item.group == 'f' && item.terminator == 'X') return "a macro control command (ESC&f#X)";
    return nullptr;
}

int Say(std::FILE *messages, const char *name, const char *what, const char *detail) {
    (void)std::fprintf(messages, "pclstamp: %s: %s%s\n", name, what, detail);
    return -1;
}

}  // namespace

int CheckMacroBytes(const unsigned char *bytes, long size, const char *name, std::FILE *messages) {
    MemoryBytes memory{bytes, size, 0};
    InputStream input;
    if (OpenSourceStream(ReadMemory, &memory, name, kInputBufferSize, &input) != 0)
        return Say(messages, name, "cannot be read: ", std::strerror(errno));
    PclScanner scanner;
    StartScanner(&scanner, &input);
    int result = 0;
    for (;;) {
        PclItem item;
        NextItem(&scanner, &item);
        if (item.kind == kPclEnd) break;
        const char *what = Forbidden(item);
        if (what == nullptr) continue;
        if (item.kind == kPclTruncated) {
            (void)std::fprintf(messages, "pclstamp: %s: byte offset %ld: %s\n", name, item.offset, what);
        } else {
            (void)std::fprintf(messages, "pclstamp: %s: byte offset %ld: a macro may not hold %s\n", name, item.offset,
                               what);
        }
        result = -1;
        break;
    }
    CloseInputStream(&input);
    return result;
}

int ReadMacroFile(const char *path, MacroFile *macro, std::FILE *messages) {
    *macro = MacroFile{};
    const int fd = open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Say(messages, path, "cannot be read: ", std::strerror(errno));
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int error = errno;
        close(fd);
        return Say(messages, path, "cannot be read: ", S_ISREG(status.st_mode) ? std::strerror(error) : "not a file");
    }
    if (status.st_size > kMaxMacroFileBytes) {
        close(fd);
        return Say(messages, path, "is larger than a macro can be here (64 MiB)", "");
    }
    const long size = static_cast<long>(status.st_size);
    macro->bytes = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(std::max(size, 1L))));
    if (macro->bytes == nullptr) {
        close(fd);
        return Say(messages, path, "cannot be read: ", std::strerror(ENOMEM));
    }
    long got = 0;
    while (got < size) {
        const ssize_t n = read(fd, macro->bytes + got, static_cast<size_t>(size - got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            close(fd);
            FreeMacroFile(macro);
            return Say(messages, path, "cannot be read: ", std::strerror(error));
        }
        got += n;
    }
    close(fd);
    macro->size = size;
    if (CheckMacroBytes(macro->bytes, macro->size, path, messages) != 0) {
        FreeMacroFile(macro);
        return -1;
    }
    return 0;
}

void FreeMacroFile(MacroFile *macro) {
    std::free(macro->bytes);
    *macro = MacroFile{};
}
