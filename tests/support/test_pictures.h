#ifndef TESTS_SUPPORT_TEST_PICTURES_H
#define TESTS_SUPPORT_TEST_PICTURES_H

#include "tests/support/bit_matrix.h"

// Pictures of the kinds users convert, drawn from a seed, for tests that
// need realistic rows: long runs, short runs, rows like the one above.

// A letter page at 300 dpi (2550 x 3300) of a form: a frame, boxes, ruled
// lines and a few lines of text-like marks.
BitMatrix FormPage();

// A letter page of text-like marks: lines of glyphs of a small random font.
BitMatrix TextPage(unsigned seed);

// An ordered dither (8 x 8 Bayer) of a picture of soft circles.
BitMatrix DitheredPicture(int width, int height);

#endif
