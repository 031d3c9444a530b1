#!/usr/bin/python3
"""pcltopbm against netpbm's PCL writer pbmtolj.

Usage: /usr/bin/python3 pbmtolj_round_trip.py PCLTOPBM

Pictures drawn here go through `pbmtolj -resolution R [-packbits | -delta |
-compress]` and back through `pcltopbm -resolution R`, which must give the
picture again dot for dot, for R = 75, 100, 150, 300 and 600.

What pbmtolj changes, and how the comparison allows for it:
  - It trims every row after its last dot and writes no bytes for the white
    padding of the last byte; pcltopbm's picture is the bounding box of the
    dots. So the original is compared by its own bounding box, computed
    here: white margins on any side (the pictures below have some) are not
    part of either picture.
  - It writes a white row as ESC*b0W whatever the compression mode. In
    delta row mode (3), which -delta and -compress choose for some rows, a
    row of no bytes repeats the row before on a printer, and pcltopbm
    repeats it too. The pictures given to those options therefore have a
    dot in every row from their first dot to their last row; white rows
    inside or below a picture go only through the plain and -packbits runs.
  - It starts with ESC E and ESC&l0E and places the raster at the cursor:
    that moves nothing in a bounding-box picture. Pictures stay within the
    logical page at each resolution, where a printer would clip them.
"""

import random
import shutil
import subprocess
import sys
import tempfile

RESOLUTIONS = [75, 100, 150, 300, 600]
OPTIONS = [[], ["-packbits"], ["-delta"], ["-compress"]]


def pbm(width, rows):
    """A raw PBM of rows of 0/1 lists."""
    row_bytes = (width + 7) // 8
    body = bytearray()
    for row in rows:
        packed = bytearray(row_bytes)
        for x, bit in enumerate(row):
            if bit:
                packed[x // 8] |= 0x80 >> (x % 8)
        body += packed
    return f"P4\n{width} {len(rows)}\n".encode() + bytes(body)


def read_pbms(data):
    """The images of a raw PBM stream, each as (width, rows of 0/1 lists)."""
    images = []
    at = 0
    while at < len(data):
        assert data[at:at + 2] == b"P4", f"not a raw PBM at byte {at}"
        at += 2
        fields = []
        while len(fields) < 2:
            while data[at:at + 1].isspace():
                at += 1
            start = at
            while data[at:at + 1].isdigit():
                at += 1
            fields.append(int(data[start:at]))
        at += 1
        width, height = fields
        row_bytes = (width + 7) // 8
        rows = []
        for y in range(height):
            line = data[at + y * row_bytes:at + (y + 1) * row_bytes]
            rows.append([(line[x // 8] >> (7 - x % 8)) & 1 for x in range(width)])
        at += row_bytes * height
        images.append((width, rows))
    return images


def bounding_box(rows):
    ys = [y for y, row in enumerate(rows) if any(row)]
    xs = [x for row in rows for x, bit in enumerate(row) if bit]
    top, bottom, left, right = min(ys), max(ys), min(xs), max(xs)
    return right - left + 1, [row[left:right + 1] for row in rows[top:bottom + 1]]


def noise(width, height, density, seed, margin=0):
    """Random dots with at least one in every row below the top margin."""
    rnd = random.Random(seed)
    rows = [[0] * width for _ in range(margin)]
    for _ in range(height - margin):
        row = [1 if rnd.random() < density else 0 for _ in range(width)]
        for x in range(margin):
            row[x] = 0
        if not any(row):
            row[rnd.randrange(margin, width)] = 1
        rows.append(row)
    return width, rows


def with_white_rows(width, rows):
    """White rows inside and below the picture."""
    white = [0] * width
    return width, rows[:3] + [white, white] + rows[3:] + [white] * 4


def runs(width, height):
    """Long runs and repeated rows, which the compressing modes shorten."""
    rows = []
    for y in range(height):
        row = [1 if (x // (7 + y % 5)) % 2 == 0 else 0 for x in range(width)]
        rows += [row, list(row)]
    return width, rows


def pictures(resolution):
    """(name, width, rows, every row below the first dot holds one)."""
    widest = 8 * resolution  # the logical page of a letter page
    found = [
        ("1x1", 1, [[1]], True),
        ("noise 37x23", *noise(37, 23, 0.3, 1), True),
        ("sparse 203x41 with margins", *noise(203, 41, 0.02, 2, margin=9), True),
        ("dense 64x16", *noise(64, 16, 0.9, 3), True),
        ("runs 301x20", *runs(301, 20), True),
        ("wide %dx12" % widest, *noise(widest, 12, 0.1, 4), True),
    ]
    width, rows = noise(45, 17, 0.25, 5, margin=3)
    found.append(("white rows 45x23", *with_white_rows(width, rows), False))
    return found


def run(args, data):
    r = subprocess.run(args, input=data, capture_output=True)
    return r.returncode, r.stdout, r.stderr.decode(errors="replace")


def main():
    if len(sys.argv) != 2:
        print("usage: pbmtolj_round_trip.py PCLTOPBM")
        return 2
    pcltopbm = sys.argv[1]
    if shutil.which("pbmtolj") is None:
        print("FAIL: pbmtolj is missing: install the Debian package netpbm")
        return 1
    failures = []
    checked = 0
    work = tempfile.mkdtemp(prefix="pcltopbm-pbmtolj-")
    for resolution in RESOLUTIONS:
        for name, width, rows, dense in pictures(resolution):
            expected = bounding_box(rows)
            for options in OPTIONS:
                if not dense and options in (["-delta"], ["-compress"]):
                    continue
                case = f"{name} at {resolution} dpi {' '.join(options) or '(no option)'}"
                status, pcl, err = run(["pbmtolj", "-resolution", str(resolution), *options], pbm(width, rows))
                if status != 0:
                    failures.append(f"{case}: pbmtolj failed: {err}")
                    continue
                status, out, err = run([pcltopbm, "-resolution", str(resolution)], pcl)
                checked += 1
                if status != 0 or err:
                    failures.append(f"{case}: pcltopbm exit {status}: {err}")
                    continue
                images = read_pbms(out)
                if images != [expected]:
                    got = [(w, len(r)) for w, r in images]
                    path = f"{work}/{len(failures)}.pcl"
                    open(path, "wb").write(pcl)
                    failures.append(f"{case}: got images {got}, expected {expected[0]} x {len(expected[1])}; "
                                    f"stream kept in {path}")
    if failures:
        print(f"{len(failures)} failure(s) of {checked}:")
        for f in failures:
            print("  " + f)
        return 1
    shutil.rmtree(work)
    print(f"all {checked} round trips through pbmtolj give the picture back")
    return 0


if __name__ == "__main__":
    sys.exit(main())
