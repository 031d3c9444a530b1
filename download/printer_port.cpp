#include "download/printer_port.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Room for the longest opening text, "ESC&f32767yX" "ESC&fS" "ESC*p+-32768X".
enum { kTextSize = 64 };

// One command, offered in one write (the rest follows a short one): 0 when
// every byte was taken, else -1.
int WriteText(PrinterPort *port, const char *text, int length) {
    if (length <= 0) return -1;
    return WritePort(port, text, static_cast<size_t>(length));
}

int ComposeOpeningText(const DownloadSettings &s, char text[kTextSize]) {
    if (s.fontMode) return std::snprintf(text, kTextSize, "\x1b*c%uD", static_cast<unsigned>(s.fontId));
    int length = std::snprintf(text, kTextSize, "\x1b&f%uyX", static_cast<unsigned>(s.macroId));
    if (s.cursorRestore) length += std::snprintf(text + length, kTextSize - length, "\x1b&fS");
    if (s.landscape && !s.leftMargin && s.landscapeAdjustment != 0) {
        length += std::snprintf(text + length, kTextSize - length, "\x1b*p+%dX", s.landscapeAdjustment);
    }
    return length;
}

const char *KindText(const DownloadSettings &s) {
    if (s.fontMode) return "font";
    return s.overlay ? "overlay macro" : "macro";
}

ssize_t ReadFile(int fd, unsigned char *bytes, size_t count) {
    for (;;) {
        ssize_t got = read(fd, bytes, count);
        if (got < 0 && errno == EINTR) continue;
        return got;
    }
}

// Sends the whole file, whatever each read brings: a pipe or a FIFO gives
// fewer bytes than asked long before its end. -1 on a read or write error.
int CopyFile(int fd, PrinterPort *port, const TransferBuffer &buffer) {
    for (;;) {
        ssize_t got = ReadFile(fd, buffer.data, buffer.size);
        if (got < 0) return -1;
        if (got == 0) return 0;
        if (WritePort(port, buffer.data, static_cast<size_t>(got)) != 0) return -1;
    }
}

// The commands behind the file. All are tried, so that a printer that
// missed one still gets the end of the definition; any failure is reported.
int SendClosingCommands(const DownloadSettings &s, PrinterPort *port) {
    char text[kTextSize];
    int result = 0;
    if (s.macroMode && s.cursorRestore && WriteText(port, "\x1b&f1S", 5) != 0) result = -1;
    if (WriteText(port, "\x1b&f1X", 5) != 0) result = -1;
    int length = s.fontMode ? std::snprintf(text, kTextSize, "\x1b*c%dF", s.fontControl)
                            : std::snprintf(text, kTextSize, "\x1b&f%dX", s.macroControl);
    if (WriteText(port, text, length) != 0) result = -1;
    if (s.overlay && WriteText(port, "\x1b&f4X", 5) != 0) result = -1;
    return result;
}

// A file that cannot be read from its first byte on is refused before the
// printer is told that a definition starts.
int OpenInputFile(const char *file) {
    int fd = open(file, O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info;
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

int OpenPrinter(int printer, PrinterPort *port) {
    if (OpenPort("download", printer, port) != 0) return -1;
    // A serial printer must get every byte as it is: fonts and raster data
    // hold control characters. A parallel port or a file needs nothing.
    struct termios mode;
    if (port->kind == kPortPath && isatty(port->fd) == 1 && tcgetattr(port->fd, &mode) == 0) {
        cfmakeraw(&mode);
        tcsetattr(port->fd, TCSANOW, &mode);
    }
    return 0;
}

int ClosePrinter(PrinterPort *port) {
    return ClosePort(port);
}

int ObtainTransferBuffer(TransferBuffer *buffer, TransferAllocator allocate) {
    for (size_t size = kLargestTransfer; size >= kSmallestTransfer; size -= kTransferStep) {
        void *block = allocate(size);
        if (block != nullptr) {
            buffer->data = static_cast<unsigned char *>(block);
            buffer->size = size;
            return 0;
        }
    }
    buffer->data = nullptr;
    buffer->size = 0;
    return -1;
}

void ReleaseTransferBuffer(TransferBuffer *buffer) {
    std::free(buffer->data);
    buffer->data = nullptr;
    buffer->size = 0;
}

int SendFile(const char *file, const DownloadSettings &settings, PrinterPort *port,
             const TransferBuffer &buffer) {
    int fd = OpenInputFile(file);
    if (fd < 0) return -1;
    char text[kTextSize];
    if (WriteText(port, text, ComposeOpeningText(settings, text)) != 0) {
        close(fd);
        return -1;
    }
    std::printf("\nDownloading %s as a %s %s #%u to %s ", file, settings.permanent ? "permanent" : "temporary",
                KindText(settings), static_cast<unsigned>(settings.fontMode ? settings.fontId : settings.macroId),
                port->name);
    int result = CopyFile(fd, port, buffer);
    close(fd);
    if (result != 0) return -1;
    return SendClosingCommands(settings, port);
}
