#!/usr/bin/python3
"""bitloom against PCX files that other programs write and read.

Usage: /usr/bin/python3 pcx_interop.py BITLOOM [PCLTOPBM]

Our own fixtures come from our own PCX builder, so a misreading of the format
shared by builder and converter would pass unnoticed. Here the pictures are
drawn once, written as PCX by netpbm's ppmtopcx, by Pillow and by ImageMagick,
decoded again by netpbm's pcxtoppm and by Pillow, and every dot of bitloom's
raster output is compared with those decodings.

bitloom prints a dot for every PCX bit that is 0, whatever the palette says.
The readers disagree about 1-bit palettes, so the references are compared as
bit values, each reader's colours mapped back to bits by its own rule:
  - pcxtoppm applies the header palette (entries 0 and 1); when the two
    entries are the same colour (Pillow writes zeros, ppmtopcx and ImageMagick
    give a one-colour picture a one-colour palette) it uses its built-in
    black = 0, white = 1.
  - Pillow ignores the palette: bit 0 is black.
What each producer writes (checked below, per producer, on the header and on
the decoded dots against the picture that was drawn):
  - ppmtopcx: its palette lists the colours found, black first, so bit 0 is
    black; a picture of white only gets palette entry 0 = white and bit 0
    everywhere, so bitloom prints an all-white picture solid black.
    BytesPerLine is exact (101 for 801 dots, odd).
  - Pillow, mode "1": palette all zero, bit 0 is black; BytesPerLine is
    rounded up to even (102 for 801 dots), larger than the width needs.
  - ImageMagick, 1 bit (it writes one only from a colour-mapped picture, so it
    is handed a GIF): it writes black as bit 1 whatever its header palette (the
    GIF's colour map) says, so bitloom prints the picture as its negative, and
    pcxtoppm and Pillow read it as a negative too. It also appends its
    256-colour palette (byte 12 and 768 bytes) to 1-bit pictures. bitloom
    knows no picture height (it decodes to the end of the file), so those
    bytes become more rows below the picture.
Multi-plane and multi-bit files (ppmtopcx -planes 4, 2 planes, -packed,
-8bit; Pillow modes "L" and "P"; ImageMagick's 8-bit PCX of a colour-mapped
picture and its 24-bit PCX of a PBM) print the warning line; of several
planes only plane 0 is converted; 2 or more bits per pixel go through the
packing path (only pixel value 3 is white, two decoded bytes make one row
byte). Plane 0 and the packing of 2-bit pixels are predicted from pcxtoppm's
pixels; rows that come from odd places of the stream (runs that overrun a
row, the palette at the end) from a small model of the decoder written here,
itself checked against pcxtoppm and Pillow.

Each 1-bit picture is also turned (/L1 to /L3, checked against netpbm's
pamflip -ccw of the expected picture padded to its widest row), inverted (/N,
against pnminvert) and enlarged (/X2 to /X4: only the resolution changes).

Given PCLTOPBM, some of the pictures written by ppmtopcx (one of each shape,
a blank one) and the bundled logo are also converted with each option set (/X1 to /X4, /L1 to /L3, /N, /Z, /Z1,
/M) and rendered by pcltopbm, at the raster's own resolution and at 300 dpi;
each rendering must be the expected picture above (pcxtoppm's, turned by
pamflip and inverted by pnminvert where asked) cut to its bounding box, and
when enlarged also at 300 dpi, by the scale, all as far as a letter page
shows it (a printer clips raster graphics at the logical page, 8 inches
wide, and at the bottom edge).
"""

import io
import os
import random
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

# Tools and the Debian packages that provide them.
TOOLS = [
    ("ppmtopcx", "netpbm"),
    ("pcxtoppm", "netpbm"),
    ("pamflip", "netpbm"),
    ("pnminvert", "netpbm"),
    ("/usr/bin/convert", "imagemagick"),
]

WARNING = "(Converting color or grayscale images can have unpredictable results)\n"
ESC = b"\x1b"

Image = ImageChops = ImageDraw = None


def check_tools():
    """A missing tool fails the test with the package to install; never a skip."""
    missing = []
    for tool, package in TOOLS:
        if shutil.which(tool) is None:
            missing.append((tool, package))
    if shutil.which("/usr/bin/convert"):
        version = subprocess.run(["/usr/bin/convert", "-version"], capture_output=True, text=True)
        if "ImageMagick" not in version.stdout:
            missing.append(("/usr/bin/convert (is not ImageMagick)", "imagemagick"))
    global Image, ImageChops, ImageDraw
    try:
        from PIL import Image, ImageChops, ImageDraw  # noqa: F811
    except ImportError:
        missing.append(("Pillow for /usr/bin/python3", "python3-pil"))
    if missing:
        for tool, package in missing:
            print(f"FAIL: {tool} is missing: install the Debian package {package}")
        packages = sorted({p for _, p in missing})
        print("interop: cannot run; apt-get install " + " ".join(packages))
        sys.exit(1)


