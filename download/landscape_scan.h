#ifndef DOWNLOAD_LANDSCAPE_SCAN_H
#define DOWNLOAD_LANDSCAPE_SCAN_H

#include "download/download_settings.h"

// Measures the first raster block of a macro file: its resolution and rows
// give the picture's height in 300-dpi dots, (300 / resolution) x rows, which
// becomes settings->landscapeAdjustment (0 when the file holds no raster
// block to measure). Sets settings->leftMargin when the raster starts at the
// left graphics margin. With settings->details, prints each resolution and
// the row count. 0, or -1 when the file cannot be opened or read.
int LandscapeScan(const char *file, DownloadSettings *settings);

#endif
