#!/usr/bin/python3
"""Builds the client's built-in font range from DejaVu Sans.

Rasterises the character codes 33..126 into a line box 21 pixels tall
(cell 18 x 21) and writes each glyph as a run-length coded 8-bit image:
nibbles low first; header small numbers top, width - 1, height - 1, then a
mode nibble (1 grey); grey tokens 1..14 are single pixels of the intensity
table, tokens 0 and 15 a run of 0 or 255. Images are byte aligned and follow
one another with no header.

Outputs (committed; rerun this script after changing it):
  src/Engine/graphics/FntBuiltInData.inc      the range as a C++ byte array
  src/Engine/graphics/FntBuiltInData.LICENSE  the font's licence
  tests/Engine/graphics/FntBuiltInExpect.inc  per-glyph {top, width, height,
                                              sum of intensities} for the tests

With "range", it writes one font range file of the same glyph format for the
same codes at a given point size instead (the local world's fonts, made at
build time), with a file of the raster's per-glyph values for the tests.
With "digits", it writes the small range of codes 40..62 (digits, colon and
their neighbours) in a 7 x 7 cell, the digits' tops on the cell's first row.

Usage: tools/fontbuild/fontbuild.py [repo root]   (Debian: python3-pil,
fonts-dejavu-core)
       tools/fontbuild/fontbuild.py range <point size> <out.bin> <out.expect>
       tools/fontbuild/fontbuild.py digits <point size> <out.bin> <out.expect>
"""

import os
import sys

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
LICENCE = "/usr/share/doc/fonts-dejavu-core/copyright"
FIRST, END = 33, 127
CELL_W, CELL_H = 18, 21
POINT_SIZE = 17  # ascent 16 + descent 5 = 21 rows; widest glyph 17 columns

TABLE = [0, 102, 121, 141, 151, 165, 175, 189, 198, 206, 214, 222, 231, 239, 247, 255]


class Nibbles:
    def __init__(self):
        self.out = bytearray()
        self.half = False

    def put(self, n):
        assert 0 <= n < 16
        if self.half:
            self.out[-1] |= n << 4
        else:
            self.out.append(n)
        self.half = not self.half

    def small(self, v):
        assert 0 <= v < 128
        if v < 8:
            self.put(v)
        else:
            self.put(8 | (v & 7))
            self.put(v >> 3)

    def run(self, length):
        # n + 1, then nibbles of 15 keep adding; the first below 15 ends it.
        assert length >= 1
        first = min(length - 1, 15)
        self.put(first)
        left = length - 1 - first
        if first == 15:
            while True:
                n = min(left, 15)
                self.put(n)
                left -= n
                if n < 15:
                    break
        assert left == 0

    def align(self):
        self.half = False


def quantise(v):
    return min(range(16), key=lambda i: (abs(TABLE[i] - v), i))


def encode(n, top, w, h, pixels):
    n.small(top)
    n.small(w - 1)
    n.small(h - 1)
    n.put(1)  # grey
    i = 0
    while i < len(pixels):
        t = pixels[i]
        if t in (0, 15):
            j = i
            while j < len(pixels) and pixels[j] == t:
                j += 1
            n.put(t)
            n.run(j - i)
            i = j
        else:
            n.put(t)
            i += 1
    n.align()


def rasterise(font, code, cell_w=CELL_W, cell_h=CELL_H, lift=0):
    img = Image.new("L", (cell_w + 16, cell_h), 0)
    ImageDraw.Draw(img).text((8, -lift), chr(code), font=font, fill=255)
    box = img.getbbox()
    assert box, "glyph %d has no ink" % code
    x0, y0, x1, y1 = box
    assert x1 - x0 <= cell_w, code
    crop = img.crop(box)
    tokens = [quantise(v) for v in crop.getdata()]
    return y0, x1 - x0, y1 - y0, tokens


def c_bytes(data, indent="    "):
    lines = []
    for i in range(0, len(data), 16):
        lines.append(indent + ", ".join("0x%02x" % b for b in data[i:i + 16]) + ",")
    return "\n".join(lines)