def run(args, data=None, cwd=None):
    r = subprocess.run(args, input=data, capture_output=True, cwd=cwd)
    if r.returncode != 0:
        raise RuntimeError(f"{' '.join(args)} failed: {r.stderr.decode(errors='replace')}")
    return r.stdout


# ---------------------------------------------------------------- bit rows
# A picture is a list of rows of packed bytes, most significant bit leftmost,
# 1 = a dot (black). That is the row layout of raw PBM and of the raster data.

def read_pbm(data):
    """Width, height and rows of a raw (P4) PBM."""
    fields = []
    at = 2
    assert data[:2] == b"P4", data[:2]
    while len(fields) < 2:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        start = at
        while data[at:at + 1].isdigit():
            at += 1
        fields.append(int(data[start:at]))
    at += 1  # the one whitespace byte before the bits
    width, height = fields
    row_bytes = (width + 7) // 8
    rows = [data[at + y * row_bytes:at + (y + 1) * row_bytes] for y in range(height)]
    return width, height, rows


def pbm_bytes(width, rows):
    row_bytes = (width + 7) // 8
    body = b"".join(r.ljust(row_bytes, b"\0") for r in rows)
    return f"P4\n{width} {len(rows)}\n".encode() + body


def layout(rows):
    """Rows as a raster file holds them: trailing zero bytes trimmed, blank rows
    after the last data row dropped."""
    trimmed = [r.rstrip(b"\0") for r in rows]
    while trimmed and not trimmed[-1]:
        trimmed.pop()
    return trimmed


def widest(rows):
    return max((len(r) for r in rows), default=0)


def turn_ccw(rows):
    """One counter-clockwise turn by pamflip of the rows padded to the widest
    row, laid out again (the next turn pads to the new widest row)."""
    w = widest(rows)
    _, _, turned = read_pbm(run(["pamflip", "-ccw"], pbm_bytes(w * 8, rows)))
    return layout(turned)


def negative(rows):
    """pnminvert within the widest row x row count rectangle."""
    w = widest(rows)
    _, _, inverted = read_pbm(run(["pnminvert"], pbm_bytes(w * 8, rows)))
    return layout(inverted)


def first_difference(actual, expected):
    for y in range(max(len(actual), len(expected))):
        a = actual[y] if y < len(actual) else None
        e = expected[y] if y < len(expected) else None
        if a != e:
            show = lambda r: "absent" if r is None else f"{r[:16].hex()}{'...' if len(r) > 16 else ''} ({len(r)} bytes)"
            return f"row {y}: got {show(a)}, expected {show(e)}; {len(actual)} rows, expected {len(expected)}"
    return "equal"


# ---------------------------------------------------------------- raster reader
def read_raster(data):
    """Our own reader of a raster file: resolution, header commands, rows.
    Anything out of place raises ValueError."""
    at = 0

    def expect(text):
        nonlocal at
        if data[at:at + len(text)] != text:
            raise ValueError(f"expected {text!r} at byte {at}, found {data[at:at + 8]!r}")
        at += len(text)

    def number():
        nonlocal at
        start = at
        while data[at:at + 1].isdigit():
            at += 1
        return int(data[start:at]) if at > start else None

    expect(ESC + b"*t")
    resolution = number()
    expect(b"R")
    header = []
    while True:
        expect(ESC + b"*r")
        command = data[at:at + 2]
        if len(command) != 2 or not command[:1].isdigit() or command[1:] not in (b"F", b"A"):
            raise ValueError(f"bad header command {command!r} at byte {at}")
        at += 2
        header.append(command.decode())
        if command.endswith(b"A"):
            break
    rows = []
    while data[at:at + 3] == ESC + b"*b":
        at += 3
        n = number()
        expect(b"W")
        n = n or 0
        if at + n > len(data):
            raise ValueError("row runs past the end of the file")
        rows.append(data[at:at + n])
        at += n
    expect(ESC + b"*rB")
    if at != len(data):
        raise ValueError(f"{len(data) - at} bytes after the end command")
    return resolution, header, rows


# ---------------------------------------------------------------- PCX headers
class Header:
    def __init__(self, data):
        h = data[:128]
        word = lambda o: int.from_bytes(h[o:o + 2], "little", signed=True)
        self.version = h[1]
        self.bits = h[3]
        self.xsize = word(8) - word(4) + 1
        self.ysize = word(10) - word(6) + 1
        self.palette = [tuple(h[16 + 3 * i:19 + 3 * i]) for i in range(16)]
        self.planes = h[65]
        self.bytes_per_line = word(66)
        self.total = self.planes * self.bytes_per_line
        self.warns = self.planes * self.bits > 1
        self.palette_tail = len(data) > 128 + 769 and data[-769] == 12


