#ifndef TESTS_SUPPORT_PCX_MEMORY_SOURCE_H
#define TESTS_SUPPORT_PCX_MEMORY_SOURCE_H

#include <string>

#include "converter/pcx_decoder.h"
#include "tests/support/files.h"

// PCX bytes held in memory, handed out at most `piece` bytes a read, so the
// decoder's piece boundaries fall where a test wants them; after `failAfter`
// bytes every read fails, as a disk that goes bad partway.
struct MemoryReader {
    const std::string *bytes;
    long piece = 1L << 20;
    long failAfter = -1;  // -1: never fails
    long pos = 0;
};

long ReadMemory(void *context, unsigned char *bytes, long size);

inline PcxSource MemorySource(MemoryReader *reader) {
    return PcxSource{ReadMemory, reader};
}

// The names of a run from a memory source: the picture's name for the
// messages, and the output file `output` in dir.
ConverterNames NamesIn(const TempDir &dir, const char *output);

#endif
