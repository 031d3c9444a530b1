// The compression of an arbitrary raster file (the input after its first
// byte, which chooses the method). Whatever the rows, the compressed file
// keeps to the layout (a mode command before the first row and wherever the
// method changes, "ESC*b0M" after the end when needed; for /C5 blocks of
// method 5 that print alike whatever the printer does with the seed row
// between them), decodes to the rows the uncompressed rewrite holds, which
// are the rows the passes index, is no larger than that rewrite nor than
// either method alone when /C chose, /C5 smaller than /C or /C's own file,
// and is the same when the file is read in pieces.
#include <cstdint>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/file_window.h"
#include "converter/compression.h"
#include "converter/pass_bodies.h"
#include "converter/pass_frame.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/raster_reader.h"

namespace {

ConvertStatus Compress(const ByteSpan &whole, Compression compression, std::string *written) {
    const std::string path = ScratchDir() + "/OUT.PCL";
    unlink(path.c_str());
    OutputFile out;
    FUZZ_CHECK(CreateOutputFile(path.c_str(), &out) == 0);
    FileView rows = ViewOfBytes(whole.data, whole.size);
    ByteSpan in = whole;
    CompressionFigures figures;
    ConvertStatus status = CompressRaster(&in, &rows, compression, &out, &figures);
    FUZZ_CHECK(CloseOutput(&out) == 0);
    *written = ReadWholeFile(path);
    if (status == kStatusOk) FUZZ_CHECK(figures.bytes == static_cast<long>(written->size()));
    return status;
}

// The same, the file read through a window and a small buffer; the window
// starts over for the second reading.
std::string CompressInPieces(const ByteSpan &whole, Compression compression) {
    const std::string raster = ScratchDir() + "/RASTER.PCL";
    WriteWholeFile(raster, whole.data, static_cast<size_t>(whole.size));
    FileWindow window;
    FileView rows;
    FUZZ_CHECK(OpenFileWindow(raster.c_str(), &window) == 0);
    FUZZ_CHECK(OpenBufferedFileView(raster.c_str(), 32768 + 8, 1, &rows) == 0);
    const std::string path = ScratchDir() + "/PIECES.PCL";
    unlink(path.c_str());
    OutputFile out;
    FUZZ_CHECK(CreateOutputFile(path.c_str(), &out) == 0);
    CompressionFigures figures;
    FUZZ_CHECK(CompressRaster(&window.span, &rows, compression, &out, &figures) == kStatusOk);
    FUZZ_CHECK(CloseOutput(&out) == 0);
    CloseFileView(&rows);
    CloseFileWindow(&window);
    return ReadWholeFile(path);
}

// The rows the passes' index finds, each as the bodies read it, trimmed.
std::vector<std::string> captured;
bool negativeLength = false;

ConvertStatus Capture(FileView *file, const RowIndex &index, PassWriter *) {
    for (long r = 0; r < index.count; ++r) {
        const RowEntry &e = index.entries[r];
        if (e.length < 0) negativeLength = true;
        const long have = SourceRowBytes(*file, e, e.length < 0 ? 0 : e.length);
        std::string row(reinterpret_cast<const char *>(file->whole + e.offset), static_cast<size_t>(have));
        while (!row.empty() && row.back() == '\0') row.pop_back();
        captured.push_back(row);
    }
    return kStatusOk;
}

// How many bytes of header commands the rewrite copies: they may hold
// whatever the input's fields held, which the reader does not take.
size_t HeaderBytes(const ByteSpan &whole) {
    const std::string path = ScratchDir() + "/HEADER.PCL";
    unlink(path.c_str());
    OutputFile out;
    FUZZ_CHECK(CreateOutputFile(path.c_str(), &out) == 0);
    ByteSpan in = whole;
    FUZZ_CHECK(CopyRasterHeader(&in, &out) == kStatusOk);
    FUZZ_CHECK(CloseOutput(&out) == 0);
    return ReadWholeFile(path).size();
}

// Method 5: "ESC*b5M" before the first block, "ESC*b0M" after the end,
// every row in a block of at most 32,767 bytes, each block opening with a
// row that needs no earlier one (unencoded, PackBits or empty), so that the
// rows are the same whether the seed row is kept between blocks or cleared.
void CheckBlocks(RasterFile raster) {
    const size_t n = raster.rows.size();
    FUZZ_CHECK(n > 0 && raster.modeCommands == 2 && raster.modesBefore[0] == 1 && raster.modeAfterEnd == 0);
    for (size_t size : raster.blockSizes) FUZZ_CHECK(size <= 32767);
    for (size_t i = 0; i < n; ++i) {
        FUZZ_CHECK(raster.rowBlocks[i] >= 0);
        const int m = raster.rowMethods[i];
        if (i == 0 || raster.rowBlocks[i] != raster.rowBlocks[i - 1]) FUZZ_CHECK(m == 0 || m == 2 || m == 4);
        if (m <= 3) FUZZ_CHECK(!raster.rows[i].empty());
    }
    FUZZ_CHECK(DecodeRows(&raster, true) == DecodeRows(&raster, false));
}

void CheckLayout(RasterFile raster, Compression compression) {
    FUZZ_CHECK(raster.wellFormed);
    DecodeRows(&raster);
    FUZZ_CHECK(raster.wellFormed);
    if (!raster.blockSizes.empty()) {
        FUZZ_CHECK(compression == kCompressionAdaptive);
        CheckBlocks(raster);
        return;
    }
    if (raster.modeCommands == 0) {
        for (int m : raster.rowMethods) FUZZ_CHECK(m == 0);
        return;
    }
    const size_t n = raster.rows.size();
    FUZZ_CHECK(n > 0 && raster.modesBefore[0] == 1);
    for (size_t i = 1; i < n; ++i) {
        FUZZ_CHECK(raster.modesBefore[i] == (raster.rowMethods[i] != raster.rowMethods[i - 1] ? 1 : 0));
    }
    FUZZ_CHECK(raster.modeAfterEnd == (raster.rowMethods.back() != 0 ? 0 : -1));
    for (int m : raster.rowMethods) {
        if (compression == kCompressionPackBits) FUZZ_CHECK(m == 2);
        if (compression == kCompressionDeltaRow) FUZZ_CHECK(m == 3);
        FUZZ_CHECK(m == 0 || m == 2 || m == 3);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    SilenceStandardOutput();
    static const Compression kMethods[] = {kCompressionSmallest, kCompressionPackBits, kCompressionDeltaRow,
                                           kCompressionAdaptive};
    const Compression compression = kMethods[data[0] % 4];
    const ByteSpan whole{data + 1, static_cast<long>(size - 1), 0};

    std::string plain;
    const ConvertStatus plainStatus = Compress(whole, kCompressionNone, &plain);
    std::string compressed;
    const ConvertStatus status = Compress(whole, compression, &compressed);
    FUZZ_CHECK(status == plainStatus);
    if (status != kStatusOk) return 0;

    // The same header, then rows the reader takes whatever the header held.
    const size_t header = HeaderBytes(whole);
    FUZZ_CHECK(compressed.compare(0, header, plain, 0, header) == 0);
    const std::string start = "\x1b*t300R\x1b*r1A";
    RasterFile before = ReadRaster(start + plain.substr(header));
    RasterFile after = ReadRaster(start + compressed.substr(header));
    FUZZ_CHECK(before.wellFormed && before.modeCommands == 0);
    CheckLayout(after, compression);
    const std::vector<std::string> rows = DecodeRows(&before);
    FUZZ_CHECK(DecodeRows(&after) == rows);

    // The rows are those the passes index, where the index reads them all.
    captured.clear();
    negativeLength = false;
    std::string unused;
    OutputFile out;
    const std::string path = ScratchDir() + "/INDEXED.PCL";
    unlink(path.c_str());
    FUZZ_CHECK(CreateOutputFile(path.c_str(), &out) == 0);
    FileView view = ViewOfBytes(whole.data, whole.size);
    const ConvertStatus indexed = TransformRaster(whole, &view, Capture, kBlankZeroCount, &out);
    CloseOutput(&out);
    if (indexed == kStatusOk && !negativeLength) FUZZ_CHECK(captured == rows);

    if (compression == kCompressionSmallest) {
        std::string two;
        std::string three;
        FUZZ_CHECK(Compress(whole, kCompressionPackBits, &two) == kStatusOk);
        FUZZ_CHECK(Compress(whole, kCompressionDeltaRow, &three) == kStatusOk);
        FUZZ_CHECK(compressed.size() <= plain.size() && compressed.size() <= two.size() &&
                   compressed.size() <= three.size());
    }
    // Method 5 where it is smaller than /C, else what /C writes.
    if (compression == kCompressionAdaptive) {
        std::string smallest;
        FUZZ_CHECK(Compress(whole, kCompressionSmallest, &smallest) == kStatusOk);
        if (after.blockSizes.empty()) {
            FUZZ_CHECK(compressed == smallest);
        } else {
            FUZZ_CHECK(compressed.size() < smallest.size());
        }
    }
    if (size < 200000) FUZZ_CHECK(CompressInPieces(whole, compression) == compressed);
    return 0;
}
