#ifndef FUZZ_FUZZ_SUPPORT_H
#define FUZZ_FUZZ_SUPPORT_H

#include <string>

// A broken invariant: prints it and aborts, which the fuzzer reports as a
// crash with the input that caused it.
#define FUZZ_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : FuzzCheckFailed(#condition, __FILE__, __LINE__))

[[noreturn]] void FuzzCheckFailed(const char *condition, const char *file, int line);

// The programs print their progress on standard output; the fuzzers do not
// look at it, and libFuzzer reports on standard error.
void SilenceStandardOutput();

// A folder of this process's own for the files a target writes (under
// $TMPDIR, else in /dev/shm when there is one), removed with its files at
// exit; a process that crashes leaves it behind. Its path must stay short
// enough for the converter's 80-character name buffers.
const std::string &ScratchDir();

// The whole file, or "" when it cannot be read.
std::string ReadWholeFile(const std::string &path);
void WriteWholeFile(const std::string &path, const void *bytes, size_t size);

#endif
