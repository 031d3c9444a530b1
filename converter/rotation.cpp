#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

#include "converter/bit_transpose.h"
#include "converter/pass_bodies.h"
#include "converter/raster_commands.h"
#include "converter/scratch_file.h"
#include "converter/turn_plan.h"

// The turns. A quarter turn counter-clockwise is the rotation pass itself;
// a half turn and three quarter turns are made in one pass each, writing
// what as many quarter turns write one after another: each dot at its
// mirrored place or a quarter turn the other way, with the blank rows, row
// lengths and padding that the single turns would give it. Each can also
// write the negative of what it turns, as the negative pass would after it.
//
// That takes a few figures of the source, found before the first row is
// written (TurnSurvey). Each single turn pads the rows it makes to whole
// bytes, a group of 8 source rows a byte, and the next turn reads that
// padding as picture: so a half turn puts source row r at turned row
// 8 ceil((L + 1) / 8) - 1 - r, L being the last row with a dot, and three
// quarter turns begin with the byte column of the leftmost dot and end the
// dots of each row with those of the group of that last row. The negative
// inverts the rectangle of the turned rows up to the last with a dot, as
// wide as the widest of them.

namespace {

// Under AddressSanitizer large buffers come from malloc, whose bounds it
// checks; it does not see into memory mapped directly.
#if defined(__SANITIZE_ADDRESS__)
#define BITLOOM_CHECKED_MEMORY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BITLOOM_CHECKED_MEMORY 1
#endif
#endif

// Memory of megabytes, touched at once: memory touched for the first time
// costs a page fault per page, which in a virtual machine costs about as
// much as reading the whole file once more. Huge pages, where the system
// grants them, and faulting all pages in at once cost far less.
unsigned char *AllocateLarge(long size) {
    if (size <= 0) return nullptr;
#ifdef BITLOOM_CHECKED_MEMORY
    return static_cast<unsigned char *>(std::malloc(static_cast<size_t>(size)));
#else
    void *memory = mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    (void)madvise(memory, static_cast<size_t>(size), MADV_HUGEPAGE);
    (void)madvise(memory, static_cast<size_t>(size), MADV_POPULATE_WRITE);  // a hint: it may fail
    return static_cast<unsigned char *>(memory);
#endif
}

void FreeLarge(unsigned char *memory, long size) {
#ifdef BITLOOM_CHECKED_MEMORY
    (void)size;
    std::free(memory);
#else
    if (memory != nullptr) munmap(memory, static_cast<size_t>(size));
#endif
}

// The rows with dots and the leftmost and rightmost dot columns; -1 while
// none is seen.
struct TurnSurvey {
    long firstRow = -1;
    long lastRow = -1;
    long firstColumn = -1;
    long lastColumn = -1;
};

void SurveyRow(const unsigned char *row, long have, long r, TurnSurvey *survey) {
    long first = 0;
    while (first < have && row[first] == 0) ++first;
    if (first == have) return;
    long last = have - 1;
    while (row[last] == 0) --last;
    if (survey->firstRow < 0) survey->firstRow = r;
    survey->lastRow = r;
    long column = 8 * first;
    for (unsigned bit = 0x80; (row[first] & bit) == 0; bit >>= 1) ++column;
    if (survey->firstColumn < 0 || column < survey->firstColumn) survey->firstColumn = column;
    column = 8 * last + 7;
    for (unsigned bit = 1; (row[last] & bit) == 0; bit <<= 1) --column;
    if (column > survey->lastColumn) survey->lastColumn = column;
}

// The groups up to and including that of the last row with a dot.
long GroupsThrough(long row) {
    return row / 8 + 1;
}

// The turned rows up to the last with a dot, as the single turns make them.
long TurnedRows(const TurnSurvey &survey, long width, int quarters) {
    switch (quarters) {
    case 1: return 8 * width - survey.firstColumn;  // from the rightmost column to the leftmost dot
    case 2: return 8 * GroupsThrough(survey.lastRow) - survey.firstRow;  // from the padded last row up
    default: return survey.lastColumn + 1 - survey.firstColumn / 8 * 8;  // from the first dot's byte column on
    }
}

// The widest of them, in bytes.
long TurnedWidth(const TurnSurvey &survey, long width, int quarters) {
    switch (quarters) {
    case 1: return GroupsThrough(survey.lastRow);
    case 2: return width - survey.firstColumn / 8;
    default: return GroupsThrough(survey.lastRow) - survey.firstRow / 8;
    }
}

// The single passes index each result on their way. A result with more
// rows than an index holds stops them with kStatusTooManyRows, one without
// a dot with kStatusNoData; the turn stops the same way, before writing a
// row. Turns of two and three quarters index the first turn's result, three
// the second's too, and a negative after them the last one's.
ConvertStatus ChainStatus(const TurnSurvey &survey, long width, int quarters, bool negative) {
    if (survey.firstRow < 0) return quarters > 1 || negative ? kStatusNoData : kStatusOk;
    const int indexed = negative ? quarters : quarters - 1;
    for (int q = 1; q <= indexed; ++q) {
        if (TurnedRows(survey, width, q) > INT16_MAX) return kStatusTooManyRows;
    }
    return kStatusOk;
}

// A turn under way: the source rows as the pieces bring them in, and what
// of each turned row as built is written.
struct Turn {
    TurnDirection direction;
    long rows;                   // k
    TurnPlan plan;
    int *have;                   // for 8 * groups rows, 0 for the pads
    const unsigned char **row;   // where each row's bytes are while its piece is in
    long firstColumn;            // the first byte column turned, counted from where the turn starts
    long skip;                   // the leading bytes of a turned row left out
    long length;                 // the bytes of a turned row written, before trimming
    PassWriter *writer;
    // The negative: only the first invertRows turned rows are written, each
    // invertWidth bytes inverted, through inverted.
    bool negative;
    long invertRows;
    long invertWidth;
    long written;
    unsigned char *inverted;
};

TurnRows RowsOf(const Turn &turn) {
    return TurnRows{turn.row, turn.have};
}

// Writes a turned row of which the first `bytes` are given, the rest 0:
// trimmed, or inverted first.
int EmitRow(Turn *turn, const unsigned char *row, long bytes) {
    if (!turn->negative) return PassEmitRow(turn->writer, row, TrimmedLength(row, static_cast<int>(bytes)));
    if (turn->written == turn->invertRows) return 0;  // blank rows after the last with a dot
    ++turn->written;
    const long width = turn->invertWidth;
    const long given = bytes < width ? bytes : width;
    unsigned char *inverted = turn->inverted;
    for (long i = 0; i < given; ++i) inverted[i] = static_cast<unsigned char>(~row[i]);
    std::memset(inverted + given, 0xFF, static_cast<size_t>(width - given));
    return PassEmitRow(turn->writer, inverted, TrimmedLength(inverted, static_cast<int>(width)));
}

int EmitTurned(Turn *turn, const unsigned char *row) {
    return EmitRow(turn, row + turn->skip, turn->length);
}

// Brings the rows of the groups [q0, q1) in: from the file itself when it
// is in memory, else read into buffer. kStatusOk, or kStatusSeekFailed when
// a read fails.
ConvertStatus LoadGroups(FileView *file, const RowIndex &index, long q0, long q1, unsigned char *buffer,
                         Turn *turn) {
    long start;
    const long bytes = GroupSpan(index, turn->have, q0, q1, &start);
    if (bytes == 0) return kStatusOk;
    const unsigned char *base = buffer;
    if (file->whole != nullptr) {
        base = file->whole + start;
    } else if (CopyViewBytes(file, start, bytes, buffer) != 0) {
        return kStatusSeekFailed;
    }
    for (long r = 8 * q0; r < 8 * q1; ++r) {
        if (turn->have[r] > 0) turn->row[r] = base + (index.entries[r].offset - start);
    }
    return kStatusOk;
}

void SurveyGroups(const Turn &turn, long q0, long q1, TurnSurvey *survey) {
    for (long r = 8 * q0; r < 8 * q1; ++r) {
        if (turn.have[r] > 0) SurveyRow(turn.row[r], turn.have[r], r, survey);
    }
}

// Surveys the whole file, a piece at a time.
ConvertStatus SurveyFile(FileView *file, const RowIndex &index, unsigned char *buffer, Turn *turn,
                         TurnSurvey *survey) {
    ConvertStatus status = kStatusOk;
    for (long qa = 0; qa < turn->plan.groups && status == kStatusOk; qa = PieceEnd(qa, turn->plan.groups)) {
        const long qb = PieceEnd(qa, turn->plan.groups);
        status = LoadGroups(file, index, qa, qb, buffer, turn);
        if (status == kStatusOk) SurveyGroups(*turn, qa, qb, survey);
    }
    return status;
}

// Once the source is surveyed: the statuses of the chain of passes, and
// what the turn leaves out of its turned rows.
ConvertStatus Prepare(const TurnSurvey &survey, int quarters, Turn *turn) {
    const ConvertStatus status = ChainStatus(survey, turn->plan.width, quarters, turn->negative);
    if (status != kStatusOk || survey.firstRow < 0) return status;
    if (quarters == 3) {
        // From the byte column of the leftmost dot on, and of each turned
        // row only the bytes of the groups up to that of the last row with
        // a dot.
        turn->firstColumn = survey.firstColumn / 8;
        turn->length = GroupsThrough(survey.lastRow);
        turn->skip = turn->plan.groups - turn->length;
    }
    if (turn->negative) {
        turn->invertRows = TurnedRows(survey, turn->plan.width, quarters);
        turn->invertWidth = TurnedWidth(survey, turn->plan.width, quarters);
    }
    return kStatusOk;
}

// The source byte columns [x0, x1) of the band that starts `start` columns
// from where the turn starts: counter-clockwise from the right, clockwise
// from the left. Its turned rows come out in order, the first being turned
// row 8 start.
void BandColumnsAt(const Turn &turn, long start, long columns, long *x0, long *x1) {
    const long width = turn.plan.width;
    const long n = columns < width - start ? columns : width - start;
    *x0 = turn.direction == kCounterClockwise ? width - start - n : start;
    *x1 = *x0 + n;
}

// The whole picture in memory: the turned rows are built a band at a time
// in a small buffer and written. The buffer is reused: memory touched for
// the first time costs a page fault, which costs more than the turning
// itself.
ConvertStatus TurnInMemory(Turn *turn) {
    const long groups = turn->plan.groups;
    const long columns = BandColumns(turn->plan.width, turn->rows, groups);
    auto *band = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(8 * columns * groups)));
    auto *blocks = static_cast<uint64_t *>(std::malloc(static_cast<size_t>(columns) * sizeof(uint64_t)));
    ConvertStatus status = band != nullptr && blocks != nullptr ? kStatusOk : kStatusPassNoMemory;
    for (long start = turn->firstColumn; start < turn->plan.width && status == kStatusOk; start += columns) {
        long x0;
        long x1;
        BandColumnsAt(*turn, start, columns, &x0, &x1);
        TurnColumns(RowsOf(*turn), 0, groups, x0, x1, turn->direction, blocks, band, groups);
        for (long k = 0; k < 8 * (x1 - x0) && status == kStatusOk; ++k) {
            if (EmitTurned(turn, band + k * groups) != 0) status = kStatusPassWriteFailed;
        }
    }
    std::free(band);
    std::free(blocks);
    return status;
}

