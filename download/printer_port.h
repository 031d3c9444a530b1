#ifndef DOWNLOAD_PRINTER_PORT_H
#define DOWNLOAD_PRINTER_PORT_H

#include <cstddef>
#include <sys/types.h>

#include "download/download_settings.h"

using PortWriter = ssize_t (*)(int fd, const void *bytes, size_t count);

struct PrinterPort {
    int fd = -1;
    char name[8] = {};         // "LPT1" to "LPT3", for the messages
    PortWriter writer = nullptr;  // how bytes reach the port; write(2) when nullptr
};

// Opens LPT<printer> for writing (never creating or truncating it) and, when
// it is a terminal (a serial printer), puts it into raw mode. port->name is
// set even on failure. 0, or -1 when the port cannot be opened.
int OpenPrinter(int printer, PrinterPort *port);

// Closes the port; 0, or -1 when the system reports a failure.
int ClosePrinter(PrinterPort *port);

enum {
    kLargestTransfer = 30720,
    kSmallestTransfer = 4096,
    kTransferStep = 2048,
};

using TransferAllocator = void *(*)(size_t size);

struct TransferBuffer {
    unsigned char *data = nullptr;
    size_t size = 0;
};

// Takes the largest buffer that allocate grants among 30720, 28672, ...,
// 4096 bytes. 0, or -1 when not even 4096 bytes can be had. The block is
// released with free().
int ObtainTransferBuffer(TransferBuffer *buffer, TransferAllocator allocate);
void ReleaseTransferBuffer(TransferBuffer *buffer);

// Sends the file framed by the commands the settings ask for: the opening
// text in one write, the file through the buffer, then the closing commands.
// Prints the "Downloading" line (left open for the outcome). 0, or -1 when
// the file cannot be opened or read or a write to the port fails; nothing
// reaches the port when the file cannot be opened.
int SendFile(const char *file, const DownloadSettings &settings, PrinterPort *port,
             const TransferBuffer &buffer);

#endif
