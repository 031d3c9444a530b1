#include "preview/pcl_interpreter.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>

#include "preview/cursor.h"
#include "common/pcl_scanner.h"
#include "preview/raster_decoding.h"
#include "preview/raster_graphics.h"

namespace {

// Column widths and line heights beyond any page; the limit keeps the
// products of positions with them far from overflowing.
constexpr int64_t kMotionLimit = 10 * kUnitsPerInch;

// Things a stream may hold that are not drawn: each is said once.
enum Notice {
    kNoticeText,
    kNoticeMacroCall,
    kNoticeVectorGraphics,
    kNoticePageSize,
    kNoticeMalformed,
    kNoticeAdaptiveCommand,
    kNoticeCount,
};

struct Interpreter {
    PreviewSettings settings;
    PageSink sink = nullptr;
    void *context = nullptr;
    std::FILE *messages = nullptr;

    PclScanner scanner{};
    PageCanvas canvas;
    const PageGeometry *canvasPage = nullptr;
    PrintEnvironment env;
    Cursor cursor;
    RasterSession raster;
    bool defining = false;       // inside a macro definition
    PrintEnvironment beforeMacro;
    Cursor cursorBeforeMacro;
    bool afterUel = false;       // PJL lines may follow
    bool said[kNoticeCount] = {};
    uint32_t saidModes = 0;      // compression modes already reported
    long pages = 0;
    bool failed = false;
    bool sinkFailed = false;
};

void Print(Interpreter *in, long offset, const char *what) {
    (void)std::fprintf(in->messages, "pcltopbm: byte offset %ld: %s\n", offset, what);
}

// A notice of what is not drawn: once a kind, and none under -quiet.
void Say(Interpreter *in, Notice notice, long offset, const char *what) {
    if (in->said[notice] || in->settings.quiet) return;
    in->said[notice] = true;
    Print(in, offset, what);
}

void Fail(Interpreter *in, long offset, const char *what) {
    Print(in, offset, what);
    in->failed = true;
}

// Makes the canvas fit the environment's page; the current page must be
// out already.
bool FitCanvas(Interpreter *in) {
    if (in->canvasPage == in->env.page) return true;
    const PageGeometry &page = *in->env.page;
    const int64_t width = DeviceDot(page.width, in->settings.resolution);
    const int64_t height = DeviceDot(page.height, in->settings.resolution);
    if (width <= 0 || height <= 0 || width * height > kMaxPageDots) {
        (void)std::fprintf(in->messages,
                           "pcltopbm: a %s page at %d dpi is %" PRId64 " x %" PRId64
                           " dots, more than the %" PRId64 " this program draws\n",
                           page.name, in->settings.resolution, width, height, kMaxPageDots);
        in->failed = true;
        return false;
    }
    if (ResizeCanvas(&in->canvas, static_cast<long>(width), static_cast<long>(height)) != 0) {
        (void)std::fprintf(in->messages, "pcltopbm: no memory for a %s page of %" PRId64 " x %" PRId64 " dots\n",
                           page.name, width, height);
        in->failed = true;
        return false;
    }
    in->canvasPage = in->env.page;
    return true;
}

void EndAnyRaster(Interpreter *in) { EndRaster(&in->raster, in->env, &in->cursor); }

// Hands a page with dots to the sink and starts a blank one.
void FinishPage(Interpreter *in) {
    EndAnyRaster(in);
    const DotBox box = BoundingBox(in->canvas);
    if (box.width == 0) return;
    DotBox shown = box;
    if (in->settings.page != nullptr) shown = DotBox{0, 0, in->canvas.width, in->canvas.height};
    ++in->pages;
    if (in->sink(in->context, in->canvas, shown) != 0) {
        in->sinkFailed = true;
        in->failed = true;
    }
    ClearCanvas(&in->canvas);
}

const PageGeometry *StartingPage(const Interpreter &in) {
    return in.settings.page != nullptr ? in.settings.page : DefaultPage();
}

void EndMacroDefinition(Interpreter *in) {
    if (!in->defining) return;
    EndAnyRaster(in);
    in->defining = false;
    // A printer only stores a definition: the macro is drawn as it would
    // draw, and the state goes back to what it was before the definition.
    const bool samePage =
        in->beforeMacro.page == in->env.page && in->beforeMacro.orientation == in->env.orientation;
    if (!samePage) FinishPage(in);
    in->env = in->beforeMacro;
    in->cursor = in->cursorBeforeMacro;
    if (!samePage) FitCanvas(in);
}

// A new page setting starts the cursor afresh at the first position.
void StartCursor(Interpreter *in) {
    in->cursor = Cursor{};
    HomeCursor(in->env, &in->cursor);
}

void Reset(Interpreter *in) {
    EndMacroDefinition(in);
    FinishPage(in);
    ResetEnvironment(&in->env, StartingPage(*in), in->settings.orientation);
    StartCursor(in);
    FitCanvas(in);
}

// Starts raster graphics where a row arrives outside them.
void EnsureRaster(Interpreter *in) {
    if (!in->raster.active)
        StartRaster(&in->raster, &in->env, in->cursor, in->canvas, in->settings.resolution, kStartImplied);
}

void EmitAdaptiveRows(void *context, long times) {
    auto *in = static_cast<Interpreter *>(context);
    PrintSeedRow(&in->raster, &in->canvas, times);
}

void TransferRow(Interpreter *in, const PclItem &item) {
    EnsureRaster(in);
    RasterSession &r = in->raster;
    unsigned char *row = r.seed.data();
    const long width = static_cast<long>(r.seed.size()) - 1;
    const int64_t mode = in->env.compression;
    CommandData data;
    OpenCommandData(&in->scanner, item, &data);
    switch (mode) {
    case 0: DecodeUnencoded(&data, row, width); break;
    case 1: DecodeRunLength(&data, row, width); break;
    case 2: DecodePackBits(&data, row, width); break;
    case 3: DecodeDeltaRow(&data, row, width); break;
    case 9: DecodeReplacementDelta(&data, row, width); break;
    case 5: {
        const AdaptiveResult result = DecodeAdaptiveBlock(&data, row, width, EmitAdaptiveRows, in);
        if (result.badCommand >= 0) {
            char what[120];
            (void)std::snprintf(what, sizeof what,
                          "row command %d in an adaptive compression block is not known; the rest of the "
                          "block is skipped",
                          result.badCommand);
            Say(in, kNoticeAdaptiveCommand, item.dataOffset + result.badOffset, what);
        }
        // A monochrome printer starts each block from a blank seed row.
        SkipRows(&r, 0);
        return;
    }
    default: {
        const uint32_t bit = mode >= 0 && mode < 31 ? 1U << mode : 1U << 31;
        // Once a mode, as Say says a notice once a kind.
        if ((in->saidModes & bit) == 0 && !in->settings.quiet) {
            in->saidModes |= bit;
            char what[120];
            (void)std::snprintf(what, sizeof what, "compression mode %" PRId64 " is not supported; its rows are skipped",
                                mode);
            Print(in, item.offset, what);
        }
        return;
    }
    }
    PrintSeedRow(&r, &in->canvas, 1);
}

void SetPageSize(Interpreter *in, const PclItem &item) {
    const PageGeometry *page = PageByCode(WholeValue(item));
    if (page == nullptr) {
        char what[120];
        (void)std::snprintf(what, sizeof what, "page size %" PRId64 " is not known; the page size stays as it was",
                      WholeValue(item));
        Say(in, kNoticePageSize, item.offset, what);
        return;
    }
    // A page size command ends the page and starts one of the new size.
    FinishPage(in);
    ChangePage(&in->env, page, in->env.orientation);
    StartCursor(in);
    FitCanvas(in);
}

// ESC&l#O prints what the page holds and starts the next one turned, with
// its margins and motion indexes back at their defaults.
void SetOrientation(Interpreter *in, int64_t value) {
    if (value < 0 || value > 3) return;
    FinishPage(in);
    ChangePage(&in->env, in->env.page, static_cast<Orientation>(value));
    StartCursor(in);
}

void MacroControl(Interpreter *in, const PclItem &item) {
    switch (WholeValue(item)) {
    case 0:
        if (in->defining) return;
        EndAnyRaster(in);
        in->defining = true;
        in->beforeMacro = in->env;
        in->cursorBeforeMacro = in->cursor;
        return;
    case 1: EndMacroDefinition(in); return;
    case 2:
    case 3:
    case 4:
        Say(in, kNoticeMacroCall, item.offset, "macro calls and overlays are not run; a macro is drawn where it is defined");
        return;
    default: return;
    }
}

// Commands of the group ESC*... that belong to raster graphics.
void RasterCommand(Interpreter *in, const PclItem &item) {
    const int64_t value = WholeValue(item);
    if (item.group == 't' && item.terminator == 'R') {
        if (!in->raster.active) in->env.rasterDpi = SupportedRasterDpi(value);
        return;
    }
    if (item.group == 'r') {
        switch (item.terminator) {
        case 'A':
            if (!in->raster.active)
                StartRaster(&in->raster, &in->env, in->cursor, in->canvas, in->settings.resolution,
                            value == 1 || value == 3 ? kStartAtCursor : kStartAtLeftEdge);
            return;
        case 'C': in->env.compression = 0; [[fallthrough]];
        case 'B': EndAnyRaster(in); return;
        case 'S':
            if (!in->raster.active) in->env.sourceWidth = value > 0 ? value : 0;
            return;
        case 'T':
            if (!in->raster.active) in->env.sourceHeight = value > 0 ? value : 0;
            return;
        case 'F':
            if (!in->raster.active && (value == kPresentLogical || value == kPresentSheet))
                in->env.presentation = static_cast<Presentation>(value);
            return;
        default: return;  // nothing else of the group draws
        }
    }
    if (item.group == 'b') {
        switch (item.terminator) {
        case 'M': in->env.compression = value; return;
        case 'W': TransferRow(in, item); return;
        case 'Y':
            // Recognized only in raster graphics: elsewhere a printer ignores it.
            if (in->raster.active) SkipRows(&in->raster, value);
            return;
        default: return;  // a plane of a multi-plane row (V) carries data the scanner stepped over
        }
    }
    EndAnyRaster(in);
    if (item.group == 'p' && (item.terminator == 'X' || item.terminator == 'Y')) {
        const int64_t units = PclUnitsToPage(in->env, item.value);
        if (item.terminator == 'X') MoveX(in->env, &in->cursor, units, item.hasSign);
        if (item.terminator == 'Y') MoveY(in->env, &in->cursor, units, item.hasSign);
    }
}

void AmpersandCommand(Interpreter *in, const PclItem &item) {
    EndAnyRaster(in);
    const int64_t value = WholeValue(item);
    PrintEnvironment &env = in->env;
    Cursor &cursor = in->cursor;
    switch (item.group) {
    case 'a':
        switch (item.terminator) {
        case 'H': MoveX(env, &cursor, DecipointsToPage(item.value), item.hasSign); return;
        case 'V': MoveY(env, &cursor, DecipointsToPage(item.value), item.hasSign); return;
        case 'C': MoveX(env, &cursor, item.value * env.hmi / kPclValueScale, item.hasSign); return;
        case 'R':
            // Row 0 is the first line, whose base line lies 3/4 of a line below the top margin.
            if (item.hasSign) MoveY(env, &cursor, item.value * env.vmi / kPclValueScale, true);
            else MoveY(env, &cursor, item.value * env.vmi / kPclValueScale + env.vmi * 3 / 4, false);
            return;
        case 'L':
            // The cursor does not stay left of a new left margin.
            if (value >= 0 && value * env.hmi <= env.logical.width) {
                env.leftMargin = value * env.hmi;
                cursor.x = std::max(cursor.x, env.leftMargin);
            }
            return;
        default: return;
        }
    case 'f':
        if (item.terminator == 'S') {
            if (value == 0) PushCursor(&cursor);
            if (value == 1) PopCursor(env, &cursor);
        }
        if (item.terminator == 'X') MacroControl(in, item);
        return;
    case 'l':
        switch (item.terminator) {
        case 'A': SetPageSize(in, item); return;
        case 'E':
            // Beyond the page, or with no line height, a printer ignores it; the cursor stays.
            if (value >= 0 && env.vmi > 0 && value * env.vmi <= env.logical.length) env.topMargin = value * env.vmi;
            return;
        case 'D':
            if (value > 0 && value <= 48) env.vmi = kUnitsPerInch / value;
            return;
        case 'C':
            if (item.value >= 0) env.vmi = std::min(item.value * (kUnitsPerInch / 48) / kPclValueScale, kMotionLimit);
            return;
        case 'O': SetOrientation(in, value); return;
        default: return;
        }
    case 'k':
        if (item.terminator == 'H' && item.value >= 0)
            env.hmi = std::min(item.value * (kUnitsPerInch / 120) / kPclValueScale, kMotionLimit);
        return;
    case 'u':
        if (item.terminator == 'D' && value >= 96 && value <= 7200 && kUnitsPerInch % value == 0)
            env.pclUnitsPerInch = static_cast<int>(value);
        return;
    default: return;
    }
}

void Command(Interpreter *in, const PclItem &item) {
    switch (item.parameterized) {
    case '*': RasterCommand(in, item); return;
    case '&': AmpersandCommand(in, item); return;
    case '%':
        EndAnyRaster(in);
        if (item.terminator == 'B') {
            // HP-GL/2 runs up to the next escape sequence (ESC%#A or ESC E).
            Say(in, kNoticeVectorGraphics, item.offset, "HP-GL/2 vector graphics are not drawn");
            SkipToEscape(&in->scanner);
        }
        if (item.terminator == 'X') in->afterUel = true;
        return;
    default: EndAnyRaster(in); return;  // fonts, symbol sets, colours...: nothing to draw
    }
}

void Escape(Interpreter *in, const PclItem &item) {
    EndAnyRaster(in);
    switch (item.byte) {
    case 'E': Reset(in); return;
    case '9': in->env.leftMargin = 0; return;
    case '=': MoveY(in->env, &in->cursor, in->env.vmi / 2, true); return;
    default: return;
    }
}

// Text is not drawn, but it moves the cursor as printed text would.
void Byte(Interpreter *in, const PclItem &item) {
    const PrintEnvironment &env = in->env;
    Cursor &cursor = in->cursor;
    const unsigned char c = item.byte;
    switch (c) {
    case '\r': EndAnyRaster(in); cursor.x = env.leftMargin; return;
    case '\n': EndAnyRaster(in); MoveY(env, &cursor, env.vmi, true); return;
    case '\f':
        FinishPage(in);
        cursor.y = env.topMargin + env.vmi * 3 / 4;
        return;
    case '\b':
        EndAnyRaster(in);
        if (cursor.x - env.hmi >= env.leftMargin) cursor.x -= env.hmi;
        return;
    case '\t': {
        EndAnyRaster(in);
        const int64_t tab = 8 * env.hmi;
        if (tab > 0) MoveX(env, &cursor, env.leftMargin + ((cursor.x - env.leftMargin) / tab + 1) * tab, false);
        return;
    }
    case ' ': EndAnyRaster(in); MoveX(env, &cursor, env.hmi, true); return;
    default:
        if (c < ' ' || c == 127) return;  // other control codes do nothing here
        EndAnyRaster(in);
        Say(in, kNoticeText, item.offset, "text is not drawn");
        MoveX(env, &cursor, env.hmi, true);
        return;
    }
}

void Truncated(Interpreter *in, const PclItem &item) {
    if (!item.carriesData) {
        Fail(in, item.offset, "the input ends inside an escape sequence");
        return;
    }
    const char group[2] = {static_cast<char>(item.group), '\0'};
    char what[200];
    (void)std::snprintf(what, sizeof what, "ESC%c%s%" PRId64 "%c announces %ld data bytes, but only %ld follow",
                  item.parameterized, group, WholeValue(item), item.terminator, item.dataLength,
                  item.dataPresent);
    Fail(in, item.offset, what);
}

// The input ends where a read failed: that is said instead of what the
// stream looks like up to there.
bool ReadFailed(Interpreter *in) {
    const InputStream &input = *in->scanner.input;
    if (input.error == 0) return false;
    (void)std::fprintf(in->messages, "pcltopbm: cannot read %s: %s\n", input.name, std::strerror(input.error));
    in->failed = true;
    return true;
}

}  // namespace

