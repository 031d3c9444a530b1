#include "converter/pass_frame.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "common/decimal_field.h"
#include "common/file_view.h"
#include "common/file_window.h"
#include "common/wrap16.h"
#include "converter/command_line.h"
#include "converter/raster_commands.h"

namespace {

ConvertStatus AddEntry(RowIndex *index, int16_t length, long offset) {
    if (index->count == INT16_MAX) return kStatusTooManyRows;
    if (index->count == index->capacity) {
        long capacity = index->capacity == 0 ? 4500 : index->capacity * 2;
        auto *grown = static_cast<RowEntry *>(
            std::realloc(index->entries, static_cast<size_t>(capacity) * sizeof(RowEntry)));
        if (grown == nullptr) return kStatusPassNoMemory;
        index->entries = grown;
        index->capacity = capacity;
    }
    index->entries[index->count] = RowEntry{length, offset};
    ++index->count;
    return kStatusOk;
}

// Moves the output aside without ever replacing a file that stands under
// the temporary name.
int MoveAside(const char *from, const char *to) {
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // The file system cannot rename without replacing: link, then unlink.
    if (link(from, to) != 0) return -1;
    if (unlink(from) != 0) {
        unlink(to);
        return -1;
    }
    return 0;
}

// Closes the pass's output. A read-time failure leaves the partial output
// in place; a failed write or read, or a body without memory, leaves
// nothing half-written behind.
ConvertStatus FinishOutput(OutputFile *out, ConvertStatus status, const char *name) {
    if (status != kStatusOk && !IsReadStatus(status)) {
        CloseOutput(out);
    } else if (CloseChecked(out) != 0 && status == kStatusOk) {
        status = kStatusPassWriteFailed;
    }
    if (status != kStatusOk && !IsReadStatus(status)) unlink(name);
    return status;
}

// The turning and inverting passes: a body and the run's blank-row form.
struct BodyStep {
    PassBody body;
    BlankRowForm form;
};

ConvertStatus TransformStep(ByteSpan *in, FileView *rows, OutputFile *out, void *context) {
    const auto *step = static_cast<const BodyStep *>(context);
    return TransformRaster(*in, rows, step->body, step->form, out);
}

}  // namespace

int PassEmitRow(PassWriter *w, const unsigned char *bytes, int length) {
    if (length == 0) {
        ++w->pending;
        return 0;
    }
    BlankRowForm form = w->blankRowForm == kBlankZeroCount ? kBlankZeroCount : kBlankNoCount;
    for (; w->pending > 0; --w->pending) {
        if (WriteBlankRow(w->out, form) != 0) return -1;
    }
    if (WriteRowCommand(w->out, length) != 0) return -1;
    return WriteChecked(w->out, bytes, static_cast<size_t>(length));
}

ConvertStatus IndexRows(ByteSpan *in, RowIndex *index) {
    index->count = 0;
    index->widest = 0;
    for (;;) {
        int16_t n = ReadDecimalField(in, 'W', 5);
        if (n == -1) return kStatusOk;  // the end command, or the end of the file
        if (n > index->widest) index->widest = n;
        ConvertStatus status = AddEntry(index, n, n != 0 ? in->origin + in->pos : 0);
        if (status != kStatusOk) return status;
        // Over the data and the next "ESC*b". A count above 32767 reads as
        // negative: its entry stays, and the index ends there.
        if (SeekRelative(in, n + 3L) != 0 || n < 0) return kStatusOk;
    }
}

void ReleaseRowIndex(RowIndex *index) {
    std::free(index->entries);
    index->entries = nullptr;
    index->capacity = 0;
    index->count = 0;
    index->widest = 0;
}

bool IsReadStatus(ConvertStatus status) {
    return status >= kStatusTooShort && status <= kStatusTooManyRows;
}

ConvertStatus TransformRaster(ByteSpan in, FileView *rows, PassBody body, BlankRowForm form, OutputFile *out) {
    ConvertStatus status = CopyRasterHeader(&in, out);
    if (status != kStatusOk) return status;
    RowIndex index;
    status = IndexRows(&in, &index);
    if (status == kStatusOk && index.widest < 1) status = kStatusNoData;
    if (status == kStatusOk) {
        PassWriter writer{out, form, 0};
        status = body(rows, index, &writer);
    }
    if (status == kStatusOk && WriteEndCommand(out) != 0) status = kStatusPassWriteFailed;
    ReleaseRowIndex(&index);
    return status;
}

ConvertStatus RunPassStep(PassStep step, void *context, PassRun *run) {
    ConverterNames *names = run->names;
    // A printer device cannot be moved aside.
    if (names->outputDevice != 0) return kStatusCannotMove;
    FormTemporaryName(names->output, names->temporary);
    RemoveRunTemporary(run);
    if (MoveAside(names->output, names->temporary) != 0) return kStatusCannotMove;
    run->temporaryCreated = true;

    // A file too large to map whole is read forwards in pieces: its header
    // and index through a window, its rows through the view's buffer.
    FileView rows;
    FileWindow window;
    if (OpenFileView(names->temporary, &rows) != 0) return kStatusCannotOpenTemporary;
    ByteSpan whole{rows.whole, rows.size, 0};
    ByteSpan *in = &whole;
    if (rows.whole == nullptr && rows.size > 0) {
        if (OpenFileWindow(names->temporary, &window) != 0) {
            CloseFileView(&rows);
            return kStatusCannotOpenTemporary;
        }
        in = &window.span;
    }
    OutputFile out;
    ConvertStatus status = kStatusCannotRecreate;
    if (CreateOutputFile(names->output, &out) == 0) {
        status = step(in, &rows, &out, context);
        status = FinishOutput(&out, status, names->output);
    }
    CloseFileWindow(&window);
    CloseFileView(&rows);
    return status;
}

ConvertStatus RunPass(PassBody body, PassRun *run) {
    BodyStep step{body, run->settings->blankRowForm};
    return RunPassStep(TransformStep, &step, run);
}

void RemoveRunTemporary(PassRun *run) {
    if (run->temporaryCreated) {
        unlink(run->names->temporary);
        run->temporaryCreated = false;
    }
}