// The first step through the scratch file: each strip is turned into tile
// a piece at a time, each piece read just before, and the tile written to
// the scratch file; the rows are surveyed when survey is given.
ConvertStatus WriteTiles(FileView *file, const RowIndex &index, Turn *turn, unsigned char *buffer,
                         unsigned char *tile, int scratch, TurnSurvey *survey) {
    const long width = turn->plan.width;
    ConvertStatus status = kStatusOk;
    for (long s = 0; s < turn->plan.stripCount && status == kStatusOk; ++s) {
        const TurnStrip &strip = turn->plan.strips[s];
        if (strip.blank) continue;
        const long groups = strip.q1 - strip.q0;
        for (long qa = strip.q0; qa < strip.q1 && status == kStatusOk; qa = PieceEnd(qa, strip.q1)) {
            const long qb = PieceEnd(qa, strip.q1);
            status = LoadGroups(file, index, qa, qb, buffer, turn);
            if (status != kStatusOk) break;
            if (survey != nullptr) SurveyGroups(*turn, qa, qb, survey);
            // Counter-clockwise a group's byte is in the order of the strip's
            // groups, clockwise in reverse order from the end.
            unsigned char *at = tile + (turn->direction == kCounterClockwise ? qa - strip.q0 : strip.q1 - qb);
            TurnColumns(RowsOf(*turn), qa, qb, 0, width, turn->direction, nullptr, at, groups);
        }
        if (status == kStatusOk && WriteScratch(scratch, tile, 8 * width * groups, strip.scratchStart) != 0) {
            status = kStatusPassWriteFailed;
        }
    }
    return status;
}

