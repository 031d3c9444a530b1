#include "tests/support/pcl_memory_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

long ReadPclMemory(void *source, unsigned char *to, long most) {
    auto *memory = static_cast<MemoryPcl *>(source);
    if (memory->failAfter >= 0 && memory->at >= memory->failAfter) {
        errno = EIO;
        return -1;
    }
    long n = std::min({most, memory->piece, memory->size - memory->at});
    if (memory->failAfter >= 0) n = std::min(n, memory->failAfter - memory->at);
    if (n > 0) std::memcpy(to, memory->bytes + memory->at, static_cast<size_t>(n));
    memory->at += n;
    return n;
}

}  // namespace

int OpenMemoryPcl(MemoryPcl *memory, const unsigned char *bytes, long size, long capacity, long piece,
                  InputStream *stream) {
    *memory = MemoryPcl{bytes, size, 0, piece, -1};
    return OpenSourceStream(ReadPclMemory, memory, "memory", capacity, stream);
}

int RenderMemoryPcl(const unsigned char *bytes, long size, long capacity, long piece, long failAfter,
                    const PreviewSettings &settings, PageSink sink, void *context, RenderStatus *status,
                    std::string *said) {
    char *text = nullptr;
    size_t length = 0;
    std::FILE *messages = open_memstream(&text, &length);
    if (messages == nullptr) return -1;
    MemoryPcl memory;
    InputStream input;
    if (OpenMemoryPcl(&memory, bytes, size, capacity, piece, &input) != 0) {
        std::fclose(messages);
        std::free(text);
        return -1;
    }
    memory.failAfter = failAfter;
    *status = RenderPcl(&input, settings, sink, context, messages);
    CloseInputStream(&input);
    std::fclose(messages);
    said->assign(text, length);
    std::free(text);
    return 0;
}
