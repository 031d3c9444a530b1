#include "converter/compression.h"

#include <cstdlib>
#include <cstring>

#include "common/decimal_field.h"
#include "common/file_window.h"
#include "converter/adaptive_blocks.h"
#include "converter/method_chooser.h"
#include "converter/raster_commands.h"
#include "converter/row_encoders.h"

namespace {

// The rows of a raster file, read forwards from the first row's count field,
// as often as needed. Each is "<n>W", n data bytes, and the next command's
// "ESC*b"; a field that does not read as a count, or reads as negative, ends
// them. A row's bytes come from the view, as far as the file holds them.
struct RowStream {
    ByteSpan *in;
    FileView *file;
    long start;  // the file offset of the first row's count field
    bool ended;
};

bool NextRow(RowStream *s, long *length, long *offset) {
    if (s->ended) return false;
    int16_t n = ReadDecimalField(s->in, 'W', 5);
    if (n < 0) {
        s->ended = true;
        return false;
    }
    *offset = s->in->origin + s->in->pos;
    *length = n;
    SeekRelative(s->in, n + 3L);
    return true;
}

int RestartRows(RowStream *s) {
    s->ended = false;
    if (s->in->refill == nullptr) {
        s->in->pos = s->start - s->in->origin;
        return 0;
    }
    return RewindFileWindow(static_cast<FileWindow *>(s->in->source), s->start);
}

// The row being compressed and the one before it (the printer's seed row),
// each zero beyond its bytes.
struct Rows {
    unsigned char *current;
    unsigned char *previous;
    long currentHeld;  // bytes of current that may be non-zero
    long previousHeld;
    long length;       // current's length without trailing zero bytes
    long previousLength;
    bool sameAsPrevious;
    long capacity;     // bytes a row may have, as the buffers are now
    unsigned char *encoded;
    // The PackBits of the last row so encoded, while the rows since are the
    // same: enlarged pictures and ruled forms repeat rows.
    unsigned char *packed;
    long packedLength;
    bool packedValid;
};

// Makes the buffers hold rows of n bytes. Sized to the rows met, not the
// longest there can be: memory touched for the first time is costly.
int FitRows(Rows *r, long n) {
    if (n <= r->capacity && r->current != nullptr) return 0;
    long capacity = r->capacity == 0 ? 512 : r->capacity;
    while (capacity < n) capacity *= 2;
    const auto size = static_cast<size_t>(capacity + 8);
    unsigned char **rows[] = {&r->current, &r->previous};
    for (unsigned char **row : rows) {
        auto *grown = static_cast<unsigned char *>(std::realloc(*row, size));
        if (grown == nullptr) return -1;
        std::memset(grown + r->capacity, 0, size - static_cast<size_t>(r->capacity));
        *row = grown;
    }
    const long bound = DeltaRowBound(capacity) > PackBitsBound(capacity) ? DeltaRowBound(capacity)
                                                                        : PackBitsBound(capacity);
    auto *encoded = static_cast<unsigned char *>(std::realloc(r->encoded, static_cast<size_t>(bound)));
    if (encoded == nullptr) return -1;
    r->encoded = encoded;
    auto *packed = static_cast<unsigned char *>(std::realloc(r->packed, static_cast<size_t>(PackBitsBound(capacity))));
    if (packed == nullptr) return -1;
    r->packed = packed;
    r->capacity = capacity;
    return 0;
}

void ReleaseRows(Rows *r) {
    std::free(r->current);
    std::free(r->previous);
    std::free(r->encoded);
    std::free(r->packed);
}

void StartRows(Rows *r) {
    if (r->currentHeld > 0) std::memset(r->current, 0, static_cast<size_t>(r->currentHeld));
    if (r->previousHeld > 0) std::memset(r->previous, 0, static_cast<size_t>(r->previousHeld));
    r->currentHeld = r->previousHeld = r->length = r->previousLength = 0;
    r->packedValid = false;
}

// Makes the next row current, the current one the seed: have bytes of it,
// the rest zero. 0, or -1 when memory is short.
int TakeRow(Rows *r, const unsigned char *bytes, long have) {
    if (FitRows(r, have) != 0) return -1;
    unsigned char *swap = r->previous;
    r->previous = r->current;
    r->current = swap;
    r->previousLength = r->length;
    const long oldHeld = r->previousHeld;
    r->previousHeld = r->currentHeld;
    if (have > 0) std::memcpy(r->current, bytes, static_cast<size_t>(have));
    if (oldHeld > have) std::memset(r->current + have, 0, static_cast<size_t>(oldHeld - have));
    r->currentHeld = have;
    r->length = TrimmedLength(r->current, static_cast<int>(have));
    // Both rows are zero beyond their lengths.
    r->sameAsPrevious = r->length == r->previousLength &&
                        std::memcmp(r->current, r->previous, static_cast<size_t>(r->length)) == 0;
    r->packedValid = r->packedValid && r->sameAsPrevious;
    return 0;
}

// The next row of the stream: its bytes, as far as the file holds them.
ConvertStatus LoadRow(const RowStream &s, long length, long offset, Rows *r) {
    long have = s.file->size - offset;
    if (have > length) have = length;
    if (have < 0) have = 0;
    const unsigned char *bytes = nullptr;
    if (have > 0) {
        bytes = ViewBytes(s.file, offset, have);
        if (bytes == nullptr) return kStatusSeekFailed;
    }
    return TakeRow(r, bytes, have) == 0 ? kStatusOk : kStatusPassNoMemory;
}

// The current row in the method given, in r->encoded or r->packed (method
// 0: the row itself). Returns its bytes.
long EncodeRow(Rows *r, int method, const unsigned char **bytes) {
    if (method == 2) {
        if (!r->packedValid) {
            r->packedLength = EncodePackBits(r->current, r->length, r->packed);
            r->packedValid = true;
        }
        *bytes = r->packed;
        return r->packedLength;
    }
    if (method == 3) {
        *bytes = r->encoded;
        if (r->sameAsPrevious) return 0;  // an empty row repeats the seed
        const long n = r->length > r->previousLength ? r->length : r->previousLength;
        return EncodeDeltaRow(r->previous, r->current, n, r->encoded);
    }
    *bytes = r->current;
    return r->length;
}

// The choice for a raster: the method of each row for /C and, for /C5, the
// plan of the blocks beside it, so that the smaller of the two is written.
struct Choice {
    MethodChooser chooser;
    AdaptivePlan plan;
    bool adaptive;
};

void StartChoice(Choice *c, Compression compression) {
    StartMethodChoice(&c->chooser, compression);
    c->plan = AdaptivePlan{};
    c->adaptive = compression == kCompressionAdaptive;
}

// Adds the current row to the choice: what it costs in each method.
int ChooseCurrentRow(Rows *r, Choice *c) {
    long lengths[kMethodStates];
    long bytes[kMethodStates];
    for (int state = 0; state < kMethodStates; ++state) {
        lengths[state] = bytes[state] = 0;
        if (!c->chooser.allowed[state]) continue;
        const unsigned char *encoded;
        lengths[state] = EncodeRow(r, kStateMethods[state], &encoded);
        bytes[state] = RowCommandBytes(lengths[state]) + lengths[state];
    }
    if (c->adaptive) (void)PlanAdaptiveRow(&c->plan, AdaptiveRow{lengths[0], lengths[1], lengths[2], r->sameAsPrevious});
    return ChooseRowMethod(&c->chooser, bytes);
}

// Ends the choice: true when the rows are best written in blocks of
// method 5, which happens only where that is smaller than what /C writes.
bool FinishChoice(Choice *c, bool *plain) {
    *plain = FinishMethodChoice(&c->chooser);
    if (!c->adaptive) return false;
    const long long adaptive = FinishAdaptivePlan(&c->plan);
    return !c->plan.impossible && adaptive < c->chooser.total;
}

// The first reading: what each row costs in each method.
ConvertStatus ChooseMethods(RowStream *s, Rows *r, Choice *choice) {
    StartRows(r);
    long length;
    long offset;
    while (NextRow(s, &length, &offset)) {
        ConvertStatus status = LoadRow(*s, length, offset, r);
        if (status != kStatusOk) return status;
        if (ChooseCurrentRow(r, choice) != 0) return kStatusPassNoMemory;
    }
    return kStatusOk;
}

// The second reading: every row in its method, the mode commands between.
ConvertStatus WriteRows(RowStream *s, Rows *r, const MethodChooser &chooser, bool plain, OutputFile *out,
                        CompressionFigures *figures, int *method) {
    StartRows(r);
    long length;
    long offset;
    for (long row = 0; row < chooser.rows && NextRow(s, &length, &offset); ++row) {
        ConvertStatus status = LoadRow(*s, length, offset, r);
        if (status != kStatusOk) return status;
        const int wanted = plain ? 0 : RowMethod(chooser, row);
        if (!plain && (row == 0 || wanted != *method)) {
            if (WriteModeCommand(out, wanted) != 0) return kStatusPassWriteFailed;
        }
        *method = wanted;
        const unsigned char *bytes;
        const long n = EncodeRow(r, wanted, &bytes);
        if (WriteRowCommand(out, static_cast<int>(n)) != 0) return kStatusPassWriteFailed;
        if (WriteChecked(out, bytes, static_cast<size_t>(n)) != 0) return kStatusPassWriteFailed;
        figures->methods |= 1u << wanted;
    }
    return kStatusOk;
}

// A block of method 5 being filled; written whole once its size is known.
struct Block {
    unsigned char *bytes;  // kLongestAdaptiveBlock of them
    long used;
    long lastEntry;  // where the header of the last entry begins
    long runRows;    // the count of that entry when it is a run
};

int FlushBlock(Block *b, OutputFile *out) {
    if (b->used == 0) return 0;
    if (WriteRowCommand(out, static_cast<int>(b->used)) != 0) return -1;
    if (WriteChecked(out, b->bytes, static_cast<size_t>(b->used)) != 0) return -1;
    b->used = 0;
    return 0;
}

void PutCount(unsigned char *at, long count) {
    at[0] = static_cast<unsigned char>(count >> 8);
    at[1] = static_cast<unsigned char>(count & 255);
}

// Adds the current row to the block as the plan says. 0, or -1 when a
// write of the block before fails.
int AddAdaptiveRow(Rows *r, AdaptivePlan *plan, Block *block, OutputFile *out, unsigned *commands) {
    const unsigned char *packed;
    const unsigned char *delta;
    const long packedLength = EncodeRow(r, 2, &packed);
    const long deltaLength = EncodeRow(r, 3, &delta);
    const AdaptiveStep step = PlanAdaptiveRow(plan, AdaptiveRow{r->length, packedLength, deltaLength, r->sameAsPrevious});
    if (step.startsBlock && FlushBlock(block, out) != 0) return -1;
    if (step.extendsRun) {
        PutCount(block->bytes + block->lastEntry + 1, ++block->runRows);
        return 0;
    }
    block->lastEntry = block->used;
    unsigned char *header = block->bytes + block->used;
    header[0] = static_cast<unsigned char>(step.command);
    block->runRows = 1;
    const bool run = step.command == kAdaptiveEmptyRows || step.command == kAdaptiveRepeatedRows;
    PutCount(header + 1, run ? block->runRows : step.dataBytes);
    const unsigned char *data = step.command == kAdaptivePackBits   ? packed
                                : step.command == kAdaptiveDeltaRow ? delta
                                                                    : r->current;
    if (step.dataBytes > 0) std::memcpy(header + kAdaptiveEntryHeader, data, static_cast<size_t>(step.dataBytes));
    block->used += kAdaptiveEntryHeader + step.dataBytes;
    *commands |= 1u << step.command;
    return 0;
}

// The second reading for /C5: "ESC*b5M", then the rows in blocks as a plan
// made anew decides them, which is the plan the first reading sized.
ConvertStatus WriteAdaptiveRows(RowStream *s, Rows *r, long rows, OutputFile *out, CompressionFigures *figures) {
    Block block{static_cast<unsigned char *>(std::malloc(kLongestAdaptiveBlock)), 0, 0, 0};
    if (block.bytes == nullptr) return kStatusPassNoMemory;
    ConvertStatus status = WriteModeCommand(out, 5) == 0 ? kStatusOk : kStatusPassWriteFailed;
    AdaptivePlan plan;
    StartRows(r);
    long length;
    long offset;
    for (long row = 0; status == kStatusOk && row < rows && NextRow(s, &length, &offset); ++row) {
        status = LoadRow(*s, length, offset, r);
        if (status == kStatusOk && AddAdaptiveRow(r, &plan, &block, out, &figures->methods) != 0) {
            status = kStatusPassWriteFailed;
        }
    }
    if (status == kStatusOk && FlushBlock(&block, out) != 0) status = kStatusPassWriteFailed;
    figures->adaptive = true;
    std::free(block.bytes);
    return status;
}

struct CompressionStep {
    Compression compression;
    CompressionFigures *figures;
};

ConvertStatus CompressStep(ByteSpan *in, FileView *rows, OutputFile *out, void *context) {
    const auto *step = static_cast<const CompressionStep *>(context);
    return CompressRaster(in, rows, step->compression, out, step->figures);
}

// The rewrite: the header, the rows in the methods chosen (by a first
// reading here unless the choice was made as they were written), the end.
ConvertStatus Rewrite(ByteSpan *in, FileView *rows, Rows *r, Choice *choice, bool chosen, OutputFile *out,
                      CompressionFigures *figures) {
    *figures = CompressionFigures{};
    figures->uncompressedBytes = rows->size;
    const long before = out->written;
    ConvertStatus status = CopyRasterHeader(in, out);
    if (status != kStatusOk) return status;
    RowStream stream{in, rows, in->origin + in->pos, false};
    if (!chosen) {
        status = ChooseMethods(&stream, r, choice);
        if (status == kStatusOk && RestartRows(&stream) != 0) status = kStatusSeekFailed;
    }
    int method = 0;
    if (status == kStatusOk) {
        bool plain;
        if (FinishChoice(choice, &plain)) {
            status = WriteAdaptiveRows(&stream, r, choice->chooser.rows, out, figures);
            method = 5;
        } else {
            status = WriteRows(&stream, r, choice->chooser, plain, out, figures, &method);
        }
    }
    if (status == kStatusOk && WriteEndCommand(out) != 0) status = kStatusPassWriteFailed;
    // Whatever the printer reads after the raster is not taken as compressed.
    if (status == kStatusOk && method != 0 && WriteModeCommand(out, 0) != 0) status = kStatusPassWriteFailed;
    figures->bytes = out->written - before;
    return status;
}

}  // namespace