def build_range(point_size, out_path, expect_path):
    """A font range file for the codes FIRST..END - 1 at a point size: the
    cell is the font's ascent + descent tall and as wide as the widest glyph.
    The expectation file holds "cell <width> <height>", then per glyph
    "<code> <top> <width> <height> <sum of intensities>" of the raster."""
    font = ImageFont.truetype(FONT, point_size)
    ascent, descent = font.getmetrics()
    cell_h = ascent + descent
    cell_w = max(font.getbbox(chr(c))[2] - font.getbbox(chr(c))[0] for c in range(FIRST, END))
    n = Nibbles()
    lines = ["cell %d %d" % (cell_w, cell_h)]
    for code in range(FIRST, END):
        top, w, h, tokens = rasterise(font, code, cell_w, cell_h)
        encode(n, top, w, h, tokens)
        lines.append("%d %d %d %d %d" % (code, top, w, h, sum(TABLE[t] for t in tokens)))
    with open(out_path, "wb") as f:
        f.write(bytes(n.out))
    with open(expect_path, "w") as f:
        f.write("\n".join(lines) + "\n")


DIGITS_FIRST, DIGITS_END, DIGITS_CELL = 40, 63, 7


def build_digits(point_size, out_path, expect_path):
    """The codes DIGITS_FIRST..DIGITS_END - 1 in a DIGITS_CELL square cell,
    lifted so that the top of "0" is the cell's first row (taller glyphs are
    cut at the cell). The expectation file is as for build_range."""
    font = ImageFont.truetype(FONT, point_size)
    lift = font.getbbox("0")[1]
    n = Nibbles()
    lines = ["cell %d %d" % (DIGITS_CELL, DIGITS_CELL)]
    for code in range(DIGITS_FIRST, DIGITS_END):
        top, w, h, tokens = rasterise(font, code, DIGITS_CELL, DIGITS_CELL, lift)
        encode(n, top, w, h, tokens)
        lines.append("%d %d %d %d %d" % (code, top, w, h, sum(TABLE[t] for t in tokens)))
    with open(out_path, "wb") as f:
        f.write(bytes(n.out))
    with open(expect_path, "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "digits":
        if len(sys.argv) != 5:
            sys.stderr.write("usage: fontbuild.py digits <point size> <out.bin> <out.expect>\n")
            sys.exit(2)
        build_digits(int(sys.argv[2]), sys.argv[3], sys.argv[4])
        return
    if len(sys.argv) > 1 and sys.argv[1] == "range":
        if len(sys.argv) != 5:
            sys.stderr.write("usage: fontbuild.py range <point size> <out.bin> <out.expect>\n")
            sys.exit(2)
        build_range(int(sys.argv[2]), sys.argv[3], sys.argv[4])
        return
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    font = ImageFont.truetype(FONT, POINT_SIZE)
    n = Nibbles()
    expect = []
    for code in range(FIRST, END):
        top, w, h, tokens = rasterise(font, code)
        encode(n, top, w, h, tokens)
        expect.append((code, top, w, h, sum(TABLE[t] for t in tokens)))

    gfx = os.path.join(root, "src", "Engine", "graphics")
    with open(os.path.join(gfx, "FntBuiltInData.inc"), "w") as f:
        f.write("// Generated by tools/fontbuild/fontbuild.py from DejaVu Sans (licence in\n"
                "// FntBuiltInData.LICENSE); do not edit. Glyphs for codes %d..%d, cell %d x %d.\n"
                % (FIRST, END - 1, CELL_W, CELL_H))
        f.write("// clang-format off\n")
        f.write("static const uint8_t kFntBuiltInBytes[%d] = {\n%s\n};\n" % (len(n.out), c_bytes(n.out)))
        f.write("// clang-format on\n")
    with open(LICENCE) as src, open(os.path.join(gfx, "FntBuiltInData.LICENSE"), "w") as dst:
        dst.write("The built-in font (FntBuiltInData.inc) is rasterised from DejaVu Sans.\n"
                  "Its licence (Debian's fonts-dejavu-core copyright file) follows.\n\n")
        dst.write(src.read())
    tests = os.path.join(root, "tests", "Engine", "graphics")
    with open(os.path.join(tests, "FntBuiltInExpect.inc"), "w") as f:
        f.write("// Generated by tools/fontbuild/fontbuild.py; do not edit.\n"
                "// {code, top, width, height, sum of the glyph's intensities}\n")
        f.write("// clang-format off\n")
        for e in expect:
            f.write("{%d, %d, %d, %d, %d},\n" % e)
        f.write("// clang-format on\n")
    print("%d glyphs, %d bytes" % (len(expect), len(n.out)))


if __name__ == "__main__":
    main()
