// The landscape scan on the raster file of a letter page and on a 16 MiB
// macro of the same rows repeated in one raster block: it reads every count
// field of the block and steps over the row data.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "bench/pictures.h"
#include "download/landscape_scan.h"

namespace {

// Writes bytes to a new file in a folder of its own, 64 KiB a write as the
// converter writes its output (how a file was written changes what mapping
// it costs: the kernel may cache a file written in one piece in larger
// blocks); removed with the object.
class ScratchFile {
public:
    explicit ScratchFile(const std::string &bytes) {
        char folder[] = "/tmp/bitloom-bench-XXXXXX";
        if (mkdtemp(folder) == nullptr) return;
        folder_ = folder;
        path_ = folder_ + "/MACRO.PCL";
        int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) return;
        ok_ = true;
        for (size_t at = 0; at < bytes.size() && ok_;) {
            size_t piece = std::min(bytes.size() - at, size_t{1} << 16);
            ssize_t wrote = write(fd, bytes.data() + at, piece);
            ok_ = wrote > 0;
            if (ok_) at += static_cast<size_t>(wrote);
        }
        ok_ = close(fd) == 0 && ok_;
    }
    ~ScratchFile() {
        if (!path_.empty()) unlink(path_.c_str());
        if (!folder_.empty()) rmdir(folder_.c_str());
    }
    ScratchFile(const ScratchFile &) = delete;
    ScratchFile &operator=(const ScratchFile &) = delete;
    bool ok() const { return ok_; }
    const char *path() const { return path_.c_str(); }

private:
    std::string folder_, path_;
    bool ok_ = false;
};

std::string LetterRaster() {
    return RasterFileOf(PrinterRows(TextPage(2550, 3300, 1)));
}

// The page's rows repeated up to 16 MiB, between its prologue and end command.
std::string BigMacro() {
    const std::string page = LetterRaster();
    const size_t prologue = 12;  // ESC*t300R ESC*r1A
    const size_t end = 4;        // ESC*rB
    const std::string rows = page.substr(prologue, page.size() - prologue - end);
    std::string macro = page.substr(0, prologue);
    while (macro.size() < (16u << 20)) macro += rows;
    return macro + page.substr(page.size() - end);
}

void BM_LandscapeScan(benchmark::State &state, const std::string &bytes) {
    ScratchFile file(bytes);
    if (!file.ok()) {
        state.SkipWithError("cannot write the macro file");
        return;
    }
    DownloadSettings settings;
    settings.macroMode = true;
    settings.landscape = true;
    for (auto _ : state) {
        if (LandscapeScan(file.path(), &settings) != 0) {
            state.SkipWithError("the scan failed");
            break;
        }
        benchmark::DoNotOptimize(settings.landscapeAdjustment);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

BENCHMARK_CAPTURE(BM_LandscapeScan, letter_page, LetterRaster())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LandscapeScan, macro_16_MiB, BigMacro())->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
