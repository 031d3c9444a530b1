#ifndef DOWNLOAD_PRINTER_PORT_H
#define DOWNLOAD_PRINTER_PORT_H

#include <cstddef>

#include "download/download_settings.h"

#include "common/printer_ports.h"

// The printer port: whatever LPT1..LPT3 is mapped to (a device, a network
// printer or a command; see common/printer_ports.h).
using PrinterPort = PortStream;

// Opens LPT<printer>, never creating or truncating a device, and, when it
// is a terminal (a serial printer), puts it into raw mode. port->name is
// set even on failure. 0, or -1 when the port cannot be opened; standard
// error then says why.
int OpenPrinter(int printer, PrinterPort *port);

// Ends the transfer and closes the port: 0 when the port took every byte,
// else -1, with the reason on standard error.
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
