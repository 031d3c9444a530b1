#include "stamp/job_stamper.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/pcl_scanner.h"
#include "stamp/job_language.h"

namespace {

constexpr unsigned char kEsc = 27;
constexpr long kPjlLineKept = 256;  // enough of a line to read ENTER LANGUAGE
constexpr long kResetLookAhead = 16;  // how far a reset that begins the job is looked for

enum HeaderEnd {
    kHeaderPcl,      // PCL follows
    kHeaderEnded,    // the input ends
    kHeaderRefused,  // another language follows, or the header is too long
};

struct Stamper {
    InputStream *input = nullptr;
    PclScanner scanner{};
    StampSettings settings;
    StampWriter write = nullptr;
    void *sink = nullptr;
    std::FILE *messages = nullptr;
    // The first header, held until its language is known.
    bool holding = false;
    unsigned char *held = nullptr;
    long heldSize = 0;
    bool heldOverflow = false;
    int writeError = 0;
    bool defining = false;  // inside the job's own macro definition
    bool jobHasId = false;  // the job set a macro ID since its last reset
    int64_t jobId = 0;
    bool enablePending = false;  // after the combined command ends
};

int TapJobBytes(void *sink, const unsigned char *bytes, long n) {
    auto *st = static_cast<Stamper *>(sink);
    if (!st->holding) return st->write(st->sink, bytes, n, false);
    if (st->heldSize + n > kHeldHeaderLimit) {
        st->heldOverflow = true;  // refused before anything is written
        return 0;
    }
    std::memcpy(st->held + st->heldSize, bytes, static_cast<size_t>(n));
    st->heldSize += n;
    return 0;
}

int WriteInserted(Stamper *st, const void *bytes, long n) {
    if (st->writeError != 0) return -1;
    errno = 0;
    if (st->write(st->sink, static_cast<const unsigned char *>(bytes), n, true) != 0) {
        st->writeError = errno != 0 ? errno : EIO;
        return -1;
    }
    return 0;
}

// The commands that enable the overlay at the position; after the start or
// a reset, with the macro defined first when it is given.
int InsertEnable(Stamper *st, bool afterReset) {
    if (PassTapped(st->input) != 0) return -1;
    char text[64];
    const int id = st->settings.macroId;
    if (afterReset && st->settings.macro != nullptr) {
        const int n = std::snprintf(text, sizeof text, "\x1b&f%dy0X", id);
        if (WriteInserted(st, text, n) != 0 ||
            WriteInserted(st, st->settings.macro, st->settings.macroSize) != 0 ||
            WriteInserted(st, "\x1b&f1X", 5) != 0)
            return -1;
    }
    int n = std::snprintf(text, sizeof text, "\x1b&f%dy4X", id);
    // The job's own macro commands go on acting on its own macro.
    if (st->jobHasId) n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "\x1b&f%" PRId64 "Y", st->jobId);
    return WriteInserted(st, text, n);
}

int ReleaseHeld(Stamper *st) {
    st->holding = false;
    if (st->heldSize == 0) return 0;
    errno = 0;
    if (st->write(st->sink, st->held, st->heldSize, false) != 0) {
        st->writeError = errno != 0 ? errno : EIO;
        return -1;
    }
    st->heldSize = 0;
    return 0;
}

void Refuse(Stamper *st, long offset, const char *what, const char *language) {
    (void)std::fprintf(st->messages, "pclstamp: byte offset %ld: %s%s; only PCL can be stamped\n", offset, what,
                       language);
}

bool HeaderTooLong(Stamper *st) {
    if (!st->holding || (!st->heldOverflow && StreamOffset(*st->input) <= kHeldHeaderLimit)) return false;
    (void)std::fprintf(st->messages, "pclstamp: the PJL header runs past %ld bytes without naming a printer language\n",
                       kHeldHeaderLimit);
    return true;
}

// One PJL line with its line feed; an ESC ends it early.
HeaderEnd ReadPjlLine(Stamper *st) {
    InputStream *in = st->input;
    const long offset = StreamOffset(*in);
    unsigned char line[kPjlLineKept];
    long length = 0;
    int c = PeekByte(in);
    while (c >= 0 && c != '\n' && c != kEsc) {
        if (length < kPjlLineKept) line[length++] = static_cast<unsigned char>(c);
        Advance(in, 1);
        if (HeaderTooLong(st)) return kHeaderRefused;
        c = PeekByte(in);
    }
    if (c == '\n') Advance(in, 1);
    char language[32];
    if (!EntersLanguage(line, length, language, sizeof language)) return kHeaderEnded;
    if (std::strcmp(language, "PCL") == 0) return kHeaderPcl;
    Refuse(st, offset, "PJL enters ", language);
    return kHeaderRefused;
}

// At the start or after a Universal Exit Language: PJL lines, then the
// language they name, or the one the next bytes show.
HeaderEnd ReadHeader(Stamper *st) {
    InputStream *in = st->input;
    for (;;) {
        if (HeaderTooLong(st)) return kHeaderRefused;
        const long available = MakeAvailable(in, kLanguageSignatureLength);
        if (available == 0) return kHeaderEnded;
        const unsigned char *at = in->buffer + in->pos;
        if (available >= kUniversalExitLength && std::memcmp(at, kUniversalExit, kUniversalExitLength) == 0) {
            Advance(in, kUniversalExitLength);
            continue;
        }
        // Line ends and blanks between PJL lines print nothing either way.
        if (at[0] == '\r' || at[0] == '\n' || at[0] == ' ' || at[0] == '\t') {
            Advance(in, 1);
            continue;
        }
        if (StartsPjlLine(at, available)) {
            const HeaderEnd end = ReadPjlLine(st);
            if (end != kHeaderEnded) return end;
            continue;
        }
        const char *foreign = ForeignLanguage(at, available);
        if (foreign == nullptr) return kHeaderPcl;
        Refuse(st, StreamOffset(*in), "the job is in ", foreign);
        return kHeaderRefused;
    }
}

