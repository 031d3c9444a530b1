#!/usr/bin/python3
"""bitloom on PBM pictures against the same pictures made into PCX by netpbm.

Usage: /usr/bin/python3 pbm_interop.py BITLOOM

Each picture of the table is written as raw (P4, with its padding bits set,
which must not print) and plain (P1) PBM, and converted three ways with each
option set: from the PBM file, from the PBM on standard input (`-`), and from
the PCX that netpbm's ppmtopcx makes of it. The three raster files must be
the same, byte for byte, and the reports the same but for the line that names
the picture and its format. The plain conversion is also read back and its
dots compared with the picture's. A picture white all over is the exception:
ppmtopcx gives it a one-colour palette and bitloom prints that PCX solid
black, while the PBM prints nothing.

Grey pictures made bi-level by netpbm as a PAM (pamditherbw, with and
without -threshold; pamdepth 1 for a two-level GRAYSCALE PAM) convert, from
the file and from standard input, to the raster file and report of the PBM
that pamtopnm makes of them, but for the format named on the second line;
and the README's road from a PNG through a pipe gives that raster file too.
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pcx_interop import ESC, first_difference, layout, read_raster  # noqa: E402

OPTION_SETS = [[], ["/L1"], ["/L2"], ["/L3", "/N", "/X2"], ["/N"], ["/X4"], ["/Z1"], ["/M"], ["/C"],
               ["/N", "/C2"], ["/L1", "/C3"]]
LARGE_OPTION_SETS = [[], ["/C"]]


def rows_from_text(lines):
    """Width and packed rows of a picture drawn with '#' (a dot) and '.'."""
    width = max(len(line) for line in lines)
    return width, [bits_to_row([c == "#" for c in line.ljust(width, ".")]) for line in lines]


def bits_to_row(bits):
    row = bytearray((len(bits) + 7) // 8)
    for x, b in enumerate(bits):
        if b:
            row[x // 8] |= 0x80 >> (x % 8)
    return bytes(row)


def row_bits(row, width):
    return [(row[x // 8] >> (7 - x % 8)) & 1 for x in range(width)]


def raw_pbm(width, rows, header=None):
    """P4 with every padding bit set: a reader must not print them."""
    spare = (width + 7) // 8 * 8 - width
    pad = (1 << spare) - 1
    body = b"".join(r[:-1] + bytes([r[-1] | pad]) for r in rows)
    return (header or f"P4\n{width} {len(rows)}\n").encode() + body


def plain_pbm(width, rows, header=None):
    """P1, its digits in lines of varied lengths, some without blanks."""
    digits = []
    for y, r in enumerate(rows):
        bits = "".join(str(b) for b in row_bits(r, width))
        digits.append(bits if y % 2 else " ".join(bits))
    text = "\n".join(line[i:i + 69] for line in digits for i in range(0, max(len(line), 1), 69))
    return (header or f"P1\n{width} {len(rows)}\n").encode() + text.encode() + b"\n"


def pattern_801():
    bits = [[False] * 801 for _ in range(19)]
    bits[2][800] = True
    for x in range(801):
        bits[3][x] = True
    for x in range(793, 801):
        bits[4][x] = True
    bits[5][0] = True
    for x in range(0, 801, 3):
        bits[7][x] = True
    for y in range(8, 17):
        for x in range((y - 8) * 99, (y - 8) * 99 + 7):
            bits[y][x] = True
    return 801, [bits_to_row(b) for b in bits]


def widest():
    """The widest picture bitloom takes, dots at both edges."""
    w = 32767
    rows = [bits_to_row([x in (0, w - 1) for x in range(w)]),
            bytes((w + 7) // 8),
            bits_to_row([x % 5 == 0 for x in range(w)])]
    return w, rows


def tallest():
    """The tallest picture bitloom takes, a dot in its first and last rows."""
    rows = [bytes(2)] * 32767
    rows[0] = bits_to_row([x == 8 for x in range(9)])
    rows[-1] = bits_to_row([True] * 9)
    rows[16000] = bits_to_row([x % 2 == 0 for x in range(9)])
    return 9, rows


# name, (width, rows), option sets, header of the raw file (None: plain),
# header of the plain file
PICTURES = [
    ("single dot", rows_from_text(["#"]), OPTION_SETS, None, None),
    ("7x3 odd width", rows_from_text([".......", "#.##..#", ".#..###"]), OPTION_SETS, None, None),
    ("13x9 blank rows", rows_from_text([
        ".............", "#............", ".#..........#", "..#.......###", "#############",
        ".............", "...#####.....", ".............", "............."]), OPTION_SETS, None, None),
    ("801x19", pattern_801(), OPTION_SETS, None, None),
    ("black 37x11", (37, [bits_to_row([True] * 37)] * 11), OPTION_SETS, None, None),
    ("comments in the header", rows_from_text(["#..#.#", "......", ".####."]), OPTION_SETS,
     "P4 # made by hand\n#another\n6# the width\n 3# the height; its line end ends the header\n",
     "P1# plain\n6 # across\n# down\n3\n"),
    ("widest 32767x3", widest(), LARGE_OPTION_SETS, None, None),
    ("tallest 9x32767", tallest(), LARGE_OPTION_SETS, None, None),
]


def run_bitloom(bitloom, folder, args, data=None):
    r = subprocess.run([bitloom, *args], cwd=folder, input=data, capture_output=True)
    return r.returncode, r.stdout.decode("latin-1")


def converting_line(text):
    lines = text.split("\n")
    return lines[1] if len(lines) > 1 else ""


def without_converting_line(text):
    lines = text.split("\n")
    return "\n".join(lines[:1] + lines[2:])


def check_picture(bitloom, work, name, width, rows, option_sets, raw_header, plain_header, failures):
    folder = os.path.join(work, "".join(c if c.isalnum() else "_" for c in name))
    os.makedirs(folder)
    cleared = [bits_to_row(row_bits(r, width)) for r in rows]
    files = {"P4": raw_pbm(width, rows, raw_header), "P1": plain_pbm(width, rows, plain_header)}
    pcx = subprocess.run(["ppmtopcx"], input=files["P4"], capture_output=True, check=True).stdout
    open(os.path.join(folder, "IN.PCX"), "wb").write(pcx)

    def fail(label, what):
        failures.append(f"{name} {label}: {what}")

    for magic, data in files.items():
        open(os.path.join(folder, "IN.PBM"), "wb").write(data)
        for options in option_sets:
            label = f"{magic} {' '.join(options) or '(no options)'}"
            want_status, want_text = run_bitloom(bitloom, folder, [*options, "IN.PCX", "PCX.PCL"])
            want_file = open(os.path.join(folder, "PCX.PCL"), "rb").read()
            for how, args, stdin, shown in (("file", ["IN.PBM", "PBM.PCL"], None, "IN.PBM"),
                                            ("standard input", ["-", "PBM.PCL"], data, "-")):
                status, text = run_bitloom(bitloom, folder, [*options, *args], stdin)
                where = f"{label} from the {how}"
                if status != want_status:
                    fail(where, f"exit status {status}, the PCX gives {want_status}")
                if converting_line(text) != f"*** Converting {shown} (PBM)":
                    fail(where, f"second line {converting_line(text)!r}")
                if without_converting_line(text) != without_converting_line(want_text.replace("PCX.PCL", "PBM.PCL")):
                    fail(where, f"report {text!r}, the PCX gives {want_text!r}")
                got = open(os.path.join(folder, "PBM.PCL"), "rb").read()
                if got != want_file:
                    fail(where, f"raster file of {len(got)} bytes differs from the PCX's ({len(want_file)} bytes)")
                if not options:
                    try:
                        resolution, header, got_rows = read_raster(got)
                    except ValueError as e:
                        fail(where, f"malformed raster file: {e}")
                        continue
                    if resolution != 300 or header != ["1A"] or got_rows != layout(cleared):
                        fail(where, "dots differ from the picture's: " + first_difference(got_rows, layout(cleared)))


def check_white(bitloom, work, failures):
    """White all over: the PBM prints nothing, the PCX of ppmtopcx solid black."""
    folder = os.path.join(work, "white")
    os.makedirs(folder)
    width, rows = 37, [bytes(5)] * 11
    open(os.path.join(folder, "IN.PBM"), "wb").write(raw_pbm(width, rows))
    pcx = subprocess.run(["ppmtopcx"], input=raw_pbm(width, rows), capture_output=True, check=True).stdout
    open(os.path.join(folder, "IN.PCX"), "wb").write(pcx)
    status, text = run_bitloom(bitloom, folder, ["IN.PBM", "PBM.PCL"])
    want = ("BITLOOM Version 1.62a\n*** Converting IN.PBM (PBM)\n*** Writing output to PBM.PCL...Completed.\n"
            "Portrait image height = 0 dots (0.00 inches)\nPortrait image width  = 0 dots (0.00 inches)\n"
            "\nTo test the macro, enter the following command at the DOS prompt:\n  PAGERUN PBM.PCL\n")
    if status != 0 or text != want:
        failures.append(f"white: exit {status}, report {text!r}")
    if open(os.path.join(folder, "PBM.PCL"), "rb").read() != ESC + b"*t300R" + ESC + b"*r1A" + ESC + b"*rB":
        failures.append("white: the PBM's raster file holds rows")
    run_bitloom(bitloom, folder, ["IN.PCX", "PCX.PCL"])
    _, _, pcx_rows = read_raster(open(os.path.join(folder, "PCX.PCL"), "rb").read())
    if pcx_rows != [bits_to_row([True] * width)] * 11:
        failures.append("white: ppmtopcx's PCX no longer prints solid black; the README says it does")


def check_first_of_stream(bitloom, work, failures):
    """A stream of two pictures converts its first, as ppmtopcx reads it."""
    folder = os.path.join(work, "stream")
    os.makedirs(folder)
    first = raw_pbm(*rows_from_text(["##..#", ".#.#."]))
    second = raw_pbm(*rows_from_text(["#########", "#########", "#########"]))
    pcx = subprocess.run(["ppmtopcx"], input=first + second, capture_output=True, check=True).stdout
    open(os.path.join(folder, "IN.PCX"), "wb").write(pcx)
    _, want_text = run_bitloom(bitloom, folder, ["IN.PCX", "PCX.PCL"])
    status, text = run_bitloom(bitloom, folder, ["-", "PCX.TWO"], first + second)
    want_text = want_text.replace("PCX.PCL", "PCX.TWO")
    if status != 0 or without_converting_line(text) != without_converting_line(want_text):
        failures.append(f"stream: exit {status}, report {text!r}, the PCX gives {want_text!r}")
    got = open(os.path.join(folder, "PCX.TWO"), "rb").read()
    if got != open(os.path.join(folder, "PCX.PCL"), "rb").read():
        failures.append("stream: the raster file is not the first picture's")


def gray_picture(width, height, level):
    """A binary PGM whose grey at (x, y) is level(x, y), 0 to 255."""
    data = bytes(level(x, y) for y in range(height) for x in range(width))
    return f"P5\n{width} {height}\n255\n".encode() + data


# name, grey picture, option sets
GRAY_PICTURES = [
    ("single dot", gray_picture(1, 1, lambda x, y: 0), OPTION_SETS),
    ("13x9 ramp", gray_picture(13, 9, lambda x, y: (x * 20 + y * 7) % 256), OPTION_SETS),
    ("801x19 bands", gray_picture(801, 19, lambda x, y: 0 if (x // 9 + y) % 3 == 0 else (x * 255) // 800),
     OPTION_SETS),
    ("white 37x11 with a black corner", gray_picture(37, 11, lambda x, y: 0 if x == 36 and y == 10 else 255),
     OPTION_SETS),
    ("disc 700x500", gray_picture(700, 500, lambda x, y: min(255, ((x - 350) ** 2 + (y - 250) ** 2) // 400)),
     LARGE_OPTION_SETS),
]

# How netpbm makes a grey picture bi-level: the PAM, and the tuple type it has.
PAM_MAKERS = [
    (["pamditherbw", "-threshold"], "BLACKANDWHITE"),
    (["pamditherbw"], "BLACKANDWHITE"),
    (["sh", "-c", "pamdepth 1 | pamtopam"], "GRAYSCALE"),
]


def netpbm(command, data):
    return subprocess.run(command, input=data, capture_output=True, check=True).stdout


def check_pam(bitloom, work, name, gray, option_sets, failures):
    folder = os.path.join(work, "pam_" + "".join(c if c.isalnum() else "_" for c in name))
    os.makedirs(folder)
    for maker, tuple_type in PAM_MAKERS:
        pam = netpbm(maker, gray)
        label = " ".join(maker)
        if not pam.startswith(b"P7\n") or f"TUPLTYPE {tuple_type}\n".encode() not in pam:
            failures.append(f"{name} {label}: netpbm no longer writes a {tuple_type} PAM: {pam[:80]!r}")
            continue
        # The same dots as a PBM; the two-level gray through the threshold
        # that keeps every level as it is.
        pbm = netpbm(["pamtopnm"], pam if tuple_type == "BLACKANDWHITE" else netpbm(["pamditherbw", "-threshold"], pam))
        if not pbm.startswith(b"P4"):
            failures.append(f"{name} {label}: pamtopnm gives no PBM: {pbm[:20]!r}")
            continue
        open(os.path.join(folder, "IN.PAM"), "wb").write(pam)
        open(os.path.join(folder, "IN.PBM"), "wb").write(pbm)
        for options in option_sets:
            where = f"{name} {label} {' '.join(options) or '(no options)'}"
            want_status, want_text = run_bitloom(bitloom, folder, [*options, "IN.PBM", "PBM.PCL"])
            want_file = open(os.path.join(folder, "PBM.PCL"), "rb").read()
            if want_status != 0 or converting_line(want_text) != "*** Converting IN.PBM (PBM)":
                failures.append(f"{where}: the PBM gives exit status {want_status}, {want_text!r}")
            for how, args, stdin, shown in (("file", ["IN.PAM", "PAM.PCL"], None, "IN.PAM"),
                                            ("standard input", ["-", "PAM.PCL"], pam, "-")):
                status, text = run_bitloom(bitloom, folder, [*options, *args], stdin)
                if status != want_status:
                    failures.append(f"{where} from the {how}: exit status {status}, the PBM gives {want_status}")
                if converting_line(text) != f"*** Converting {shown} (PAM)":
                    failures.append(f"{where} from the {how}: second line {converting_line(text)!r}")
                if without_converting_line(text) != without_converting_line(want_text.replace("PBM.PCL", "PAM.PCL")):
                    failures.append(f"{where} from the {how}: report {text!r}, the PBM gives {want_text!r}")
                got = open(os.path.join(folder, "PAM.PCL"), "rb").read()
                if got != want_file:
                    failures.append(f"{where} from the {how}: raster file of {len(got)} bytes differs from the "
                                    f"PBM's ({len(want_file)} bytes)")


def check_road(bitloom, work, failures):
    """The README's road from a PNG logo: the PAM of pamditherbw through a pipe."""
    folder = os.path.join(work, "road")
    os.makedirs(folder)
    gray = gray_picture(240, 90, lambda x, y: 0 if (x // 30 + y // 30) % 2 else (x + y) % 256)
    png = netpbm(["sh", "-c", "pgmtoppm white | pnmtopng"], gray)
    open(os.path.join(folder, "logo.png"), "wb").write(png)
    road = ("pngtopnm -mix -background white logo.png | ppmtopgm | pamditherbw -threshold | "
            f"'{bitloom}' /C - logo.pcl")
    r = subprocess.run(["sh", "-c", road], cwd=folder, capture_output=True)
    pbm = netpbm(["sh", "-c", "pngtopnm | ppmtopgm | pamditherbw -threshold | pamtopnm"], png)
    open(os.path.join(folder, "logo.pbm"), "wb").write(pbm)
    want_status, _ = run_bitloom(bitloom, folder, ["/C", "logo.pbm", "pbm.pcl"])
    text = r.stdout.decode("latin-1")
    if r.returncode != 0 or want_status != 0 or converting_line(text) != "*** Converting - (PAM)":
        failures.append(f"road: exit {r.returncode}, report {text!r}, the PBM's exit {want_status}")
    elif open(os.path.join(folder, "logo.pcl"), "rb").read() != open(os.path.join(folder, "pbm.pcl"), "rb").read():
        failures.append("road: the raster file differs from the PBM's")


def main():
    if len(sys.argv) != 2:
        print("usage: pbm_interop.py BITLOOM")
        return 2
    if shutil.which("ppmtopcx") is None:
        print("FAIL: ppmtopcx is missing: install the Debian package netpbm")
        return 1
    bitloom = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="bitloom-pbm-interop-")
    failures = []
    for name, (width, rows), option_sets, raw_header, plain_header in PICTURES:
        before = len(failures)
        check_picture(bitloom, work, name, width, rows, option_sets, raw_header, plain_header, failures)
        print(f"{'ok  ' if len(failures) == before else 'FAIL'} {name}, {len(option_sets)} option set(s)")
    check_white(bitloom, work, failures)
    check_first_of_stream(bitloom, work, failures)
    for name, gray, option_sets in GRAY_PICTURES:
        before = len(failures)
        check_pam(bitloom, work, name, gray, option_sets, failures)
        print(f"{'ok  ' if len(failures) == before else 'FAIL'} PAM {name}, {len(option_sets)} option set(s)")
    before = len(failures)
    check_road(bitloom, work, failures)
    print(f"{'ok  ' if len(failures) == before else 'FAIL'} the road from a PNG through pamditherbw")
    if failures:
        print(f"\n{len(failures)} failure(s); files kept in {work}")
        for item in failures:
            print("  " + item)
        return 1
    shutil.rmtree(work)
    print("\nevery PBM converts as its PCX from ppmtopcx does, every PAM as its PBM from pamtopnm")
    return 0


if __name__ == "__main__":
    sys.exit(main())
