// The PCX decoder and raster writer on a whole file. The first two bytes of
// the input choose the settings and may steer the header into the
// multi-bit and several-plane paths; the rest is the PCX file. Whatever
// the file holds, the conversion either refuses it or writes a raster file
// whose rows fit the line buffer, follow the layout and hold no dot beyond
// the picture's width. A file that begins with "P4", "P1" or "P7" goes to the
// PBM and PAM reader, unsteered: it is refused, fails to be read and leaves no
// output, or gives the raster file that reading it whole gives.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/wrap16.h"
#include "converter/pbm_reader.h"
#include "converter/pcx_decoder.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/pcx_memory_source.h"
#include "tests/support/raster_reader.h"
#include "tests/support/reference_decoder.h"

namespace {

ConverterSettings SettingsFrom(uint8_t s) {
    ConverterSettings settings;
    settings.force = (s & 1) != 0;
    settings.dump = (s & 2) != 0;
    switch ((s >> 2) & 3) {
    case 1: settings.blankRowForm = kBlankNoCount; break;
    case 2: settings.blankRowForm = kBlankOneByte; break;
    default: settings.blankRowForm = kBlankZeroCount; break;
    }
    settings.scale = 1 + ((s >> 4) & 3);
    settings.modeZero = (s & 0x40) != 0;
    settings.rotations = (s & 0x80) != 0 ? 1 : 0;  // only the prologue sees it here
    return settings;
}

// Low two bits: 0 leaves the header as it is, 1 makes it multi-bit, 2 gives
// it 2 to 5 planes, 3 both.
void SteerHeader(uint8_t path, std::vector<unsigned char> *pcx) {
    if (pcx->size() < kPcxHeaderSize) return;
    if ((path & 1) != 0) (*pcx)[3] = (path & 0x10) != 0 ? 8 : 2;
    if ((path & 2) != 0) (*pcx)[65] = static_cast<unsigned char>(2 + ((path >> 2) & 3));
}

std::vector<std::string> ExpectedHeader(const ConverterSettings &s) {
    std::vector<std::string> header;
    if (s.rotations > 0 && !s.modeZero) header.push_back("ESC*r3F");
    if (s.modeZero) header.push_back("ESC*r0F");
    header.push_back("ESC*r1A");
    return header;
}

// A PBM or PAM picture: refused, or failed with no output left, or a well-formed
// raster file of trimmed rows no wider than the widest picture's, the same
// as reading the picture in one piece gives.
void CheckPbm(ConvertStatus status, const std::string &bytes, const RasterStats &stats,
              const ConverterSettings &settings, const ConverterNames &names) {
    if (status != kStatusOk) {
        FUZZ_CHECK(status == kStatusNotPcx || status == kStatusReadFailed);
        FUZZ_CHECK(access(names.output, F_OK) != 0);
        return;
    }
    const std::string output = ReadWholeFile(names.output);
    RasterFile raster = ReadRaster(output);
    FUZZ_CHECK(raster.wellFormed);
    FUZZ_CHECK(raster.resolution == 300 / settings.scale);
    FUZZ_CHECK(raster.headerCommands == ExpectedHeader(settings));
    long widest = 0;
    for (const std::string &row : raster.rows) {
        FUZZ_CHECK(static_cast<long>(row.size()) <= (kPbmLargestSide + 7) / 8);
        if (row.empty() || (row == std::string(1, '\0') && settings.blankRowForm == kBlankOneByte)) continue;
        FUZZ_CHECK(row.back() != '\0');
        if (static_cast<long>(row.size()) > widest) widest = static_cast<long>(row.size());
    }
    FUZZ_CHECK(stats.rows == Wrap16(static_cast<long>(raster.rows.size())));
    FUZZ_CHECK(stats.widest == widest);

    ConverterNames wholeNames = names;
    const std::string whole = ScratchDir() + "/WHOLE.PCL";
    snprintf(wholeNames.output, sizeof wholeNames.output, "%s", whole.c_str());
    MemoryReader reader{&bytes, 1L << 20};
    RasterStats wholeStats;
    FUZZ_CHECK(ConvertSource(MemorySource(&reader), settings, wholeNames, &wholeStats) == kStatusOk);
    std::fflush(stdout);
    FUZZ_CHECK(ReadWholeFile(whole) == output);
    FUZZ_CHECK(wholeStats.rows == stats.rows && wholeStats.widest == stats.widest);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    SilenceStandardOutput();
    ScratchDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) return 0;
    const ConverterSettings settings = SettingsFrom(data[0]);
    std::vector<unsigned char> pcx(data + 2, data + size);
    const bool pbm = pcx.size() >= 2 && IsPbmMagic(pcx.data());
    if (!pbm) SteerHeader(data[1], &pcx);