// The second step: gatherRows turned rows at a time, the part of each tile
// that holds them is read (from each tile's own place in chunks: the
// groups before the tile's times gatherRows); then each turned row is put
// together in one small buffer from every part, and written.
ConvertStatus GatherTiles(Turn *turn, int scratch) {
    const TurnPlan &plan = turn->plan;
    const long turnedRows = 8 * plan.width;
    unsigned char *chunks = AllocateLarge(plan.gatherRows * plan.groups);
    auto *row = static_cast<unsigned char *>(std::calloc(static_cast<size_t>(plan.groups), 1));
    ConvertStatus status = chunks != nullptr && row != nullptr ? kStatusOk : kStatusPassNoMemory;
    for (long u = 8 * turn->firstColumn; u < turnedRows && status == kStatusOk; u += plan.gatherRows) {
        const long m = plan.gatherRows < turnedRows - u ? plan.gatherRows : turnedRows - u;
        for (long s = 0; s < plan.stripCount && status == kStatusOk; ++s) {
            const TurnStrip &strip = plan.strips[s];
            const long groups = strip.q1 - strip.q0;
            if (!strip.blank &&
                ReadScratch(scratch, chunks + m * strip.q0, m * groups, strip.scratchStart + u * groups) != 0) {
                status = kStatusSeekFailed;
            }
        }
        for (long i = 0; i < m && status == kStatusOk; ++i) {
            // Counter-clockwise a tile's bytes go in the order of its groups,
            // clockwise in reverse order from the end; a blank tile's stay 0.
            for (long s = 0; s < plan.stripCount; ++s) {
                const TurnStrip &strip = plan.strips[s];
                const long groups = strip.q1 - strip.q0;
                if (strip.blank) continue;
                unsigned char *at = row + (turn->direction == kCounterClockwise ? strip.q0 : plan.groups - strip.q1);
                const unsigned char *part = chunks + m * strip.q0 + i * groups;
                if (groups == kPieceGroups) {
                    std::memcpy(at, part, kPieceGroups);  // the usual tile: a copy of a known size, made in place
                } else {
                    std::memcpy(at, part, static_cast<size_t>(groups));
                }
            }
            if (EmitTurned(turn, row) != 0) status = kStatusPassWriteFailed;
        }
    }
    FreeLarge(chunks, plan.gatherRows * plan.groups);
    std::free(row);
    return status;
}