// Rows and a choice for a writer that compresses what it writes.
struct WritingChoice {
    Rows rows;
    Choice choice;
};

WritingChoice *StartWritingChoice(Compression compression) {
    auto *choice = static_cast<WritingChoice *>(std::calloc(1, sizeof(WritingChoice)));
    if (choice == nullptr) return nullptr;
    StartChoice(&choice->choice, compression);
    return choice;
}

int ChooseWrittenRow(WritingChoice *choice, const unsigned char *row, long length) {
    if (TakeRow(&choice->rows, row, length) != 0) return -1;
    return ChooseCurrentRow(&choice->rows, &choice->choice);
}

void ReleaseWritingChoice(WritingChoice *choice) {
    if (choice == nullptr) return;
    ReleaseMethodChoice(&choice->choice.chooser);
    ReleaseRows(&choice->rows);
    std::free(choice);
}

ConvertStatus CompressRaster(ByteSpan *in, FileView *rows, Compression compression, OutputFile *out,
                             CompressionFigures *figures) {
    Rows r{};
    Choice choice;
    StartChoice(&choice, compression);
    ConvertStatus status = Rewrite(in, rows, &r, &choice, false, out, figures);
    ReleaseMethodChoice(&choice.chooser);
    ReleaseRows(&r);
    return status;
}

