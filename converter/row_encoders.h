#ifndef CONVERTER_ROW_ENCODERS_H
#define CONVERTER_ROW_ENCODERS_H

// The two compression methods every PCL 5 printer reads, one raster row at a
// time. A printer keeps a seed row: the last row it decoded, whatever its
// method, zero beyond that row's bytes, and all zero at the start of raster
// graphics.
//
// Method 2, TIFF PackBits: a control byte c, then
//   c = 0..127     c + 1 literal bytes follow;
//   c = -1..-127   one byte follows, repeated 1 - c times;
//   c = -128       nothing (never written here).
// The row decoded is zero beyond the bytes given, so an empty row is blank.
//
// Method 3, delta row: the row is the seed with some bytes replaced. Each
// replacement is a command byte, then 1 to 8 bytes:
//   bits 7-5   the number of bytes replaced, less one;
//   bits 4-0   how many bytes after the previous replacement (the row's
//              start at first) the first replaced byte lies; 31 means that
//              offset bytes follow and add to it, each 255 but the last.
// An empty row repeats the seed.

// Bytes of PackBits a row of n bytes can take at most: a control byte for
// every 128 literal bytes, and repeats never longer than what they stand for.
constexpr long PackBitsBound(long n) {
    return n + n / 128 + 2;
}

// Bytes of delta row a row of n bytes can take at most: a command byte per
// replaced byte, offset bytes fewer than the bytes they pass over, and 8
// bytes of slack for the last command's copy.
constexpr long DeltaRowBound(long n) {
    return 2 * n + 10;
}

// Encodes row[0, n) as PackBits into out (at least PackBitsBound(n) bytes);
// returns the bytes written. Runs of three or more equal bytes repeat; two
// equal bytes repeat unless a literal is under way, where they cost the same
// as literals and spare a control byte after them.
long EncodePackBits(const unsigned char *row, long n, unsigned char *out);

// Encodes row[0, n) against seed[0, n) as delta row commands into out (at
// least DeltaRowBound(n) bytes); returns the bytes written, 0 when the rows
// are equal. Both are n bytes: the shorter one padded with zero bytes.
long EncodeDeltaRow(const unsigned char *seed, const unsigned char *row, long n, unsigned char *out);

#endif
