#include "download/landscape_scan.h"

#include <cstdio>
#include <cstring>

#include "common/decimal_field.h"
#include "common/file_window.h"
#include "common/wrap16.h"

namespace {

constexpr int kEsc = 27;

struct Scan {
    ByteSpan in;
    int16_t resolution = 0;  // 0 until an "ESC*t" command has been read
    int16_t rows = 0;
    int method = 0;  // the compression method the last mode command set
    bool blocks = false;
    bool details = false;
    bool leftMargin = false;
};

// Moves behind the next ESC; false when there is none.
bool SkipPastEscape(ByteSpan *in) {
    for (;;) {
        if (in->pos < in->size) {
            const void *found = std::memchr(in->data + in->pos, kEsc, static_cast<size_t>(in->size - in->pos));
            if (found != nullptr) {
                in->pos = static_cast<const unsigned char *>(found) - in->data + 1;
                return true;
            }
            in->pos = in->size;
        }
        if (in->refill == nullptr || in->refill(in) != 0) return false;
    }
}

// The end of a command behind its group letter: a command letter (A to Z)
// alone, whose parameter then counts as '0', or a parameter character and
// the byte after it as the command letter. Returns how many bytes it read
// (1 or 2), or 0 when the file ends first.
int ReadCommandEnd(ByteSpan *in, int *parameter, int *letter) {
    int c = ReadByte(in);
    if (c == kEndOfData) return 0;
    if (c >= 'A' && c <= 'Z') {
        *parameter = '0';
        *letter = c;
        return 1;
    }
    *parameter = c;
    *letter = ReadByte(in);
    return *letter == kEndOfData ? 0 : 2;
}

// Behind a group-'b' command: a compression-mode command ('M') is passed
// over (false), its method kept; anything else is the first row, whose
// count field the byte or two just read belong to, so the position goes
// back over them.
bool IsRowStart(Scan *scan, int taken, int parameter, int letter) {
    if (letter == 'M') {
        scan->method = parameter >= '0' && parameter <= '9' ? parameter - '0' : 0;
        return false;
    }
    SeekRelative(&scan->in, -taken);
    return true;
}

// Steps through the escape sequences up to the start of the first raster
// block. True when rows are to be counted from where it stops.
bool FindRasterStart(Scan *scan) {
    ByteSpan *in = &scan->in;
    while (SkipPastEscape(in)) {
        int first = ReadByte(in);
        if (first == kEndOfData) return false;
        int group = ReadByte(in);
        if (group == kEndOfData) return false;
        if (first == '*' && group == 't') {
            int16_t resolution = ReadDecimalField(in, 'R', 4);
            if (resolution == -1) {
                scan->resolution = 1;
                return false;
            }
            scan->resolution = resolution;
            if (scan->details) std::printf("Resolution %d\n", resolution);
            continue;
        }
        // A macro that does not begin with its resolution is not measured.
        if (scan->resolution == 0) {
            scan->resolution = 1;
            return false;
        }
        // Only the group letter counts: ESC&b is taken for ESC*b.
        int parameter = 0;
        int letter = 0;
        int taken = ReadCommandEnd(in, &parameter, &letter);
        if (taken == 0) return false;
        if (group == 'b') {
            if (IsRowStart(scan, taken, parameter, letter)) return true;
        } else if (group == 'r' && letter != 'F' && parameter == '0') {
            // ESC*r0A or ESC*rA, or an ESC*rB before any row.
            scan->leftMargin = true;
            return true;
        }
    }
    return false;
}

// Behind a left-margin start the next row's "ESC*b" prefix still stands:
// steps over it (and over compression-mode commands) so that the count
// starts at a count field. False when no row follows.
bool SkipToFirstRow(Scan *scan) {
    ByteSpan *in = &scan->in;
    for (;;) {
        if (ReadByte(in) != kEsc || ReadByte(in) == kEndOfData || ReadByte(in) != 'b') return false;
        int parameter = 0;
        int letter = 0;
        int taken = ReadCommandEnd(in, &parameter, &letter);
        if (taken == 0) return false;
        if (IsRowStart(scan, taken, parameter, letter)) return true;
    }
}

// A row's count field, read as ReadDecimalField(in, 'W', 5) reads it, but
// for the compression method a macro may set between its rows: where digits
// alone end in 'M', a mode command stands in the row's place, and the count
// goes on behind the "ESC*b" of the command after it (any other command
// there, the end command above all, ends the block); where they end in 'm',
// a combined command sets the method before its count, which follows.
// Without such commands nothing is read differently. The method such a
// command sets goes to method.
int16_t ReadRowCount(ByteSpan *in, int *method) {
    int16_t value = 0;
    int taken = 0;
    bool digitsOnly = true;
    for (;;) {
        int c = ReadByte(in);
        if (c == kEndOfData) return -1;
        if (c == 'W') return value;
        if (digitsOnly && (c == 'M' || c == 'm')) {
            // Only the group letter counts, as everywhere in the scan.
            *method = value;
            if (c == 'M' && (ReadByte(in) != kEsc || ReadByte(in) == kEndOfData || ReadByte(in) != 'b')) return -1;
            value = 0;
            taken = 0;
            continue;
        }
        if (taken >= 5) return -1;
        digitsOnly = digitsOnly && c >= '0' && c <= '9';
        value = Wrap16(value * 10L + (SignedByte(static_cast<unsigned char>(c)) - '0'));
        ++taken;
    }
}

// A block of method 5 (adaptive compression) holds many rows in its n
// bytes: each entry is a command byte and a two-byte count, high byte
// first; commands 0 to 3 are one row of count bytes, 4 and 5 count rows
// (empty ones, copies). An entry cut off by the block's end, or one with
// another command, ends the block's rows, as a printer skips the rest of
// the block; a block under 3 bytes is one row to a printer. False when the
// file ends inside the block: the count ends there.
bool CountBlockRows(Scan *scan, long n) {
    ByteSpan *in = &scan->in;
    if (n < 3) {
        scan->rows = Wrap16(scan->rows + 1L);
        return SeekRelative(in, n) == 0;
    }
    long at = 0;
    while (at + 3 <= n) {
        const int command = ReadByte(in);
        const int high = ReadByte(in);
        const int low = ReadByte(in);
        if (low == kEndOfData || high == kEndOfData || command == kEndOfData) return false;
        at += 3;
        const long count = high * 256L + low;
        if (command == 4 || command == 5) {
            scan->rows = Wrap16(scan->rows + count);
        } else if (command <= 3) {
            scan->rows = Wrap16(scan->rows + 1L);
            // A row's bytes never reach past its block.
            const long data = count < n - at ? count : n - at;
            SeekRelative(in, data);
            at += data;
        } else {
            break;
        }
    }
    return SeekRelative(in, n - at) == 0;
}

// Each row is "<n>W", n data bytes and the next row's "ESC*b"; in method 5
// the n bytes are a block of rows. A field that cannot be read ends the
// rows, and so does one above 32767, which reads as negative: the count
// never moves back into bytes already read.
void CountRows(Scan *scan) {
    for (;;) {
        int16_t n = ReadRowCount(&scan->in, &scan->method);
        if (n < 0) return;
        if (scan->method == 5) {
            scan->blocks = true;
            if (!CountBlockRows(scan, n)) return;
            SeekRelative(&scan->in, 3);
            continue;
        }
        scan->rows = Wrap16(scan->rows + 1L);
        SeekRelative(&scan->in, n + 3L);
    }
}

}  // namespace

