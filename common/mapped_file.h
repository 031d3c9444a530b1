#ifndef COMMON_MAPPED_FILE_H
#define COMMON_MAPPED_FILE_H

#include "common/byte_span.h"

// A whole input file in memory: mapped when it is a regular file, read into
// the heap otherwise (a pipe, a character device).
struct MappedFile {
    unsigned char *data;
    long size;
    bool mapped;
};

// 0 on success; -1 when the file cannot be opened or read.
int MapFile(const char *path, MappedFile *file);
void UnmapFile(MappedFile *file);

inline ByteSpan SpanOf(const MappedFile &file) {
    return ByteSpan{file.data, file.size, 0};
}

#endif
