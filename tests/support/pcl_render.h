#ifndef TESTS_SUPPORT_PCL_RENDER_H
#define TESTS_SUPPORT_PCL_RENDER_H

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "preview/pcl_interpreter.h"

// pcltopbm's interpreter run on a stream in memory, each page taken as the
// set of its dots.

using Dot = std::pair<long, long>;  // x, y on the page
using Dots = std::set<Dot>;

struct Rendered {
    RenderStatus status;
    std::vector<Dots> pages;
    std::string messages;
};

// The stream read as a pipe is: through a buffer of capacity bytes, piece
// bytes a read, failing once failAfter bytes are read (-1: never).
struct Reading {
    long capacity = kInputBufferSize;
    long piece = kInputBufferSize;
    long failAfter = -1;
};

Rendered RenderWith(const std::string &stream, const PreviewSettings &settings, Reading reading = {});

// On whole letter pages unless the stream picks another.
Rendered Render(const std::string &stream, int resolution = 300, Reading reading = {});

// A row of raster data in the current compression mode.
std::string Row(const std::string &bytes);

// A 300 dpi raster at the cursor holding one row.
std::string DotRaster(const std::string &bytes = "\x80");

// The dots of a small picture whose top left corner is at (left, top).
Dots Picture(long left, long top, const std::vector<std::string> &rows);

#endif