LandscapeFigures MeasureLandscape(const ByteSpan &in, bool details) {
    Scan scan;
    scan.in = in;
    scan.details = details;
    if (FindRasterStart(&scan)) {
        // A resolution field of other bytes than digits may have read as
        // negative; such a block is not measured.
        if (scan.resolution <= 0) {
            scan.resolution = 1;
        } else if (!scan.leftMargin || SkipToFirstRow(&scan)) {
            CountRows(&scan);
        }
    }
    if (scan.details) std::printf("Rows %d\n", scan.rows);
    int16_t adjustment = 0;
    if (scan.resolution != 0) adjustment = Wrap16(static_cast<long>(300 / scan.resolution) * scan.rows);
    return LandscapeFigures{scan.resolution, scan.rows, scan.leftMargin, adjustment, scan.blocks};
}

int LandscapeScan(const char *file, DownloadSettings *settings) {
    // Read through a window, not held whole: the scan costs a pass over the
    // file in the cache, and its memory does not grow with the macro.
    FileWindow window;
    if (OpenFileWindow(file, &window) != 0) return -1;
    LandscapeFigures figures = MeasureLandscape(window.span, settings->details);
    const bool failed = window.failed;
    CloseFileWindow(&window);
    if (failed) return -1;
    settings->leftMargin = figures.leftMargin;
    settings->landscapeAdjustment = figures.adjustment;
    return 0;
}
