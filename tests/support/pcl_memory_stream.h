#ifndef TESTS_SUPPORT_PCL_MEMORY_STREAM_H
#define TESTS_SUPPORT_PCL_MEMORY_STREAM_H

#include <string>

#include "common/input_stream.h"
#include "preview/pcl_interpreter.h"

// A PCL stream in memory read as pcltopbm reads a pipe: through a buffer of
// capacity bytes, each read handing over at most piece bytes; once
// failAfter bytes are read, reads fail as a disk that goes bad.
struct MemoryPcl {
    const unsigned char *bytes;
    long size;
    long at;
    long piece;
    long failAfter;  // -1: never
};

// 0, or -1 when the buffer cannot be had; close it with CloseInputStream.
// memory must outlive the stream.
int OpenMemoryPcl(MemoryPcl *memory, const unsigned char *bytes, long size, long capacity, long piece,
                  InputStream *stream);

// pcltopbm's interpreter run on size bytes in memory, read as above, each
// page handed to sink: 0 with its status in *status and what it said in
// *said, or -1 when the stream cannot be set up.
int RenderMemoryPcl(const unsigned char *bytes, long size, long capacity, long piece, long failAfter,
                    const PreviewSettings &settings, PageSink sink, void *context, RenderStatus *status,
                    std::string *said);

#endif