// The PCL job begins at the position.
int BeginPcl(Stamper *st) {
    if (st->holding && ReleaseHeld(st) != 0) return -1;
    st->jobHasId = false;
    st->defining = false;
    st->enablePending = false;
    InputStream *in = st->input;
    // The buffer may hold more than was asked for, and how much more
    // depends on how the job was read: look no further than asked, so that
    // the output is the same however the job comes in.
    const long available = std::min(MakeAvailable(in, kResetLookAhead), kResetLookAhead);
    if (available == 0) return 0;  // nothing to print
    // A reset first (after line ends, perhaps) would disable it at once:
    // the enable follows the reset.
    const unsigned char *at = in->buffer + in->pos;
    long i = 0;
    while (i < available && (at[i] == '\r' || at[i] == '\n' || at[i] == ' ' || at[i] == '\t')) ++i;
    if (i + 1 < available && at[i] == kEsc && at[i + 1] == 'E') return 0;
    return InsertEnable(st, true);
}

bool IsUniversalExit(const PclItem &item) {
    return item.parameterized == '%' && item.group == 0 && item.terminator == 'X' &&
           item.value == -12345 * kPclValueScale;
}

// What a command changes of the overlay; kHeaderPcl when the job goes on.
HeaderEnd Command(Stamper *st, const PclItem &item) {
    if (IsUniversalExit(item)) {
        const HeaderEnd end = ReadHeader(st);
        if (end == kHeaderPcl && BeginPcl(st) != 0) return kHeaderRefused;
        return end;
    }
    if (item.parameterized != '&') return kHeaderPcl;
    if (item.group == 'f') {
        if (item.terminator == 'Y' && !st->defining) {
            st->jobId = WholeValue(item);
            st->jobHasId = true;
        }
        if (item.terminator == 'X' && WholeValue(item) == 0) st->defining = true;
        if (item.terminator == 'X' && WholeValue(item) == 1) st->defining = false;
    }
    // Page size, page length and orientation disable the overlay.
    if (item.group == 'l' && !st->defining &&
        (item.terminator == 'A' || item.terminator == 'P' || item.terminator == 'O'))
        st->enablePending = true;
    return kHeaderPcl;
}

StampStatus Finish(Stamper *st, StampStatus status) {
    (void)PassTapped(st->input);
    if (status == kStampDone && st->input->error != 0) {
        (void)std::fprintf(st->messages, "pclstamp: cannot read %s: %s\n", st->input->name,
                           std::strerror(st->input->error));
        status = kStampReadFailed;
    }
    const int writeError = st->writeError != 0 ? st->writeError : st->input->tapError;
    if (status != kStampRefused && writeError != 0) {
        (void)std::fprintf(st->messages, "pclstamp: cannot write the stamped job: %s\n", std::strerror(writeError));
        status = kStampWriteFailed;
    }
    SetStreamTap(st->input, nullptr, nullptr);
    std::free(st->held);
    return status;
}

bool Failed(const Stamper &st) { return st.writeError != 0 || st.input->tapError != 0; }

}  // namespace

StampStatus StampJob(InputStream *input, const StampSettings &settings, StampWriter write, void *sink,
                     std::FILE *messages) {
    Stamper st;
    st.input = input;
    st.settings = settings;
    st.write = write;
    st.sink = sink;
    st.messages = messages;
    st.held = static_cast<unsigned char *>(std::malloc(kHeldHeaderLimit));
    if (st.held == nullptr) {
        (void)std::fprintf(messages, "pclstamp: out of memory\n");
        return kStampWriteFailed;
    }
    st.holding = true;
    StartScanner(&st.scanner, input);
    SetStreamTap(input, TapJobBytes, &st);
    HeaderEnd end = ReadHeader(&st);
    if (end == kHeaderRefused) return Finish(&st, kStampRefused);
    if (end == kHeaderEnded) return Finish(&st, ReleaseHeld(&st) == 0 ? kStampDone : kStampWriteFailed);
    if (BeginPcl(&st) != 0) return Finish(&st, kStampWriteFailed);
    PclItem item;
    while (!Failed(st)) {
        NextItem(&st.scanner, &item);
        if (item.kind == kPclEnd || item.kind == kPclTruncated) break;
        if (item.kind == kPclEscape && item.byte == 'E') {
            st.jobHasId = false;
            st.defining = false;
            st.enablePending = false;
            (void)InsertEnable(&st, true);
            continue;
        }
        if (item.kind == kPclCommand) {
            end = Command(&st, item);
            if (end == kHeaderRefused) return Finish(&st, Failed(st) ? kStampWriteFailed : kStampRefused);
            if (end == kHeaderEnded) break;
        }
        if (st.enablePending && !st.scanner.combining) {
            // After the whole command, data and all.
            if (item.carriesData && !StepOverCommandData(&st.scanner)) break;
            st.enablePending = false;
            (void)InsertEnable(&st, false);
        }
    }
    return Finish(&st, Failed(st) ? kStampWriteFailed : kStampDone);
}
