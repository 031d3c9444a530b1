#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

void FuzzCheckFailed(const char *condition, const char *file, int line) {
    std::fprintf(stderr, "\n%s:%d: invariant broken: %s\n", file, line, condition);
    std::abort();
}

void SilenceStandardOutput() {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
}

namespace {

std::string MakeScratchDir() {
    const char *tmp = std::getenv("TMPDIR");
    std::string base = tmp != nullptr && *tmp != '\0' ? tmp : access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/bitloom-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    return pattern;
}

void RemoveScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(ScratchDir(), ignored);
}

}  // namespace

const std::string &ScratchDir() {
    static const std::string dir = [] {
        std::string made = MakeScratchDir();
        return made;
    }();
    static const bool registered = [] { return std::atexit(RemoveScratchDir) == 0; }();
    (void)registered;
    return dir;
}

std::string ReadWholeFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteWholeFile(const std::string &path, const void *bytes, size_t size) {
    FILE *out = std::fopen(path.c_str(), "wb");
    if (out == nullptr || std::fwrite(bytes, 1, size, out) != size || std::fclose(out) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
}
