#ifndef CONVERTER_SCRATCH_FILE_H
#define CONVERTER_SCRATCH_FILE_H

#include "converter/converter_settings.h"

// Scratch space of a pass, on disk beside the file the pass reads: a file
// that no name leads to once it is open, so that it goes when it is closed,
// on every path the run takes.

// Opens a new scratch file for reading and writing in the folder of path:
// an anonymous file where the file system makes them, else one created
// under the name FormScratchName gives and removed at once. The
// descriptor, or -1.
int OpenScratchFile(const char *path);

// A new file in folder for reading and writing that has no name: the
// descriptor, or -1 with errno set (EOPNOTSUPP or EISDIR where the file
// system cannot make one).
int OpenUnnamedFile(const char *folder);

// The fallback of OpenScratchFile alone: the file is created exclusively,
// so that a file of that name that the run did not make is never opened,
// overwritten or removed; -1 then.
int OpenNamedScratchFile(const char *path);

// path with its last character replaced by '~' ('#' when it is '~'): a
// name of the same length in the same folder.
void FormScratchName(const char *path, char name[kNameBufferSize]);

// Writes count bytes at offset; 0, or -1 after printing the write-failure
// line for the scratch file.
int WriteScratch(int fd, const unsigned char *bytes, long count, long offset);

// Reads count bytes from offset; 0, or -1 when they cannot be read.
int ReadScratch(int fd, unsigned char *bytes, long count, long offset);

#endif
