// pclstamp's stamping of an arbitrary job, with or without a macro to define
// (chosen by the first byte). It ends, stamps or refuses, and never loses,
// changes or adds a byte of the job: taking the inserted commands out of
// the output gives the job back (all of it when stamped, a beginning of it
// when refused), and every insertion is one of the enable forms. The job is
// read twice, whole and through a small buffer in short reads, and both
// give the same output and messages.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "stamp/job_stamper.h"
#include "tests/support/pcl_memory_stream.h"

namespace {

struct Run {
    StampStatus status = kStampDone;
    std::string out;
    std::string job;
    std::vector<std::string> inserted;
    std::string said;
};

int Collect(void *sink, const unsigned char *bytes, long n, bool inserted) {
    auto *run = static_cast<Run *>(sink);
    FUZZ_CHECK(n >= 0);
    const std::string piece(reinterpret_cast<const char *>(bytes), static_cast<size_t>(n));
    run->out += piece;
    if (inserted) {
        run->inserted.push_back(piece);
    } else {
        run->job += piece;
    }
    return 0;
}

Run Stamp(const uint8_t *data, size_t size, const StampSettings &settings, long capacity, long piece) {
    Run run;
    char *text = nullptr;
    size_t length = 0;
    std::FILE *messages = open_memstream(&text, &length);
    FUZZ_CHECK(messages != nullptr);
    MemoryPcl memory;
    InputStream input;
    FUZZ_CHECK(OpenMemoryPcl(&memory, data, static_cast<long>(size), capacity, piece, &input) == 0);
    run.status = StampJob(&input, settings, Collect, &run, messages);
    CloseInputStream(&input);
    std::fclose(messages);
    run.said.assign(text, length);
    std::free(text);
    return run;
}

// An enable, with the job's own macro ID after it when it set one.
bool IsEnable(const std::string &piece, const std::string &enable) {
    if (piece.compare(0, enable.size(), enable) != 0) return false;
    const std::string rest = piece.substr(enable.size());
    if (rest.empty()) return true;
    if (rest.size() < 5 || rest.compare(0, 3, "\x1b&f") != 0 || rest.back() != 'Y') return false;
    for (size_t i = 3; i + 1 < rest.size(); ++i)
        if ((rest[i] < '0' || rest[i] > '9') && !(i == 3 && rest[i] == '-')) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    static const unsigned char kMacro[] = "\x1b*r1A\x1b*b2W\xff\x1b\x1b*rB";
    StampSettings settings;
    settings.macroId = (data[0] & 0x7f) * 258;
    if ((data[0] & 0x80) != 0) {
        settings.macro = kMacro;
        settings.macroSize = sizeof kMacro - 1;
    }
    const std::string id = std::to_string(settings.macroId);
    const std::string enable = "\x1b&f" + id + "y4X";
    const std::string define = "\x1b&f" + id + "y0X" + std::string(reinterpret_cast<const char *>(kMacro)) + "\x1b&f1X";
    const uint8_t *job = data + 1;
    const size_t jobSize = size - 1;

    const Run whole = Stamp(job, jobSize, settings, kInputBufferSize, kInputBufferSize);
    FUZZ_CHECK(whole.status == kStampDone || whole.status == kStampRefused);
    const std::string input(reinterpret_cast<const char *>(job), jobSize);
    if (whole.status == kStampDone) {
        FUZZ_CHECK(whole.job == input);
        FUZZ_CHECK(whole.said.empty());
    } else {
        FUZZ_CHECK(input.compare(0, whole.job.size(), whole.job) == 0);
        FUZZ_CHECK(whole.said.compare(0, 10, "pclstamp: ") == 0 && whole.said.find('\n') == whole.said.size() - 1);
    }
    for (size_t i = 0; i < whole.inserted.size(); ++i) {
        const std::string &piece = whole.inserted[i];
        // A definition comes in three writes, followed by its enable.
        if (settings.macro != nullptr && piece == define.substr(0, define.find('\x1b', 1))) {
            FUZZ_CHECK(i + 3 < whole.inserted.size());
            FUZZ_CHECK(whole.inserted[i + 1] + whole.inserted[i + 2] == define.substr(piece.size()));
            i += 2;
            continue;
        }
        FUZZ_CHECK(IsEnable(piece, enable));
    }

    // Through a 16-byte buffer in reads of at most 5 bytes, commands and
    // PJL lines are cut anywhere.
    const Run pieces = Stamp(job, jobSize, settings, 16, 5);
    FUZZ_CHECK(pieces.status == whole.status);
    FUZZ_CHECK(pieces.out == whole.out);
    FUZZ_CHECK(pieces.said == whole.said);
    return 0;
}
