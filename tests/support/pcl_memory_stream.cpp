#include "tests/support/pcl_memory_stream.h"

#include <algorithm>
#include <cerrno>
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
