// The converter's hot kernels on a 300 dpi letter page of text and on the
// shapes that stress the rotation most. Throughput is counted in bytes of
// the picture (one bit a dot), so the figures compare across kernels.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <unistd.h>

#include "bench/pictures.h"
#include "converter/pass_bodies.h"
#include "converter/pass_frame.h"
#include "converter/pcx_decoder.h"
#include "converter/raster_writer.h"
#include "tests/support/pcx_builder.h"
#include "tests/support/pcx_memory_source.h"

namespace {

constexpr int kPageWidth = 2550;
constexpr int kPageHeight = 3300;
constexpr int kMaxRows = 32767;

const BitMatrix &LetterPage() {
    static const BitMatrix page = TextPage(kPageWidth, kPageHeight, 1);
    return page;
}

const std::vector<std::string> &LetterRows() {
    static const std::vector<std::string> rows = PrinterRows(LetterPage());
    return rows;
}

int64_t PictureBytes(const std::vector<std::string> &rows) {
    int64_t widest = 0;
    for (const std::string &r : rows) widest = std::max<int64_t>(widest, static_cast<int64_t>(r.size()));
    return widest * static_cast<int64_t>(rows.size());
}

// Dots at random, few of them in runs: the picture's bytes as they come.
BitMatrix Noise(int width, int height) {
    std::mt19937 rng(4);
    BitMatrix m(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) m.set(x, y, (rng() & 1) != 0);
    }
    return m;
}

// One very wide row, and many rows of one byte: the extremes of the row
// index that a pass can be given. Every byte holds dots, so no row is blank.
std::vector<std::string> WideRow() {
    std::mt19937 rng(2);
    std::string row(kMaxRows, '\0');
    for (char &c : row) c = static_cast<char>(1 + rng() % 255);
    return {row};
}

std::vector<std::string> ShortRows() {
    std::mt19937 rng(3);
    std::vector<std::string> rows(kMaxRows);
    for (std::string &r : rows) r = std::string(1, static_cast<char>(1 + rng() % 255));
    return rows;
}

int OpenNull(OutputFile *out) {
    return OpenOutputDevice("/dev/null", out);
}

// Run-length decoding with row completion: the whole first conversion from
// PCX bytes in memory to a new file, as a run makes it (the progress lines go
// to /dev/null while it is timed).
void BM_ConvertSource(benchmark::State &state, const BitMatrix &picture) {
    std::string pcx = MakePcx(picture);
    char folder[] = "/tmp/bitloom-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("cannot make a folder");
        return;
    }
    ConverterSettings settings;
    ConverterNames names;
    std::snprintf(names.pcx, sizeof names.pcx, "PAGE.PCX");
    std::snprintf(names.output, sizeof names.output, "%s/PAGE.PCL", folder);
    std::fflush(stdout);
    int savedStdout = dup(1);
    int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 1);
    ConvertStatus status = kStatusOk;
    for (auto _ : state) {
        MemoryReader reader{&pcx};
        RasterStats stats;
        status = ConvertSource(MemorySource(&reader), settings, names, &stats);
        if (status != kStatusOk) break;
    }
    std::fflush(stdout);
    dup2(savedStdout, 1);
    close(savedStdout);
    close(devNull);
    unlink(names.output);
    rmdir(folder);
    if (status != kStatusOk) state.SkipWithError("the conversion failed");
    state.SetBytesProcessed(state.iterations() * PictureBytes(PrinterRows(picture)));
}
BENCHMARK_CAPTURE(BM_ConvertSource, letter_page, LetterPage())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ConvertSource, noise_4000x4000, Noise(4000, 4000))->Unit(benchmark::kMillisecond);

// Complete rows to the file: trimming, blank rows held back, command texts.
void BM_EmitRow(benchmark::State &state) {
    const std::vector<std::string> &rows = LetterRows();
    RasterWriter writer;
    if (OpenNull(&writer.out) != 0) {
        state.SkipWithError("cannot open /dev/null");
        return;
    }
    for (auto _ : state) {
        for (const std::string &r : rows) {
            EmitRow(&writer, reinterpret_cast<const unsigned char *>(r.data()), static_cast<int>(r.size()));
        }
        writer.pendingBlank = 0;
    }
    CloseOutput(&writer.out);
    state.SetBytesProcessed(state.iterations() * PictureBytes(rows));
}
BENCHMARK(BM_EmitRow)->Unit(benchmark::kMillisecond);

// A pass over a raster file held in memory: header copy, row index, body,
// end command, the new file written to /dev/null.
void BM_Pass(benchmark::State &state, PassBody body, const std::vector<std::string> &rows) {
    const std::string raster = RasterFileOf(rows);
    if (raster.empty()) {
        state.SkipWithError("cannot make the raster file");
        return;
    }
    OutputFile out;
    if (OpenNull(&out) != 0) {
        state.SkipWithError("cannot open /dev/null");
        return;
    }
    for (auto _ : state) {
        ByteSpan in{reinterpret_cast<const unsigned char *>(raster.data()), static_cast<long>(raster.size()), 0};
        FileView view = ViewOfBytes(in.data, in.size);
        if (TransformRaster(in, &view, body, kBlankZeroCount, &out) != kStatusOk) {
            state.SkipWithError("the pass failed");
            break;
        }
    }
    CloseOutput(&out);
    state.SetBytesProcessed(state.iterations() * PictureBytes(rows));
    state.counters["raster_bytes"] = static_cast<double>(raster.size());
}

void BM_RotationBody(benchmark::State &state, const std::vector<std::string> &rows) {
    BM_Pass(state, RotationBody, rows);
}

void BM_NegativeBody(benchmark::State &state, const std::vector<std::string> &rows) {
    BM_Pass(state, NegativeBody, rows);
}

BENCHMARK_CAPTURE(BM_RotationBody, letter_page, LetterRows())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RotationBody, one_row_32767_bytes, WideRow())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RotationBody, rows_32767_of_1_byte, ShortRows())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NegativeBody, letter_page, LetterRows())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NegativeBody, one_row_32767_bytes, WideRow())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NegativeBody, rows_32767_of_1_byte, ShortRows())->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