ConvertStatus CompressSpool(OutputFile *spool, WritingChoice *choice, OutputFile *out, CompressionFigures *figures) {
    const size_t pending = spool->used;
    if (FlushOutput(spool) != 0) {
        ReportWriteFailure(spool->fd, pending);
        return kStatusPassWriteFailed;
    }
    // Read back as a pass reads its temporary file: mapped when small, else
    // through a window and a buffer.
    FileView rows;
    if (OpenFileViewOnDescriptor(spool->fd, &rows) != 0) return kStatusSeekFailed;
    FileWindow window;
    ByteSpan whole{rows.whole, rows.size, 0};
    ByteSpan *in = &whole;
    ConvertStatus status = kStatusOk;
    if (rows.whole == nullptr && rows.size > 0) {
        if (OpenFileWindowOnDescriptor(spool->fd, &window) != 0) status = kStatusSeekFailed;
        in = &window.span;
    }
    if (status == kStatusOk) status = Rewrite(in, &rows, &choice->rows, &choice->choice, true, out, figures);
    CloseFileWindow(&window);
    CloseFileView(&rows);
    return status;
}

ConvertStatus RunCompressionPass(PassRun *run, CompressionFigures *figures) {
    CompressionStep step{run->settings->compression, figures};
    return RunPassStep(CompressStep, &step, run);
}
