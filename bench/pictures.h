#ifndef BENCH_PICTURES_H
#define BENCH_PICTURES_H

#include <string>
#include <vector>

#include "tests/support/bit_matrix.h"

// The pictures the kernels are timed on, made in memory so the benchmarks
// need no files: a page of text-like lines (glyphs of strokes, words,
// paragraphs, margins), and its rows as the converter writes them.

// A page of width x height dots; the same seed gives the same page.
BitMatrix TextPage(int width, int height, unsigned seed);

// The picture's rows as printer bytes (1 = black), ceil(width / 8) each.
std::vector<std::string> PrinterRows(const BitMatrix &picture);

// The raster file the converter writes for these rows (300 dpi, zero-count
// blank rows), made by the converter's own writer; empty when it failed.
std::string RasterFileOf(const std::vector<std::string> &rows);

#endif
