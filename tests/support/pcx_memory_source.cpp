#include "tests/support/pcx_memory_source.h"

#include <cstdio>
#include <cstring>

long ReadMemory(void *context, unsigned char *bytes, long size) {
    auto *reader = static_cast<MemoryReader *>(context);
    long end = static_cast<long>(reader->bytes->size());
    if (reader->failAfter >= 0) {
        if (reader->pos >= reader->failAfter) return -1;
        if (reader->failAfter < end) end = reader->failAfter;
    }
    long n = end - reader->pos;
    if (n > size) n = size;
    if (n > reader->piece) n = reader->piece;
    std::memcpy(bytes, reader->bytes->data() + reader->pos, static_cast<size_t>(n));
    reader->pos += n;
    return n;
}

ConverterNames NamesIn(const TempDir &dir, const char *output) {
    ConverterNames names;
    std::snprintf(names.pcx, sizeof names.pcx, "IN.PCX");
    std::snprintf(names.output, sizeof names.output, "%s", (dir / output).c_str());
    return names;
}