def model_rows(data):
    """The rows bitloom completes from a PCX stream, as its decoder works: runs
    are placed into one row of BytesPerLine bytes, later planes and runs that
    reach past the row are not placed, the file is read to its end. 1-bit data
    is complemented; 2 or more bits per pixel are packed (a nibble per decoded
    byte, bit i set when the pixel in bits 2i and 2i+1 is 3; two nibbles make
    one row byte, complemented). The bits past the picture's width are cleared."""
    h = Header(data)
    bpl = h.bytes_per_line
    multi_bit = 2 <= h.bits <= 127
    line = bytearray(bpl)
    rows = []
    placed = consumed = 0
    held, pending = 0, False
    at = 128
    while at < len(data):
        b = data[at]
        at += 1
        count, value = 1, b
        if b >= 192:
            if at >= len(data):
                break
            count, value = b & 63, data[at]
            at += 1
        if placed < bpl:
            if multi_bit:
                nibble = sum(1 << i for i in range(4) if (value >> (2 * i)) & 3 == 3)
                for _ in range(count):
                    if pending:
                        if placed < bpl:
                            line[placed] = ~(held + nibble) & 255
                        placed += 1
                        held, pending = 0, False
                    else:
                        held, pending = nibble << 4, True
            else:
                n = min(count, bpl - placed)
                line[placed:placed + n] = bytes([~value & 255]) * n
                placed += count
            if placed == bpl:
                row = bytearray(line)
                pad = bpl * 8 - h.xsize
                for bit in range(max(0, min(pad, bpl * 8))):
                    row[bpl - 1 - bit // 8] &= ~(1 << (bit % 8)) & 255
                rows.append(bytes(row))
        consumed += count
        if consumed >= h.total:
            placed = consumed = 0
    return rows


def decode_scanlines(data):
    """Plain decoding of the picture's scanlines (all planes), as any reader
    does; used to check that the model reads the same stream as pcxtoppm."""
    h = Header(data)
    out = bytearray()
    at = 128
    need = h.total * h.ysize
    while len(out) < need and at < len(data):
        b = data[at]
        at += 1
        if b >= 192:
            out += bytes([data[at]]) * (b & 63)
            at += 1
        else:
            out.append(b)
    return [bytes(out[y * h.total:(y + 1) * h.total]) for y in range(h.ysize)]


# ---------------------------------------------------------------- references
def dots_where(rgb, colours):
    """Rows with a dot where the picture has one of the colours."""
    bands = rgb.split()
    mask = None
    for colour in colours:
        m = bands[0].point(lambda v, c=colour[0]: 255 if v == c else 0, "1")
        for band, c in zip(bands[1:], colour[1:]):
            m = ImageChops.logical_and(m, band.point(lambda v, c=c: 255 if v == c else 0, "1"))
        mask = m if mask is None else ImageChops.logical_or(mask, m)
    return rows_of(mask)


def rows_of(image1):
    data = image1.tobytes()
    rb = (image1.width + 7) // 8
    return [data[y * rb:(y + 1) * rb] for y in range(image1.height)]


def pcxtoppm_image(path):
    return Image.open(io.BytesIO(run(["pcxtoppm", path]))).convert("RGB")


def pcxtoppm_bit0_rows(path, h):
    """Dots where pcxtoppm's colour maps back to bit 0 of a 1-bit picture."""
    zero = h.palette[0]
    if zero == h.palette[1]:  # pcxtoppm's built-in black and white
        zero = (0, 0, 0)
    return dots_where(pcxtoppm_image(path), [zero])


def pillow_bit0_rows(path):
    im = Image.open(path)
    assert im.mode == "1", f"Pillow reads {path} as mode {im.mode}"
    return rows_of(ImageChops.invert(im))


def pack(bits):
    out = bytearray((len(bits) + 7) // 8)
    for x, b in enumerate(bits):
        if b:
            out[x // 8] |= 0x80 >> (x % 8)
    return bytes(out)


# ---------------------------------------------------------------- pictures
def draw_letter(d, w, h):
    """A letter page: letterhead rule and filled circle, paragraphs of
    word-like blocks, some real text, a framed box, lines to the page edges
    and a blank bottom margin."""
    rng = random.Random(1991)
    d.rectangle([150, 150, 2399, 171], fill=0)
    d.ellipse([170, 210, 470, 510], fill=0)
    d.ellipse([230, 270, 410, 450], fill=1)
    d.ellipse([280, 320, 360, 400], fill=0)
    d.text((560, 300), "Acme Printing Works  -  2550 x 3300 dots at 300 dpi", fill=0)
    y = 620
    for _ in range(14):
        for line in range(rng.randint(3, 8)):
            x = 300 if line == 0 else 225
            while True:
                word = rng.randint(18, 150)
                if x + word > 2325:
                    break
                d.rectangle([x, y, x + word - 1, y + 23], fill=0)
                x += word + rng.randint(13, 21)
            y += 38
        y += 34
    d.text((225, y + 10), "The quick brown fox jumps over the lazy dog. 0123456789", fill=0)
    d.rectangle([1450, 2750, 2330, 3010], outline=0, width=5)
    d.line([0, 2950, 2549, 3120], fill=0, width=3)
    d.line([2549, 100, 2549, 500], fill=0)
    d.line([2542, 560, 2549, 560], fill=0)


def make_picture(size, draw):
    im = Image.new("1", size, 1)
    draw(ImageDraw.Draw(im), *size)
    return im


def pattern(rows):
    def draw(d, w, h):
        for y, text in enumerate(rows):
            for x, c in enumerate(text):
                if c == "#":
                    d.point((x, y), fill=0)
    return draw


def draw_801(d, w, h):
    d.point((800, 2), fill=0)
    d.line([0, 3, 800, 3], fill=0)
    d.line([793, 4, 800, 4], fill=0)
    d.point((0, 5), fill=0)
    for x in range(0, 801, 3):
        d.point((x, 7), fill=0)
    d.line([0, 8, 800, 16], fill=0, width=2)
    d.rectangle([400, 10, 407, 12], fill=0)


PICTURES = [
    ("1x1", (1, 1), pattern(["#"])),
    ("7x3", (7, 3), pattern(["", "#.##..#", ".#..###"])),
    ("13x9", (13, 9), pattern([
        "", "#............", ".#..........#", "..#.......###", "#############",
        "", "...#####.....", "", ""])),
    ("801x19", (801, 19), draw_801),
    ("letter", (2550, 3300), draw_letter),
    ("white", (37, 11), lambda d, w, h: None),
    ("black", (37, 11), lambda d, w, h: d.rectangle([0, 0, w - 1, h - 1], fill=0)),
]

FOUR_COLOURS = [(0, 0, 0), (255, 255, 255), (255, 0, 0), (0, 255, 0)]


def four_colour_ppm(width, height):
    px = bytearray()
    for y in range(height):
        for x in range(width):
            px += bytes(FOUR_COLOURS[(x + 2 * y + x * y) % 4])
    return f"P6\n{width} {height}\n255\n".encode() + bytes(px)


# ---------------------------------------------------------------- producers
def netpbm(args):
    return lambda src, pcx: open(pcx, "wb").write(run(["ppmtopcx", *args], open(src, "rb").read()))


def pillow(mode):
    def produce(src, pcx):
        im = Image.open(src)
        if mode == "P":
            im = im.convert("P", palette=Image.ADAPTIVE, colors=4)
        elif mode != "1":
            im = im.convert(mode)
        im.save(pcx)
    return produce


def imagemagick_from_gif(src, pcx):
    gif = pcx + ".gif"
    run(["/usr/bin/convert", src, gif])
    run(["/usr/bin/convert", gif, pcx])
    os.remove(gif)


def imagemagick_default(src, pcx):
    run(["/usr/bin/convert", src, pcx])


# ---------------------------------------------------------------- cases
SINGLE_OPTIONS = [[], ["/L1"], ["/L2"], ["/L3"], ["/N"], ["/X2"], ["/X3"], ["/X4"]]
OPTION_SETS = SINGLE_OPTIONS + [["/L1", "/N"], ["/L3", "/N", "/X2"]]


class Failures:
    def __init__(self):
        self.items = []

    def check(self, ok, case, what):
        if not ok:
            self.items.append(f"{case}: {what}")
        return ok


def expected_stdout(pcx, out, h, status, rows, width_bytes, scale):
    text = f"BITLOOM Version 1.62a\n*** Converting {pcx} (PCX Version {h.version})\n"
    if h.warns:
        text += WARNING
    text += f"*** Writing output to {out}..."
    if status != 0:
        return text + "Not Completed.\n" + (f"Error {status}\n" if status > 1 else "")
    height = rows * scale
    width = width_bytes * scale * 8
    return (text + "Completed.\n"
            f"Portrait image height = {height} dots ({height // 300}.{(height % 300) // 3:02d} inches)\n"
            f"Portrait image width  = {width} dots ({width // 300}.{(width % 300) // 3:02d} inches)\n"
            "\nTo test the macro, enter the following command at the DOS prompt:\n"
            f"  PAGERUN {out}\n")


def run_bitloom(bitloom, folder, options, out):
    r = subprocess.run([bitloom, *options, "IN.PCX", out], cwd=folder, capture_output=True)
    return r.returncode, r.stdout.decode("latin-1")


def check_conversions(bitloom, folder, case, h, plain, option_sets, fail):
    """Converts IN.PCX in folder with each option set and checks the output
    against the plain rows the conversion must give."""
    plain_file = None
    for options in option_sets:
        name = "".join(o.strip("/") for o in options) or "PLAIN"
        out = name + ".PCL"
        label = f"{case} {' '.join(options) or '(no options)'}"
        rotations = sum(int(o[2:] or 1) for o in options if o.startswith("/L"))
        scale = next((int(o[2:]) for o in options if o.startswith("/X")), 1)
        invert = "/N" in options
        status_code, stdout = run_bitloom(bitloom, folder, options, out)
        header = (["3F"] if rotations else []) + ["1A"]
        if not plain and (rotations or invert):
            # An all-white result cannot be turned or inverted: the first pass
            # finds no data row (status 14) and leaves the prologue behind.
            fail.check(status_code == 14, label, f"exit status {status_code}, expected 14")
            want = expected_stdout("IN.PCX", out, h, 14, 0, 0, scale)
            fail.check(stdout == want, label, f"stdout {stdout!r}, expected {want!r}")
            prologue = ESC + f"*t{300 // scale}R".encode() + b"".join(ESC + b"*r" + c.encode() for c in header)
            fail.check(open(os.path.join(folder, out), "rb").read() == prologue, label,
                       "output is not the prologue alone")
            continue
        expected = plain
        for _ in range(rotations):
            expected = turn_ccw(expected)
        if invert:
            expected = negative(expected)
        if rotations == 2 and plain:
            # A second turn starts with the 8 * ceil(k / 8) - k blank rows
            # that padded the first turn's rows (k: rows of the conversion).
            k = len(plain)
            lead = next(i for i, r in enumerate(expected) if r)
            fail.check(lead == 8 * ((k + 7) // 8) - k, label, f"/L2 output starts with {lead} blank rows")
        fail.check(status_code == 0, label, f"exit status {status_code}")
        want = expected_stdout("IN.PCX", out, h, 0, len(plain), widest(plain), scale)
        fail.check(stdout == want, label, f"stdout {stdout!r}, expected {want!r}")
        fail.check(not os.path.exists(os.path.join(folder, name + ".TMP")), label, "temporary file left")
        data = open(os.path.join(folder, out), "rb").read()
        try:
            resolution, got_header, rows = read_raster(data)
        except ValueError as e:
            fail.check(False, label, f"malformed raster file: {e}")
            continue
        fail.check(resolution == 300 // scale, label, f"resolution {resolution}")
        fail.check(got_header == header, label, f"header commands {got_header}")
        fail.check(all(r == b"" or r[-1] != 0 for r in rows), label, "a row ends in a zero byte")
        fail.check(rows == expected, label, "rows differ: " + first_difference(rows, expected))
        if options == []:
            plain_file = data
        elif options[0].startswith("/X") and plain_file is not None:
            # Enlarging changes the resolution command and nothing else.
            fail.check(data == plain_file.replace(b"*t300R", f"*t{300 // scale}R".encode(), 1), label,
                       "differs from the plain output beyond the resolution")


# The pictures whose conversions pcltopbm renders: one of every shape, a
# blank one, and the bundled logo.
PREVIEW_PICTURES = ("13x9", "801x19", "white", "black", "logo")
PREVIEW_SETS = [[], ["/X1"], ["/X2"], ["/X3"], ["/X4"], ["/L1"], ["/L2"], ["/L3"], ["/N"], ["/Z"], ["/Z1"],
                ["/M"], ["/L1", "/N", "/X2"]]


# A picture for pcltopbm's checks: (width, rows), each row an int whose most
# significant of width bits is the leftmost dot.

def bits_of(rows):
    """Packed rows as a picture as wide as the widest row."""
    w = widest(rows)
    return w * 8, [int.from_bytes(r.ljust(w, b"\0"), "big") for r in rows]


def bounding_box_bits(picture):
    width, rows = picture
    used = [y for y, r in enumerate(rows) if r]
    if not used:
        return None
    left = min(width - r.bit_length() for r in rows if r)
    right = max(width - 1 - ((r & -r).bit_length() - 1) for r in rows if r)
    kept = right - left + 1
    shift = width - 1 - right
    return kept, [(r >> shift) & ((1 << kept) - 1) for r in rows[used[0]:used[-1] + 1]]


def letter_page_clip(picture, resolution):
    """What a letter page shows of a raster started at the first cursor
    position: 8 inches across (the logical page), and down to the bottom
    edge from 0.625 inch (the dot row it reaches, a half rounding down)."""
    width, rows = picture
    first_row = -((-(resolution * 5 - 4)) // 8)  # ceil(0.625 r - 0.5)
    rows = rows[:11 * resolution - first_row]
    if width > 8 * resolution:
        rows = [r >> (width - 8 * resolution) for r in rows]
        width = 8 * resolution
    return width, rows


def enlarge(picture, scale):
    width, rows = picture
    out = []
    for r in rows:
        bits = format(r, f"0{width}b") if width else ""
        big = int("".join(c * scale for c in bits), 2) if bits else 0
        out += [big] * scale
    return width * scale, out


def pbm_bits(data):
    width, height, rows = read_pbm(data)
    spare = (width + 7) // 8 * 8 - width
    return width, [int.from_bytes(r, "big") >> spare for r in rows]


def check_preview(bitloom, pcltopbm, folder, case, plain, fail):
    """bitloom's output for each option set, rendered by pcltopbm."""
    for options in PREVIEW_SETS:
        label = f"{case} pcltopbm of {' '.join(options) or '(no options)'}"
        out = "V" + ("".join(o.strip("/") for o in options) or "PLAIN") + ".PCL"
        status_code, _ = run_bitloom(bitloom, folder, options, out)
        rotations = sum(int(o[2:] or 1) for o in options if o.startswith("/L"))
        scale = next((int(o[2:]) for o in options if o.startswith("/X")), 1)
        expected_rows = plain
        for _ in range(rotations):
            expected_rows = turn_ccw(expected_rows)
        if "/N" in options:
            expected_rows = negative(expected_rows)
        full = bits_of(expected_rows)
        if not expected_rows or bounding_box_bits(full) is None:
            # Nothing to print: a plain all-white conversion, or a pass that refused one.
            r = subprocess.run([pcltopbm, out], cwd=folder, capture_output=True)
            fail.check(r.returncode == 1 and r.stdout == b"" and r.stderr == b"pcltopbm: the input draws nothing\n",
                       label, f"exit {r.returncode}, stderr {r.stderr!r} for a picture with no dots")
            continue
        fail.check(status_code == 0, label, f"bitloom exit status {status_code}")
        renderings = [(300 // scale, full)]
        if scale > 1:
            renderings.append((300, enlarge(full, scale)))
        for resolution, dots in renderings:
            want = bounding_box_bits(letter_page_clip(dots, resolution))
            r = subprocess.run([pcltopbm, "-resolution", str(resolution), out], cwd=folder, capture_output=True)
            if not fail.check(r.returncode == 0 and r.stderr == b"", label,
                              f"pcltopbm -resolution {resolution}: exit {r.returncode}, {r.stderr!r}"):
                continue
            got = pbm_bits(r.stdout)
            if got != want:
                where = next((i for i in range(min(len(got[1]), len(want[1]))) if got[1][i] != want[1][i]), None)
                fail.check(False, label, f"at {resolution} dpi: {got[0]} x {len(got[1])} dots, "
                           f"expected {want[0]} x {len(want[1])}; first differing row {where}")


def folder_name(job):
    return "".join(c if c.isalnum() else "_" for c in f"{job.producer}-{job.picture}")


class Job:
    def __init__(self, producer, picture, make, options):
        self.producer, self.picture, self.make, self.options = producer, picture, make, options
        self.summary = ""


def check_header_facts(producer, h, source, case, fail):
    """What each producer writes into a 1-bit header."""
    exact = (h.xsize + 7) // 8
    if producer.startswith("ppmtopcx"):
        fail.check(h.bytes_per_line == exact, case, f"ppmtopcx BytesPerLine {h.bytes_per_line}")
        if "black" in source and any(any(r) for r in source["black"]):
            fail.check(h.palette[0] == (0, 0, 0), case, f"ppmtopcx palette entry 0 is {h.palette[0]}")
    elif producer.startswith("Pillow"):
        fail.check(h.bytes_per_line == exact + exact % 2, case, f"Pillow BytesPerLine {h.bytes_per_line}")
        fail.check(h.palette[0] == h.palette[1] == (0, 0, 0), case, f"Pillow palette {h.palette[:2]}")
    elif producer.startswith("ImageMagick"):
        fail.check(h.bytes_per_line == exact, case, f"ImageMagick BytesPerLine {h.bytes_per_line}")
        fail.check(h.palette_tail, case, "ImageMagick appended no palette")


def one_bit_job(bitloom, work, job, source, fail):
    """A 1-bit file: the converted rows equal pcxtoppm's and Pillow's bit 0,
    and the producer's convention holds against the picture drawn."""
    case = f"{job.producer} {job.picture}"
    folder = os.path.join(work, folder_name(job))
    os.makedirs(folder)
    pcx = os.path.join(folder, "IN.PCX")
    if job.make:
        job.make(source["pbm"], pcx)
    else:
        shutil.copyfile(source["pcx"], pcx)
    data = open(pcx, "rb").read()
    h = Header(data)
    if not fail.check(h.bits == 1 and h.planes == 1, case, f"not 1-bit: {h.bits} bits, {h.planes} planes"):
        return
    netpbm_rows = pcxtoppm_bit0_rows(pcx, h)
    pillow_rows = pillow_bit0_rows(pcx)
    fail.check(netpbm_rows == pillow_rows, case,
               "pcxtoppm and Pillow disagree: " + first_difference(netpbm_rows, pillow_rows))
    reference = netpbm_rows
    check_header_facts(job.producer, h, source, case, fail)

    if "black" in source:
        black, white = source["black"], source["white"]
        drawn = black
        if job.producer.startswith("ImageMagick"):
            drawn = white  # black written as bit 1: printed as a negative
        elif job.producer.startswith("ppmtopcx") and not any(any(r) for r in black):
            fail.check(h.palette[0] == (255, 255, 255), case, f"palette entry 0 is {h.palette[0]}")
            drawn = white  # one-colour palette: white is entry 0, printed solid
        fail.check(layout(reference) == layout(drawn), case,
                   "decoded dots are not the picture drawn: " + first_difference(layout(reference), layout(drawn)))

    if job.producer.startswith("ImageMagick"):
        # ImageMagick's appended palette decodes as further rows.
        modelled = model_rows(data)
        fail.check(layout(modelled[:h.ysize]) == layout(reference), case,
                   "model disagrees with pcxtoppm: " + first_difference(modelled[:h.ysize], reference))
        fail.check(len(modelled) > h.ysize, case, "the appended palette gave no rows")
        plain = layout(modelled)
        job.summary = f"{len(modelled) - h.ysize} rows from the appended palette; "
    else:
        plain = layout(reference)
        fail.check(layout(model_rows(data)) == plain, case, "model disagrees with pcxtoppm")
    job.summary += f"{len(plain)} rows of up to {widest(plain)} bytes"
    check_conversions(bitloom, folder, case, h, plain, job.options, fail)
    if PCLTOPBM and job.producer.startswith("ppmtopcx") and job.picture in PREVIEW_PICTURES:
        check_preview(bitloom, PCLTOPBM, folder, case, plain, fail)
        job.summary += ", rendered by pcltopbm"


def pixel_values(scan, h):
    """Pixel values (palette indices, or RGB for 24-bit) from the plain decoding."""
    bpl = h.bytes_per_line
    if h.bits == 1:
        return [[sum(((line[p * bpl + x // 8] >> (7 - x % 8)) & 1) << p for p in range(h.planes))
                 for x in range(h.xsize)] for line in scan]
    if h.bits == 2 and h.planes == 1:
        return [[(line[x // 4] >> (6 - 2 * (x % 4))) & 3 for x in range(h.xsize)] for line in scan]
    if h.bits == 8 and h.planes == 1:
        return [list(line[:h.xsize]) for line in scan]
    assert h.bits == 8 and h.planes == 3, f"{h.bits} bits x {h.planes} planes"
    return [[tuple(line[p * bpl + x] for p in range(3)) for x in range(h.xsize)] for line in scan]


def reference_values(pcx, data, h):
    """pcxtoppm's colours mapped back to palette indices (first entry of the
    colour): the header palette, or the 256 colours at the end for 8 bits;
    24-bit pictures keep their colours."""
    im = pcxtoppm_image(pcx)
    px = im.load()
    if h.planes == 3:
        return [[px[x, y] for x in range(im.width)] for y in range(im.height)]
    if h.bits == 8:
        assert h.palette_tail, "no 256-colour palette at the end"
        tail = data[-768:]
        palette = [tuple(tail[3 * i:3 * i + 3]) for i in range(256)]
    else:
        palette = h.palette[:1 << (h.bits * h.planes)]
    first = {}
    for i, colour in enumerate(palette):
        first.setdefault(colour, i)
    return [[first[px[x, y]] for x in range(im.width)] for y in range(im.height)]


def other_job(bitloom, work, job, source, fail):
    """Multi-plane and multi-bit files: warning line, exact stdout, rows as
    plane 0 or the packing path give them."""
    case = f"{job.producer} {job.picture}"
    folder = os.path.join(work, folder_name(job))
    os.makedirs(folder)
    pcx = os.path.join(folder, "IN.PCX")
    job.make(source["file"], pcx)
    data = open(pcx, "rb").read()
    h = Header(data)
    fail.check(h.warns, case, "no warning expected for this header")
    values = reference_values(pcx, data, h)
    try:
        im = Image.open(pcx)
        pillow_values = [list(im.getdata())[y * h.xsize:(y + 1) * h.xsize] for y in range(h.ysize)]
        fail.check(pillow_values == values, case, "pcxtoppm and Pillow disagree")
    except OSError:
        # Pillow reads no 2-bit PCX ("unknown PCX mode"): pcxtoppm alone.
        fail.check(h.bits == 2, case, "Pillow cannot read the file")
    fail.check(pixel_values(decode_scanlines(data), h) == values, case,
               "the model reads the pixels differently from pcxtoppm")
    modelled = model_rows(data)
    if h.bits == 1:
        # Plane 0 alone is converted: a dot where bit 0 of the index is 0.
        plain = layout([pack([i & 1 == 0 for i in row]) for row in values])
        if "black" in source:
            fail.check(plain == layout(source["black"]), case, "plane 0 is not the picture drawn")
    elif h.bits == 2 and h.bytes_per_line == 1:
        # One row byte per two scanlines: pixels of value 3 are white, the
        # first scanline in the high nibble, the second in the low one; the
        # bits past the picture's width (the whole low nibble for 4 dots) are
        # cleared, an unpaired last scanline is dropped.
        nibble = lambda row: sum(8 >> x for x in range(h.xsize) if row[x] == 3)
        mask = (0xFF << (8 - h.xsize)) & 0xFF
        plain = layout([bytes([~(nibble(values[y]) << 4 | nibble(values[y + 1])) & mask])
                        for y in range(0, h.ysize - 1, 2)])
    else:
        plain = layout(modelled)
    fail.check(layout(modelled) == plain, case, "model disagrees: " + first_difference(layout(modelled), plain))
    job.summary = f"{h.bits} bit(s) x {h.planes} plane(s), BytesPerLine {h.bytes_per_line}: {len(plain)} rows"
    check_conversions(bitloom, folder, case, h, plain, [[]], fail)


PCLTOPBM = None


def main():
    global PCLTOPBM
    if len(sys.argv) not in (2, 3):
        print("usage: pcx_interop.py BITLOOM [PCLTOPBM]")
        return 2
    check_tools()
    bitloom = os.path.abspath(sys.argv[1])
    if len(sys.argv) == 3:
        PCLTOPBM = os.path.abspath(sys.argv[2])
    logo = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "logo.pcx")
    work = tempfile.mkdtemp(prefix="bitloom-interop-")
    fail = Failures()

    sources = {}
    for name, size, draw in PICTURES:
        im = make_picture(size, draw)
        path = os.path.join(work, name + ".pbm")
        im.save(path)
        _, _, black = read_pbm(open(path, "rb").read())
        white = rows_of(im)
        sources[name] = {"pbm": path, "black": black, "white": white}
    for w, hgt in ((13, 6), (4, 6)):
        path = os.path.join(work, f"four{w}x{hgt}.ppm")
        open(path, "wb").write(four_colour_ppm(w, hgt))
        sources[f"4 colours {w}x{hgt}"] = {"file": path}
    for name in ("13x9", "801x19"):
        sources[name]["file"] = sources[name]["pbm"]
    sources["logo"] = {"pcx": logo}

    one_bit = [("ppmtopcx", netpbm([])), ('Pillow "1"', pillow("1")), ("ImageMagick 1-bit", imagemagick_from_gif)]
    jobs = []
    for producer, make in one_bit:
        for name, _, _ in PICTURES:
            options = OPTION_SETS
            if name == "letter":  # the big page once per option set
                options = SINGLE_OPTIONS if producer == "ppmtopcx" else [[]]
            jobs.append((one_bit_job, Job(producer, name, make, options)))
    jobs.append((one_bit_job, Job("ppmtopcx (examples/logo.pcx)", "logo", None,
                                  [[], ["/L1"], ["/L2"], ["/N"], ["/X2"]])))
    others = [
        ("ppmtopcx -planes 4", netpbm(["-planes", "4"]), ["13x9", "801x19"]),
        ("ppmtopcx 2 planes", netpbm([]), ["4 colours 13x6"]),
        ("ppmtopcx -packed", netpbm(["-packed"]), ["4 colours 13x6", "4 colours 4x6"]),
        ("ppmtopcx -8bit", netpbm(["-8bit"]), ["13x9", "801x19"]),
        ('Pillow "L"', pillow("L"), ["13x9", "801x19"]),
        ('Pillow "P"', pillow("P"), ["4 colours 13x6"]),
        ("ImageMagick 8-bit", imagemagick_from_gif, ["4 colours 13x6"]),
        ("ImageMagick 24-bit", imagemagick_default, ["13x9", "801x19"]),
    ]
    for producer, make, names in others:
        for name in names:
            jobs.append((other_job, Job(producer, name, make, [[]])))

    def do(entry):
        body, job = entry
        source = sources[job.picture]
        local = Failures()
        try:
            body(bitloom, work, job, source, local)
        except Exception as e:  # a tool or a check that could not run
            local.check(False, f"{job.producer} {job.picture}", f"{type(e).__name__}: {e}")
        return job, local

    checked = 0
    with ThreadPoolExecutor(max_workers=2) as pool:
        for job, local in pool.map(do, jobs):
            checked += 1
            status = "ok  " if not local.items else "FAIL"
            print(f"{status} {job.producer} {job.picture}, {len(job.options)} option set(s): {job.summary}")
            fail.items += local.items

    if fail.items:
        print(f"\n{len(fail.items)} failure(s); files kept in {work}")
        for item in fail.items:
            print("  " + item)
        return 1
    shutil.rmtree(work)
    print(f"\nall {checked} producer files convert as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
