#ifndef CONVERTER_OUTPUT_FILE_H
#define CONVERTER_OUTPUT_FILE_H

#include <cstddef>

#include "common/printer_ports.h"

// The converter's output: an ordinary file or a printer port, written
// through one heap buffer. Every failure is remembered, so a failed flush is
// never lost: once failed, every later write and the close fail too.
struct OutputFile {
    int fd = -1;
    unsigned char *buffer = nullptr;
    size_t used = 0;
    bool failed = false;
    bool isPort = false;    // the bytes go through port
    long written = 0;       // bytes taken by WriteOutput since the open
    PortStream port;
};

// Creates a new ordinary file under name, exclusively: fails (-1) when
// anything, a link included, already stands there.
int CreateOutputFile(const char *name, OutputFile *out);

// Opens a printer device for writing: never removed, created or truncated.
int OpenOutputDevice(const char *path, OutputFile *out);

// Opens the printer port LPT<number>, whatever it is mapped to; on failure
// standard error says why.
int OpenOutputPort(int number, OutputFile *out);

// Opens a spool, for bytes to be read back: an unnamed file in the folder
// of the file named beside (null: in TMPDIR, or /tmp), which goes with its
// last descriptor (see OpenScratchFile). Written through the page cache
// like any output, it costs what memory grown page by page would cost
// several times over. 0, or -1 (standard error says why).
int CreateSpool(const char *beside, OutputFile *out);

// Writes what is buffered; 0, or -1 when anything failed.
int FlushOutput(OutputFile *out);

// 0 when all count bytes were accepted, -1 once any write has failed.
int WriteOutput(OutputFile *out, const void *bytes, size_t count);

// Writes what is buffered and closes; 0, or -1 when anything failed (a
// port also explains it on standard error).
int CloseOutput(OutputFile *out);

#endif
