// The landscape scan on an arbitrary macro file. It ends, reads nothing
// outside the file, never counts a count field twice, gives the same
// figures with and without details, and the same from the file on disk.
#include <algorithm>
#include <cstdint>
#include <string>

#include "common/wrap16.h"
#include "download/landscape_scan.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    SilenceStandardOutput();
    ScratchDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // The fuzzer's own buffer, exactly as long as the file: a read beyond
    // it is caught.
    const ByteSpan in{data, static_cast<long>(size), 0};
    const LandscapeFigures quiet = MeasureLandscape(in, false);
    const LandscapeFigures detailed = MeasureLandscape(in, true);
    FUZZ_CHECK(quiet.resolution == detailed.resolution && quiet.rows == detailed.rows &&
               quiet.leftMargin == detailed.leftMargin && quiet.adjustment == detailed.adjustment &&
               quiet.blocks == detailed.blocks);

    // Every row counted ended at its own 'W', but for the rows of method-5
    // blocks, which share one; those blocks come only after their mode command.
    const long terminators = std::count(data, data + size, static_cast<uint8_t>('W'));
    if (terminators <= INT16_MAX && !quiet.blocks) FUZZ_CHECK(quiet.rows >= 0 && quiet.rows <= terminators);
    if (quiet.blocks) {
        const uint8_t *end = data + size;
        FUZZ_CHECK(std::find(data, end, static_cast<uint8_t>('M')) != end ||
                   std::find(data, end, static_cast<uint8_t>('m')) != end);
    }
    if (quiet.resolution == 0) {
        FUZZ_CHECK(quiet.rows == 0 && quiet.adjustment == 0 && !quiet.leftMargin);
    } else {
        FUZZ_CHECK(quiet.adjustment == Wrap16(300 / quiet.resolution * quiet.rows));
    }
    if (quiet.rows != 0) FUZZ_CHECK(quiet.resolution > 0);

    const std::string path = ScratchDir() + "/MACRO.PCL";
    WriteWholeFile(path, data, size);
    DownloadSettings settings;
    FUZZ_CHECK(LandscapeScan(path.c_str(), &settings) == 0);
    FUZZ_CHECK(settings.landscapeAdjustment == quiet.adjustment && settings.leftMargin == quiet.leftMargin);
    return 0;
}
