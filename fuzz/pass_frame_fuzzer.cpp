// The pass frame with the rotation or the negative body on an arbitrary
// raster file (the input after its first byte, which chooses the body and
// the run's blank-row form). The index stays within the file, the output
// follows the layout with rows no longer than the body's row buffer, and
// the fast body writes exactly what the slow, literal one writes, and what
// it writes when it reads the file in pieces, the way a large one is read.
// The first byte may also ask for two or three turns, or turns and the
// negative, in one pass: they write what the single passes write one after
// another, and the same from the file read in pieces.
#include <cstdint>
#include <string>
#include <unistd.h>

#include "common/file_window.h"
#include "converter/pass_bodies.h"
#include "converter/pass_frame.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/reference_bodies.h"

namespace {

// What the frame handed the body, seen by a wrapper around it.
struct Handed {
    bool ran = false;
    long count = 0;
    long widest = 0;
};

Handed handed;
PassBody inner = nullptr;

ConvertStatus Recording(FileView *file, const RowIndex &index, PassWriter *writer) {
    handed.ran = true;
    handed.count = index.count;
    handed.widest = index.widest;
    FUZZ_CHECK(index.count >= 1 && index.widest >= 1);
    for (long r = 0; r < index.count; ++r) {
        const RowEntry &e = index.entries[r];
        FUZZ_CHECK(e.length <= index.widest);
        FUZZ_CHECK(e.length != 0 || e.offset == 0);
        // The offset is where a count field ended: inside the file.
        FUZZ_CHECK(e.offset >= 0 && e.offset <= file->size);
    }
    return inner(file, index, writer);
}

ConvertStatus Run(const ByteSpan &in, PassBody body, BlankRowForm form, const std::string &path,
                  std::string *written) {
    unlink(path.c_str());
    OutputFile out;
    FUZZ_CHECK(CreateOutputFile(path.c_str(), &out) == 0);
    FileView rows = ViewOfBytes(in.data, in.size);
    ConvertStatus status = TransformRaster(in, &rows, body, form, &out);
    FUZZ_CHECK(CloseOutput(&out) == 0);
    *written = ReadWholeFile(path);
    return status;
}

// The same pass on the raster written to a file: header and index through
// a window, rows through a buffer as small as the widest row allows, the
// rotation in sweeps of the fewest columns.
ConvertStatus RunInPieces(const ByteSpan &in, PassBody body, BlankRowForm form, std::string *written) {
    const std::string raster = ScratchDir() + "/RASTER.PCL";
    WriteWholeFile(raster, in.data, static_cast<size_t>(in.size));
    FileWindow window;
    FileView rows;
    FUZZ_CHECK(OpenFileWindow(raster.c_str(), &window) == 0);
    FUZZ_CHECK(OpenBufferedFileView(raster.c_str(), 32768, 1, &rows) == 0);
    const std::string path = ScratchDir() + "/PIECES.PCL";
    unlink(path.c_str());
    OutputFile out;
    FUZZ_CHECK(CreateOutputFile(path.c_str(), &out) == 0);
    ConvertStatus status = TransformRaster(window.span, &rows, body, form, &out);
    FUZZ_CHECK(CloseOutput(&out) == 0);
    CloseFileView(&rows);
    CloseFileWindow(&window);
    *written = ReadWholeFile(path);
    return status;
}

// The single passes one after another, each on the previous result, up to
// the first status other than 0.
ConvertStatus RunChain(const ByteSpan &in, int quarters, bool negative, BlankRowForm form, std::string *written) {
    std::string bytes(reinterpret_cast<const char *>(in.data), static_cast<size_t>(in.size));
    ConvertStatus status = kStatusOk;
    for (int i = 0; i < quarters + (negative ? 1 : 0) && status == kStatusOk; ++i) {
        const ByteSpan span{reinterpret_cast<const unsigned char *>(bytes.data()), static_cast<long>(bytes.size()), 0};
        status = Run(span, i < quarters ? RotationBody : NegativeBody, form, ScratchDir() + "/CHAIN.PCL", written);
        bytes = *written;
    }
    return status;
}

// A single turn writes the resolution back as it read it, with printf; the
// next one reads it back the same only when it is 0 to 9999 (the converter
// writes none other).
bool ResolutionReadsBack(const std::string &s) {
    size_t digits = 0;
    while (3 + digits < s.size() && s[3 + digits] >= '0' && s[3 + digits] <= '9') ++digits;
    return s.compare(0, 3, "\x1b*t") == 0 && digits >= 1 && digits <= 4 && 3 + digits < s.size() &&
           s[3 + digits] == 'R';
}

// Two or three turns, or turns and the negative, in one pass. A run that
// failed before writing anything failed in the header, as the chain's
// first pass does; one that wrote a resolution the next turn reads back
// differently (or not at all) may part from the chain after its first link.
void CheckFusedTurn(const ByteSpan &in, int quarters, bool negative, BlankRowForm form) {
    const PassBody body = FusedTurnBody(quarters, negative);
    std::string fused;
    const ConvertStatus status = Run(in, body, form, ScratchDir() + "/FUSED.PCL", &fused);
    std::string pieces;
    FUZZ_CHECK(RunInPieces(in, body, form, &pieces) == status);
    FUZZ_CHECK(pieces == fused);
    if (!fused.empty() && !ResolutionReadsBack(fused)) return;
    std::string chained;
    FUZZ_CHECK(RunChain(in, quarters, negative, form, &chained) == status);
    FUZZ_CHECK(chained == fused);
}

bool Take(const std::string &s, size_t *at, const std::string &text) {
    if (s.compare(*at, text.size(), text) != 0) return false;
    *at += text.size();
    return true;
}

long Digits(const std::string &s, size_t *at) {
    long value = 0;
    while (*at < s.size() && s[*at] >= '0' && s[*at] <= '9') value = value * 10 + (s[(*at)++] - '0');
    return value;
}

// Checks a finished pass's output: resolution, F commands, start command,
// rows no longer than maxRow and at most maxRows of them, blank rows in the
// pass's form and never last, the end command last.
void CheckLayout(const std::string &s, BlankRowForm form, long maxRow, long maxRows) {
    size_t at = 0;
    FUZZ_CHECK(Take(s, &at, "\x1b*t"));
    if (at < s.size() && s[at] == '-') ++at;
    Digits(s, &at);
    FUZZ_CHECK(Take(s, &at, "R"));
    for (;;) {
        FUZZ_CHECK(Take(s, &at, "\x1b*r") && at + 2 <= s.size());
        char parameter = s[at];
        char letter = s[at + 1];
        at += 2;
        if (letter == 'A') {
            FUZZ_CHECK(parameter == '0' || parameter == '1');
            break;
        }
        FUZZ_CHECK(letter == 'F');
    }
    const std::string blank = form == kBlankZeroCount ? "\x1b*b0W" : "\x1b*bW";
    long rows = 0;
    bool lastBlank = false;
    while (at < s.size() && s.compare(at, 4, "\x1b*rB") != 0) {
        ++rows;
        if (Take(s, &at, blank)) {
            lastBlank = true;
            continue;
        }
        FUZZ_CHECK(Take(s, &at, "\x1b*b"));
        FUZZ_CHECK(at < s.size() && s[at] != '0');
        long n = Digits(s, &at);
        FUZZ_CHECK(Take(s, &at, "W"));
        FUZZ_CHECK(n >= 1 && n <= maxRow && at + static_cast<size_t>(n) <= s.size());
        at += static_cast<size_t>(n);
        FUZZ_CHECK(s[at - 1] != '\0');
        lastBlank = false;
    }
    FUZZ_CHECK(!lastBlank);
    FUZZ_CHECK(rows <= maxRows);
    FUZZ_CHECK(Take(s, &at, "\x1b*rB") && at == s.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    SilenceStandardOutput();
    ScratchDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    const bool rotation = (data[0] & 1) != 0;
    const BlankRowForm form = (data[0] & 2) != 0 ? ((data[0] & 4) != 0 ? kBlankOneByte : kBlankNoCount)
                                                 : kBlankZeroCount;
    // The raster file is the fuzzer's own buffer: a read beyond it is caught.
    const ByteSpan in{data + 1, static_cast<long>(size - 1), 0};

    // Bits 3 and 4: one to three turns; bit 5: the negative after them.
    const int quarters = 1 + ((data[0] >> 3) & 3) % 3;
    const bool negativeAfter = (data[0] & 0x20) != 0;

    handed = Handed{};
    inner = rotation ? RotationBody : NegativeBody;
    std::string fast;
    ConvertStatus status = Run(in, Recording, form, ScratchDir() + "/FAST.PCL", &fast);
    FUZZ_CHECK(status == kStatusOk || IsReadStatus(status));
    FUZZ_CHECK(handed.ran == (status == kStatusOk));

    if (status == kStatusOk) {
        const long count = handed.count;
        const long widest = handed.widest;
        if (rotation) {
            CheckLayout(fast, form, (count + 7) / 8, widest * 8);
        } else {
            CheckLayout(fast, form, widest, count);
        }
    }

    std::string pieces;
    FUZZ_CHECK(RunInPieces(in, rotation ? RotationBody : NegativeBody, form, &pieces) == status);
    FUZZ_CHECK(pieces == fast);

    // The literal bodies cost a seek per source byte per dot column: keep
    // them to pictures they finish quickly.
    if (!handed.ran || handed.count * handed.widest <= (1L << 16)) {
        std::string slow;
        inner = rotation ? SlowRotationBody : SlowNegativeBody;
        ConvertStatus slowStatus = Run(in, Recording, form, ScratchDir() + "/SLOW.PCL", &slow);
        FUZZ_CHECK(slowStatus == status);
        FUZZ_CHECK(slow == fast);
    }

    // A fused turn on top of the single turn's checks: its chain starts
    // with the pass checked above.
    if (rotation && (quarters > 1 || negativeAfter)) CheckFusedTurn(in, quarters, negativeAfter, form);
    return 0;
}
