#ifndef COMMON_PRINTER_PORTS_H
#define COMMON_PRINTER_PORTS_H

#include <cstddef>
#include <sys/types.h>

#include "common/full_write.h"
#include "common/ports_file.h"

// The port names LPT1 to LPT3 stand for targets looked up when a port is
// opened; the first of these that maps the port wins:
//   1. the environment variable BITLOOM_LPTn, unless the program runs
//      set-user-ID or set-group-ID;
//   2. the ports file named by the build (PortsFilePath(), see ports_file.h);
//   3. the device the build gave the port (PrinterDevicePath()).
// A target is one of
//   a path                a device or file, opened for writing only: never
//                         created, truncated, removed or renamed;
//   socket://HOST[:PORT]  a network printer's raw TCP port (9100 unless
//                         given); HOST is a name, an IPv4 address or an IPv6
//                         address in brackets;
//   |COMMAND              /bin/sh -c COMMAND, the stream on its standard
//                         input, its standard output sent to our standard
//                         error; it must exit with 0.
// Every failure is explained by one line on standard error, either
//   "<program>: LPTn (<target>): <reason>" or
//   "<program>: <ports file>:<line>: <reason>".

enum PortKind { kPortPath, kPortSocket, kPortCommand };

struct PortStream {
    int fd = -1;
    PortKind kind = kPortPath;
    pid_t child = -1;             // the command's process
    int failure = 0;              // errno of the first failed write, 0 while none
    PortWriter writer = nullptr;  // how bytes reach fd; write(2) when nullptr
    const char *program = "";     // the messages' prefix
    char name[8] = {};            // "LPT1" to "LPT3"
    char target[kPortTargetSize] = {};
};

// Finds LPT<number>'s target (number 1 to 3) and opens it. port->name is
// set even on failure. 0, or -1 after the message.
int OpenPort(const char *program, int number, PortStream *port);

// Sends all count bytes. 0, or -1 once any write has failed; the first
// failure is remembered, and ClosePort reports it. Later writes are still
// tried, so that a printer that missed one command may get the next.
int WritePort(PortStream *port, const void *bytes, size_t count);

// Ends the stream. A socket shuts down its sending side and waits, bounded,
// for the printer to close the connection, so that a reset before the
// printer took everything is seen; a command gets the end of its input and
// is waited for. 0 when every byte was delivered, else -1 after the message.
int ClosePort(PortStream *port);

#endif
