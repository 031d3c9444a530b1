#include "tests/support/pcltopbm_run.h"

#include <cctype>

ProgramResult RunPcltopbm(const TempDir &dir, const std::vector<std::string> &args, const std::string *stdinBytes) {
    RunOptions options;
    options.workDir = dir.path();
    if (stdinBytes != nullptr) options.input = *stdinBytes;
    return RunProgram(PCLTOPBM_PROGRAM, args, options);
}

namespace {

bool ReadField(const std::string &bytes, size_t *at, long *value) {
    while (*at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[*at])) != 0) ++*at;
    size_t start = *at;
    *value = 0;
    while (*at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[*at])) != 0)
        *value = *value * 10 + (bytes[(*at)++] - '0');
    return *at > start;
}

}  // namespace

std::vector<BitMatrix> ReadPbmStream(const std::string &bytes) {
    std::vector<BitMatrix> images;
    size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.compare(at, 2, "P4") != 0) return {};
        at += 2;
        long width = 0;
        long height = 0;
        if (!ReadField(bytes, &at, &width) || !ReadField(bytes, &at, &height)) return {};
        ++at;  // the one whitespace byte before the bits
        const size_t rowBytes = static_cast<size_t>((width + 7) / 8);
        if (bytes.size() < at + rowBytes * static_cast<size_t>(height)) return {};
        BitMatrix m(static_cast<int>(width), static_cast<int>(height));
        for (long y = 0; y < height; ++y)
            for (long x = 0; x < width; ++x)
                if ((static_cast<unsigned char>(bytes[at + y * rowBytes + x / 8]) & (0x80 >> (x % 8))) != 0)
                    m.set(static_cast<int>(x), static_cast<int>(y));
        at += rowBytes * static_cast<size_t>(height);
        images.push_back(m);
    }
    return images;
}