RenderStatus RenderPcl(InputStream *input, const PreviewSettings &settings, PageSink sink, void *context,
                       std::FILE *messages) {
    Interpreter in;
    in.settings = settings;
    in.sink = sink;
    in.context = context;
    in.messages = messages;
    StartScanner(&in.scanner, input);
    ResetEnvironment(&in.env, StartingPage(in), settings.orientation);
    HomeCursor(in.env, &in.cursor);
    if (!FitCanvas(&in)) return kRenderFailed;
    PclItem item;
    while (!in.failed) {
        if (in.afterUel) {
            // PJL lines between a universal exit and the PCL job are not text.
            while (SkipPjlLine(&in.scanner)) {
            }
            in.afterUel = false;
        }
        NextItem(&in.scanner, &item);
        if ((item.kind == kPclEnd || item.kind == kPclTruncated) && ReadFailed(&in)) break;
        if (item.kind == kPclEnd) break;
        switch (item.kind) {
        case kPclCommand: Command(&in, item); break;
        case kPclEscape: Escape(&in, item); break;
        case kPclByte: Byte(&in, item); break;
        case kPclMalformed: Say(&in, kNoticeMalformed, item.offset, "a broken escape sequence is stepped over"); break;
        default: Truncated(&in, item); break;
        }
    }
    if (!in.failed) {
        EndMacroDefinition(&in);
        FinishPage(&in);
    }
    if (in.sinkFailed) return kRenderSinkFailed;
    if (in.failed) return kRenderFailed;
    if (in.pages == 0) {
        (void)std::fprintf(messages, "pcltopbm: the input draws nothing\n");
        return kRenderNothing;
    }
    return kRenderDone;
}