// A file read through a buffer: turned through a scratch file beside it.
ConvertStatus TurnThroughScratch(FileView *file, const RowIndex &index, Turn *turn, int quarters) {
    const int scratch = OpenScratchFile(file->path[0] != '\0' ? file->path : "./");
    const long pieceBytes = turn->plan.pieceBytes;
    const long tileBytes = 8 * turn->plan.width * turn->plan.stripGroups;
    unsigned char *buffer = AllocateLarge(pieceBytes);
    unsigned char *tile = AllocateLarge(tileBytes);
    // Without scratch space, or memory for the strips, the pass cannot be made.
    ConvertStatus status = scratch >= 0 && (pieceBytes == 0 || buffer != nullptr) && tile != nullptr
                               ? kStatusOk
                               : kStatusPassNoMemory;
    TurnSurvey survey;
    const bool surveyed = quarters == 3 || turn->negative;
    if (status == kStatusOk) status = WriteTiles(file, index, turn, buffer, tile, scratch, surveyed ? &survey : nullptr);
    FreeLarge(buffer, pieceBytes);
    FreeLarge(tile, tileBytes);
    if (status == kStatusOk && surveyed) status = Prepare(survey, quarters, turn);
    if (status == kStatusOk) status = GatherTiles(turn, scratch);
    if (scratch >= 0) close(scratch);
    return status;
}