    unsigned char headerBytes[kPcxHeaderSize] = {};
    for (size_t i = 0; i < pcx.size() && i < kPcxHeaderSize; ++i) headerBytes[i] = pcx[i];
    const PcxHeader header = ParsePcxHeader(headerBytes);

    ConverterNames names;
    snprintf(names.pcx, sizeof names.pcx, "IN.PCX");
    const std::string output = ScratchDir() + "/OUT.PCL";
    FUZZ_CHECK(output.size() < sizeof names.output);
    snprintf(names.output, sizeof names.output, "%s", output.c_str());
    unlink(names.output);

    // Bits 5 to 7: pieces of one byte up to more than the whole file.
    static const long kPieces[] = {1L << 20, 1, 2, 3, 7, 64, 127, 4096};
    const std::string bytes(pcx.begin(), pcx.end());
    MemoryReader reader{&bytes, kPieces[data[1] >> 5]};
    RasterStats stats;
    ConvertStatus status = ConvertSource(MemorySource(&reader), settings, names, &stats);
    std::fflush(stdout);
    if (pbm) {
        CheckPbm(status, bytes, stats, settings, names);
        return 0;
    }

    if (header.manufacturer != 10 && !settings.force) {
        // Refused before anything is written.
        FUZZ_CHECK(status == kStatusNotPcx);
        FUZZ_CHECK(access(names.output, F_OK) != 0);
        return 0;
    }
    FUZZ_CHECK(status == kStatusOk);

    RasterFile raster = ReadRaster(ReadWholeFile(output));
    FUZZ_CHECK(raster.wellFormed);
    FUZZ_CHECK(raster.resolution == 300 / settings.scale);
    FUZZ_CHECK(raster.headerCommands == ExpectedHeader(settings));

    // No row is longer than a scanline's first plane; data rows are trimmed;
    // blank rows take the chosen form and never come last.
    const long limit = header.BytesPerLine > 0 ? header.BytesPerLine : 0;
    long widest = 0;
    for (const std::string &row : raster.rows) {
        FUZZ_CHECK(static_cast<long>(row.size()) <= limit);
        if (row.empty()) {
            FUZZ_CHECK(settings.blankRowForm != kBlankOneByte);
        } else if (row == std::string(1, '\0')) {
            FUZZ_CHECK(settings.blankRowForm == kBlankOneByte);
        } else {
            FUZZ_CHECK(row.back() != '\0');
            if (static_cast<long>(row.size()) > widest) widest = static_cast<long>(row.size());
        }
    }
    if (!raster.rows.empty()) {
        const std::string &last = raster.rows.back();
        FUZZ_CHECK(!last.empty() && last.back() != '\0');
    }
    // No dot lies beyond the picture's width: a negative width clears
    // every row, and so does 0 while the row's bits fit the 16-bit
    // reckoning of the padding (beyond it the padding wraps, as it always has).
    const long rowBits = header.BytesPerLine * 8L;
    for (const std::string &row : raster.rows) {
        if (row.empty() || row == std::string(1, '\0')) continue;
        FUZZ_CHECK(header.XSize >= 0);
        if (rowBits > INT16_MAX || header.XSize >= rowBits) continue;
        for (long bit = header.XSize; bit < static_cast<long>(row.size()) * 8; ++bit) {
            FUZZ_CHECK((static_cast<unsigned char>(row[static_cast<size_t>(bit / 8)]) & (0x80 >> (bit % 8))) == 0);
        }
    }
    FUZZ_CHECK(stats.rows == Wrap16(static_cast<long>(raster.rows.size())));
    FUZZ_CHECK(stats.widest == widest);

    const std::string reference = ScratchDir() + "/SLOW.PCL";
    ConverterNames slowNames = names;
    snprintf(slowNames.output, sizeof slowNames.output, "%s", reference.c_str());
    unlink(slowNames.output);
    RasterStats slowStats;
    FUZZ_CHECK(SlowConvert(bytes, settings, slowNames, &slowStats) == kStatusOk);
    FUZZ_CHECK(ReadWholeFile(reference) == ReadWholeFile(output));
    FUZZ_CHECK(slowStats.rows == stats.rows && slowStats.widest == stats.widest);
    return 0;
}
