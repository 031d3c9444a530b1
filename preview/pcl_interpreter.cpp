#include "preview/pcl_interpreter.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>

#include "preview/cursor.h"
#include "common/pcl_scanner.h"
#include "preview/font_store.h"
#include "preview/macro_store.h"
#include "preview/raster_decoding.h"
#include "preview/raster_graphics.h"
#include "preview/text_printing.h"

namespace {

// Column widths and line heights beyond any page; the limit keeps the
// products of positions with them far from overflowing.
constexpr int64_t kMotionLimit = 10 * kUnitsPerInch;

// Things a stream may hold that are not drawn: each is said once.
enum Notice {
    kNoticeText,
    kNoticeMacroUndefined,
    kNoticeMacroNesting,
    kNoticeMacroControlInMacro,
    kNoticeVectorGraphics,
    kNoticePageSize,
    kNoticeMalformed,
    kNoticeAdaptiveCommand,
    kNoticeFontFormat,
    kNoticeBadFont,
    kNoticeFontMemory,
    kNoticeMacroRuns,
    kNoticeCount,
};

struct Interpreter {
    PreviewSettings settings;
    PageSink sink = nullptr;
    void *context = nullptr;
    std::FILE *messages = nullptr;

    PclScanner streamScanner{};
    PclScanner *scanner = &streamScanner;  // the stream's, or the running macro's
    long offsetBase = 0;                    // where the running macro's bytes lie in the stream
    PageCanvas canvas;
    const PageGeometry *canvasPage = nullptr;
    PrintEnvironment env;
    Cursor cursor;
    RasterSession raster;
    FontStore fonts;
    MacroStore macros;
    bool textOnPage = false;     // text, not drawn, marks the page to print all the same
    bool overlayRunning = false;
    bool storedPreview = false;  // drawing stored macros on pages of their own
    bool afterUel = false;       // PJL lines may follow
    bool said[kNoticeCount] = {};
    uint32_t saidModes = 0;      // compression modes already reported
    long pages = 0;
    bool failed = false;
    bool sinkFailed = false;
};

void Print(Interpreter *in, long offset, const char *what) {
    (void)std::fprintf(in->messages, "pcltopbm: byte offset %ld: %s\n", in->offsetBase + offset, what);
}

// A notice said each time; none under -quiet.
void Notify(Interpreter *in, long offset, const char *what) {
    if (!in->settings.quiet) Print(in, offset, what);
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

void RunOverlay(Interpreter *in);

// Hands a page with dots to the sink and starts a blank one.
void FinishPage(Interpreter *in) {
    EndAnyRaster(in);
    // The overlay is drawn last on each page that prints.
    if (in->textOnPage || CanvasHasDots(in->canvas)) RunOverlay(in);
    in->textOnPage = false;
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

// A new page setting starts the cursor afresh at the first position.
void StartCursor(Interpreter *in) {
    in->cursor = Cursor{};
    HomeCursor(in->env, &in->cursor);
}

void Reset(Interpreter *in) {
    FinishPage(in);
    // A reset deletes the temporary macros and ends the overlay.
    DeleteTemporaryMacros(&in->macros);
    in->macros.overlay = -1;
    ResetEnvironment(&in->env, StartingPage(*in), in->settings.orientation);
    DeleteTemporaryFonts(&in->fonts);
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
    OpenCommandData(in->scanner, item, &data);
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
    // A page size command ends the page and starts one of the new size,
    // without the overlay.
    FinishPage(in);
    in->macros.overlay = -1;
    ChangePage(&in->env, page, in->env.orientation);
    TakeFontHmi(&in->env, in->fonts);
    StartCursor(in);
    FitCanvas(in);
}

// ESC&l#O prints what the page holds and starts the next one turned, with
// its margins and motion indexes back at their defaults.
void SetOrientation(Interpreter *in, int64_t value) {
    if (value < 0 || value > 3) return;
    FinishPage(in);
    in->macros.overlay = -1;
    ChangePage(&in->env, in->env.page, static_cast<Orientation>(value));
    TakeFontHmi(&in->env, in->fonts);
    StartCursor(in);
}

void RunItems(Interpreter *in);

// Reads a running macro's bytes through the interpreter.
void MacroItems(void *context, InputStream *macro, long firstByte) {
    auto *in = static_cast<Interpreter *>(context);
    PclScanner scanner;
    StartScanner(&scanner, macro);
    PclScanner *const outer = in->scanner;
    const long outerBase = in->offsetBase;
    in->scanner = &scanner;
    in->offsetBase = firstByte;
    RunItems(in);
    EndAnyRaster(in);
    in->scanner = outer;
    in->offsetBase = outerBase;
}

// The environment back as it was before a macro ran; a page the macro
// turned or resized is printed first.
void RestoreEnvironment(Interpreter *in, const PrintEnvironment &saved) {
    const bool samePage = saved.page == in->env.page && saved.orientation == in->env.orientation;
    if (!samePage) FinishPage(in);
    in->env = saved;
    if (samePage) return;
    FitCanvas(in);
    PlaceCursor(in->env, &in->cursor, in->cursor.x, in->cursor.y);
}

enum RunKind {
    kRunExecute,  // its changes to the environment stay
    kRunCall,     // the environment is restored after it; the cursor is not
    kRunOverlay,  // in the overlay environment, with the cursor restored after it
};

// Runs macro id; offset is the command's, for notices.
void Run(Interpreter *in, long offset, int id, RunKind kind) {
    EndAnyRaster(in);
    const PrintEnvironment saved = in->env;
    const Cursor savedCursor = in->cursor;
    if (kind == kRunOverlay) {
        // The page's size and orientation stay; the rest of the
        // environment is at its defaults, and the cursor at the first
        // position, with its stack of pushed positions.
        ResetEnvironment(&in->env, saved.page, saved.orientation);
        HomeCursor(in->env, &in->cursor);
    }
    const MacroRunStatus status = RunMacro(&in->macros, id, MacroItems, in);
    if (kind != kRunExecute) RestoreEnvironment(in, saved);
    if (kind == kRunOverlay) in->cursor = savedCursor;
    char what[120];
    switch (status) {
    case kMacroUndefined:
        (void)std::snprintf(what, sizeof what, "macro %d is not defined; it is not run", id);
        Say(in, kNoticeMacroUndefined, offset, what);
        return;
    case kMacroTooDeep:
        Say(in, kNoticeMacroNesting, offset, "a macro run from a macro two levels deep is not run");
        return;
    case kMacroPastRuns:
        (void)std::snprintf(what, sizeof what, "macro runs beyond the first %" PRId64 " are not run",
                            in->macros.runsAllowed);
        Say(in, kNoticeMacroRuns, offset, what);
        return;
    case kMacroNoMemory: Fail(in, offset, "no memory to run a macro"); return;
    default: return;
    }
}

void RunOverlay(Interpreter *in) {
    if (in->macros.overlay < 0 || in->overlayRunning || in->storedPreview) return;
    in->overlayRunning = true;
    Run(in, StreamOffset(*in->scanner->input), in->macros.overlay, kRunOverlay);
    in->overlayRunning = false;
}

// True inside a macro, where HP allows no reset and no macro control
// other than call and execute: the command at offset is not performed.
bool RefusedInMacro(Interpreter *in, long offset) {
    if (in->macros.running == 0) return false;
    Say(in, kNoticeMacroControlInMacro, offset,
        "macro control other than call and execute, and resets, are not performed inside a macro");
    return true;
}

void MacroControl(Interpreter *in, const PclItem &item) {
    const int64_t value = WholeValue(item);
    MacroStore &m = in->macros;
    if (value != 2 && value != 3 && RefusedInMacro(in, item.offset)) return;
    switch (value) {
    case 0:
        EndAnyRaster(in);
        StartDefinition(&m, in->scanner->input, item.offset, in->env, in->cursor);
        return;
    case 2: Run(in, item.offset, m.id, kRunExecute); return;
    case 3: Run(in, item.offset, m.id, kRunCall); return;
    case 4: m.overlay = m.id; return;
    case 5: m.overlay = -1; return;
    case 6: DeleteAllMacros(&m); return;
    case 7: DeleteTemporaryMacros(&m); return;
    case 8: DeleteMacro(&m, m.id); return;
    case 9:
    case 10:
        if (StoredMacro *macro = FindMacro(&m, m.id)) macro->permanent = value == 10;
        return;
    default: return;  // 1 with no definition open
    }
}

// Ends the definition open where the bytes at offset begin; one that does
// not fit is dropped, as a printer drops it when its memory is full.
void EndOfDefinition(Interpreter *in, long offset) {
    const int id = in->macros.recording.id;
    if (EndDefinition(&in->macros, offset) == 0 || in->failed) return;
    char what[160];
    (void)std::snprintf(what, sizeof what,
                        "macro %d does not fit in the %" PRId64 " bytes of macro memory; its definition is dropped", id,
                        in->macros.memory);
    Notify(in, offset, what);
}

// Inside a definition the bytes are only stored, up to the command that ends it.
void Define(Interpreter *in, const PclItem &item) {
    if (item.kind == kPclCommand && item.parameterized == '&' && item.group == 'f' && item.terminator == 'X' &&
        WholeValue(item) == 1)
        EndOfDefinition(in, item.offset);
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

void PrintText(Interpreter *in, long offset, unsigned code, bool transparent) {
    EndAnyRaster(in);
    const TextOutcome outcome =
        PrintCode(&in->canvas, &in->env, &in->cursor, &in->fonts, code, transparent, in->settings.resolution);
    if (outcome == kTextNothing) return;
    // Text, drawn or not, makes the page print; a space alone does not.
    if (code != ' ') in->textOnPage = true;
    if (outcome == kTextNotDrawn) Say(in, kNoticeText, offset, "text is not drawn");
}

// ESC&p#X: each byte of the data prints as a character, control codes too.
void TransparentPrint(Interpreter *in, const PclItem &item) {
    CommandData data;
    OpenCommandData(in->scanner, item, &data);
    while (HasData(&data)) {
        const long offset = item.dataOffset + DataOffset(data);
        PrintText(in, offset, *data.next++, true);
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
        if (item.terminator == 'Y') SetMacroId(&in->macros, value);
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
        case 'P':
            // A page length prints the page and ends the overlay.
            FinishPage(in);
            in->macros.overlay = -1;
            return;
        default: return;
        }
    case 'k':
        if (item.terminator == 'H' && item.value >= 0)
            env.hmi = std::min(item.value * (kUnitsPerInch / 120) / kPclValueScale, kMotionLimit);
        if (item.terminator == 'G' && value >= 0 && value <= 3) env.text.lineTermination = static_cast<int>(value);
        return;
    case 's':
        if (item.terminator == 'C' && (value == 0 || value == 1)) env.text.wrap = value == 0;
        return;
    case 'p':
        if (item.terminator == 'X') TransparentPrint(in, item);
        return;
    case 'u':
        if (item.terminator == 'D' && value >= 96 && value <= 7200 && kUnitsPerInch % value == 0)
            env.pclUnitsPerInch = static_cast<int>(value);
        return;
    default: return;
    }
}

// ESC*c#D, ESC*c#E and ESC*c#F; false for the other commands of the group.
bool FontCommand(Interpreter *in, const PclItem &item) {
    if (item.group != 'c') return false;
    const int64_t value = WholeValue(item);
    switch (item.terminator) {
    case 'D': SetFontId(&in->fonts, value); break;
    case 'E': SetCharacterCode(&in->fonts, value); break;
    case 'F': FontControl(&in->fonts, value, ActiveFontId(in->env)); break;
    default: return false;
    }
    EndAnyRaster(in);
    return true;
}

void SayFontStatus(Interpreter *in, const PclItem &item, FontStoreStatus status) {
    if (status == kFontOtherFormat) {
        char what[160];
        (void)std::snprintf(what, sizeof what, "soft font %d is not a bitmap font; text in it is not drawn",
                            in->fonts.fontId);
        Say(in, kNoticeFontFormat, item.offset, what);
    }
    if (status == kFontBad) Say(in, kNoticeBadFont, item.offset, "a soft font header or character that is not valid is ignored");
    if (status == kFontNoRoom) {
        char what[120];
        (void)std::snprintf(what, sizeof what, "soft fonts beyond %ld MiB are not kept", kFontStoreLimit >> 20);
        Say(in, kNoticeFontMemory, item.offset, what);
    }
}

// ESC( and ESC) commands: soft font downloads, selection by ID, and
// selection by characteristics, which picks one of the printer's own fonts.
void FontSelection(Interpreter *in, const PclItem &item) {
    EndAnyRaster(in);
    const bool secondary = item.parameterized == ')';
    CommandData data;
    if (item.group == 's' && item.terminator == 'W') {
        OpenCommandData(in->scanner, item, &data);
        const FontStoreStatus status = secondary ? StoreFontHeader(&in->fonts, &data, item.dataLength)
                                                 : StoreCharacter(&in->fonts, &data, item.dataLength);
        SayFontStatus(in, item, status);
        return;
    }
    if (item.group == 0 && item.terminator == 'X') {
        SelectFontById(&in->env, in->fonts, secondary, WholeValue(item));
        return;
    }
    (secondary ? in->env.text.secondaryFont : in->env.text.primaryFont) = kPrinterFont;
}

void Command(Interpreter *in, const PclItem &item) {
    switch (item.parameterized) {
    case '*':
        if (!FontCommand(in, item)) RasterCommand(in, item);
        return;
    case '(':
    case ')': FontSelection(in, item); return;
    case '&': AmpersandCommand(in, item); return;
    case '%':
        EndAnyRaster(in);
        if (item.terminator == 'B') {
            // HP-GL/2 runs up to the next escape sequence (ESC%#A or ESC E).
            Say(in, kNoticeVectorGraphics, item.offset, "HP-GL/2 vector graphics are not drawn");
            SkipToEscape(in->scanner);
        }
        if (item.terminator == 'X' && !RefusedInMacro(in, item.offset)) {
            // The universal exit resets the printer as ESC E does.
            if (item.value == -12345 * kPclValueScale) Reset(in);
            in->afterUel = true;
        }
        return;
    default: EndAnyRaster(in); return;  // colours, patterns...: nothing to draw
    }
}

void Escape(Interpreter *in, const PclItem &item) {
    EndAnyRaster(in);
    switch (item.byte) {
    case 'E':
        if (!RefusedInMacro(in, item.offset)) Reset(in);
        return;
    case '9': in->env.leftMargin = 0; return;
    case '=': MoveY(in->env, &in->cursor, in->env.vmi / 2, true); return;
    default: return;
    }
}

// Text in downloaded bitmap fonts is drawn; in other fonts it only moves
// the cursor as printed text would.
void Byte(Interpreter *in, const PclItem &item) {
    PrintEnvironment &env = in->env;
    Cursor &cursor = in->cursor;
    const unsigned char c = item.byte;
    switch (c) {
    case '\r': EndAnyRaster(in); CarriageReturn(env, &cursor); return;
    case '\n': EndAnyRaster(in); LineFeed(env, &cursor); return;
    case '\f':
        FormFeedReturn(env, &cursor);
        FinishPage(in);
        cursor.y = env.topMargin + env.vmi * 3 / 4;
        return;
    case '\b': EndAnyRaster(in); Backspace(env, &cursor, in->fonts); return;
    case '\t': EndAnyRaster(in); HorizontalTab(env, &cursor); return;
    case 0x0E: ShiftFont(&env, in->fonts, true); return;   // SO
    case 0x0F: ShiftFont(&env, in->fonts, false); return;  // SI
    default: PrintText(in, item.offset, c, false); return;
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
    const InputStream &input = *in->scanner->input;
    if (input.error == 0) return false;
    (void)std::fprintf(in->messages, "pcltopbm: cannot read %s: %s\n", input.name, std::strerror(input.error));
    in->failed = true;
    return true;
}

// Reads the items of the stream, or of the running macro, to their end
// or a failure.
void RunItems(Interpreter *in) {
    const bool inMacro = in->macros.running > 0;
    PclItem item;
    while (!in->failed) {
        if (in->afterUel) {
            // PJL lines between a universal exit and the PCL job are not text.
            while (SkipPjlLine(in->scanner)) {
            }
            in->afterUel = false;
        }
        NextItem(in->scanner, &item);
        if (!inMacro && (item.kind == kPclEnd || item.kind == kPclTruncated) && ReadFailed(in)) break;
        if (item.kind == kPclEnd) break;
        if (in->macros.recording.open && item.kind != kPclTruncated) {
            Define(in, item);
            continue;
        }
        switch (item.kind) {
        case kPclCommand: Command(in, item); break;
        case kPclEscape: Escape(in, item); break;
        case kPclByte: Byte(in, item); break;
        case kPclMalformed: Say(in, kNoticeMalformed, item.offset, "a broken escape sequence is stepped over"); break;
        default:
            // A macro's bytes end where its definition did, though a
            // broken sequence there may have run on into the command
            // that ended it.
            if (inMacro) {
                Say(in, kNoticeMalformed, item.offset, "a broken escape sequence is stepped over");
                return;
            }
            Truncated(in, item);
            break;
        }
    }
}

// A stream that prints no page but leaves macros stored (what download
// sends) shows each on a page of its own, called from where its
// definition began; in one that prints pages, a macro never run is said.
void ShowStoredMacros(Interpreter *in) {
    char what[200];
    if (in->pages != 0) {
        for (const auto &[id, macro] : in->macros.macros) {
            if (macro.run) continue;
            (void)std::snprintf(what, sizeof what, "macro %d is stored but never run", id);
            Notify(in, macro.definedAt, what);
        }
        return;
    }
    in->storedPreview = true;
    for (auto &[id, macro] : in->macros.macros) {
        (void)std::snprintf(what, sizeof what,
                            "the input prints no page but stores macro %d: it is drawn on a page of its own, called "
                            "from where its definition begins",
                            id);
        Notify(in, macro.definedAt, what);
        in->env = macro.environment;
        in->cursor = macro.cursor;
        if (!FitCanvas(in)) return;
        Run(in, macro.definedAt, id, kRunCall);
        FinishPage(in);
        if (in->failed) return;
    }
}

}  // namespace

RenderStatus RenderPcl(InputStream *input, const PreviewSettings &settings, PageSink sink, void *context,
                       std::FILE *messages) {
    Interpreter in;
    in.settings = settings;
    in.sink = sink;
    in.context = context;
    in.messages = messages;
    in.macros.memory = settings.macroMemory;
    in.macros.runsAllowed = settings.macroRuns;
    StartScanner(&in.streamScanner, input);
    ResetEnvironment(&in.env, StartingPage(in), settings.orientation);
    HomeCursor(in.env, &in.cursor);
    if (!FitCanvas(&in)) return kRenderFailed;
    RunItems(&in);
    // A definition open at the end ends there, and the stream is read
    // again by its own reader.
    if (in.macros.recording.open) EndOfDefinition(&in, StreamOffset(*input));
    if (!in.failed) {
        FinishPage(&in);
        ShowStoredMacros(&in);
    }
    if (in.sinkFailed) return kRenderSinkFailed;
    if (in.failed) return kRenderFailed;
    if (in.pages == 0) {
        (void)std::fprintf(messages, "pcltopbm: the input draws nothing\n");
        return kRenderNothing;
    }
    return kRenderDone;
}