// Sets up a turn of the file: the bytes each row has, and the plan: one
// strip for a file in memory, strips of the view's hold otherwise.
ConvertStatus StartTurn(FileView *file, const RowIndex &index, PassWriter *writer, TurnDirection direction,
                        bool negative, Turn *turn) {
    *turn = Turn{direction, index.count, TurnPlan{}, nullptr, nullptr, 0, 0, 0, writer, negative, 0, 0, 0, nullptr};
    const long groups = (index.count + 7) / 8;
    turn->have = static_cast<int *>(std::calloc(static_cast<size_t>(8 * groups), sizeof(int)));
    turn->row = static_cast<const unsigned char **>(std::calloc(static_cast<size_t>(8 * groups), sizeof(unsigned char *)));
    // A turned row is at most as wide as the source or its groups.
    const long widest = index.widest > groups ? index.widest : groups;
    if (negative) turn->inverted = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(widest)));
    if (turn->have == nullptr || turn->row == nullptr || (negative && turn->inverted == nullptr)) {
        return kStatusPassNoMemory;
    }
    for (long r = 0; r < index.count; ++r) {
        turn->have[r] = static_cast<int>(SourceRowBytes(*file, index.entries[r], index.widest));
    }
    // A file in memory is one strip.
    const long hold = file->whole != nullptr ? 8L * index.widest * groups : file->holdBytes;
    TurnPlan plan;
    if (PlanStrips(index, turn->have, hold, &plan) != 0) return kStatusPassNoMemory;
    turn->plan = plan;
    turn->length = plan.groups;
    return kStatusOk;
}

void EndTurn(Turn *turn) {
    std::free(turn->have);
    std::free(turn->row);
    std::free(turn->inverted);
    ReleaseTurnPlan(&turn->plan);
}

ConvertStatus TurnQuarters(FileView *file, const RowIndex &index, PassWriter *writer, int quarters, bool negative) {
    Turn turn;
    ConvertStatus status =
        StartTurn(file, index, writer, quarters == 1 ? kCounterClockwise : kClockwise, negative, &turn);
    if (status == kStatusOk && file->whole != nullptr) {
        (void)LoadGroups(file, index, 0, turn.plan.groups, nullptr, &turn);
        if (quarters == 3 || negative) {
            TurnSurvey survey;
            SurveyGroups(turn, 0, turn.plan.groups, &survey);
            status = Prepare(survey, quarters, &turn);
        }
        if (status == kStatusOk) status = TurnInMemory(&turn);
    } else if (status == kStatusOk) {
        status = TurnThroughScratch(file, index, &turn, quarters);
    }
    EndTurn(&turn);
    return status;
}

// A byte with its dots in reverse order.
unsigned char Reversed(unsigned byte) {
    unsigned reversed = 0;
    for (int bit = 0; bit < 8; ++bit) reversed |= ((byte >> bit) & 1u) << (7 - bit);
    return static_cast<unsigned char>(reversed);
}

// Source row turned half around: byte m is byte W - 1 - m, its dots in
// reverse order; the bytes the row lacks are 0.
void ReverseRow(const unsigned char *source, long have, long width, const unsigned char *reversed,
                unsigned char *out) {
    std::memset(out, 0, static_cast<size_t>(width - have));
    for (long x = 0; x < have; ++x) out[width - 1 - x] = reversed[source[x]];
}

