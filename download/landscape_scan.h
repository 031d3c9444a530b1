#ifndef DOWNLOAD_LANDSCAPE_SCAN_H
#define DOWNLOAD_LANDSCAPE_SCAN_H

#include <cstdint>

#include "common/byte_span.h"
#include "download/download_settings.h"

// What the scan found in a macro's bytes.
struct LandscapeFigures {
    int16_t resolution;  // the last resolution read; 0 when none, 1 when the block is not measured
    int16_t rows;        // rows of the first raster block
    bool leftMargin;     // the raster starts at the left graphics margin
    int16_t adjustment;  // (300 / resolution) x rows, or 0 without a resolution
    bool blocks;         // some rows were counted in method-5 blocks, many to a row command
};

// The scan itself, on a macro held in memory; with details, prints each
// resolution and the row count.
LandscapeFigures MeasureLandscape(const ByteSpan &in, bool details);

// Measures the first raster block of a macro file: its resolution and rows
// give the picture's height in 300-dpi dots, (300 / resolution) x rows, which
// becomes settings->landscapeAdjustment (0 when the file holds no raster
// block to measure). Sets settings->leftMargin when the raster starts at the
// left graphics margin. With settings->details, prints each resolution and
// the row count. 0, or -1 when the file cannot be opened or read.
int LandscapeScan(const char *file, DownloadSettings *settings);

#endif