// The rows of a half turn: the source rows from the last, each reversed,
// the last row with a dot after the blank rows that pad its group. Rows
// before it are not rows of the turned picture at all.
ConvertStatus WriteReversedRows(FileView *file, const RowIndex &index, Turn *turn, unsigned char *buffer) {
    unsigned char reversed[256];
    for (unsigned byte = 0; byte < 256; ++byte) reversed[byte] = Reversed(byte);
    const long width = turn->plan.width;
    auto *out = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(width)));
    ConvertStatus status = out != nullptr ? kStatusOk : kStatusPassNoMemory;
    bool seen = false;  // a row with a dot
    for (long qb = turn->plan.groups; qb > 0 && status == kStatusOk;) {
        // The file in memory at once, else a piece at a time from the last.
        const long qa = file->whole != nullptr ? 0 : (qb - 1) / kPieceGroups * kPieceGroups;
        status = LoadGroups(file, index, qa, qb, buffer, turn);
        const long end = 8 * qb < turn->rows ? 8 * qb : turn->rows;
        for (long r = end - 1; r >= 8 * qa && status == kStatusOk; --r) {
            ReverseRow(turn->row[r], turn->have[r], width, reversed, out);
            const int length = TrimmedLength(out, static_cast<int>(width));
            if (!seen && length == 0) continue;
            if (!seen) {
                seen = true;
                // The padding rows: blank, or for the negative black.
                for (long pad = 0; pad < 7 - r % 8 && status == kStatusOk; ++pad) {
                    if (EmitRow(turn, out, 0) != 0) status = kStatusPassWriteFailed;
                }
            }
            if (status == kStatusOk && EmitRow(turn, out, length) != 0) status = kStatusPassWriteFailed;
        }
        qb = qa;
    }
    std::free(out);
    if (status == kStatusOk && !seen) status = kStatusNoData;
    return status;
}

ConvertStatus TurnHalf(FileView *file, const RowIndex &index, PassWriter *writer, bool negative) {
    Turn turn;
    ConvertStatus status = StartTurn(file, index, writer, kCounterClockwise, negative, &turn);
    const long size = file->whole == nullptr ? turn.plan.pieceBytes : 0;
    unsigned char *buffer = status == kStatusOk ? AllocateLarge(size) : nullptr;
    if (status == kStatusOk && size > 0 && buffer == nullptr) status = kStatusPassNoMemory;
    // The negative needs the figures of the source before the first row; so
    // does a source wider than 4095 bytes, whose first quarter turn may have
    // more rows than an index holds.
    if (status == kStatusOk && (negative || 8 * turn.plan.width > INT16_MAX)) {
        TurnSurvey survey;
        status = SurveyFile(file, index, buffer, &turn, &survey);
        if (status == kStatusOk) status = Prepare(survey, 2, &turn);
    }
    if (status == kStatusOk) status = WriteReversedRows(file, index, &turn, buffer);
    FreeLarge(buffer, size);
    EndTurn(&turn);
    return status;
}

}  // namespace

ConvertStatus RotationBody(FileView *file, const RowIndex &index, PassWriter *writer) {
    return TurnQuarters(file, index, writer, 1, false);
}

ConvertStatus HalfTurnBody(FileView *file, const RowIndex &index, PassWriter *writer) {
    return TurnHalf(file, index, writer, false);
}

ConvertStatus ThreeQuarterTurnBody(FileView *file, const RowIndex &index, PassWriter *writer) {
    return TurnQuarters(file, index, writer, 3, false);
}

ConvertStatus RotationNegativeBody(FileView *file, const RowIndex &index, PassWriter *writer) {
    return TurnQuarters(file, index, writer, 1, true);
}

ConvertStatus HalfTurnNegativeBody(FileView *file, const RowIndex &index, PassWriter *writer) {
    return TurnHalf(file, index, writer, true);
}

ConvertStatus ThreeQuarterTurnNegativeBody(FileView *file, const RowIndex &index, PassWriter *writer) {
    return TurnQuarters(file, index, writer, 3, true);
}
