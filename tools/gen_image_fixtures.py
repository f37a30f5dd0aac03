#!/usr/bin/env python3
"""Writes the image-file fixtures of the image tests into a folder.

Every fixture is a file written by ImageMagick (/usr/bin/convert) or Pillow
from a synthetic picture, with the pixels the picture holds (or, for DXT
files, what Pillow decodes of ImageMagick's file) as R, G, B, A bytes, level
after level. manifest.txt lists one fixture a line:

    <file> <format id> <levels> <expected pixels file> <tolerance>

The format id is the pixel format the reader must report (the engine's
numbering: 0 ARGB 8888, 1 XRGB 8888, 3 ARGB 1555, 4 RGB 888, 5 RGB 565,
6 RGB 555, 11 L 8, 13 P 8, 15 DXT1, 19 DXT5), tolerance the largest
difference per channel allowed (DXT decoders may round differently).

Needs ImageMagick 6 and Pillow (Debian: imagemagick, python3-pil).
Usage: tools/gen_image_fixtures.py <output folder>
"""
import os
import struct
import subprocess
import sys

from PIL import Image

CONVERT = "/usr/bin/convert"
W, H = 13, 7


def picture(w, h, alpha):
    """A picture with runs (for the run-length coders) and every channel varying."""
    im = Image.new("RGBA" if alpha else "RGB", (w, h))
    for y in range(h):
        for x in range(w):
            if x < 5 and y % 2 == 0:  # runs of one colour
                c = (200, 40, 10 * y)
            else:
                c = ((x * 37 + y * 11) % 256, (x * 5 + y * 53) % 256, (x * y * 29 + 7) % 256)
            if alpha:
                c = c + ((x * 19 + y * 41) % 256,)
            im.putpixel((x, y), c)
    return im


def grey(w, h):
    im = Image.new("L", (w, h))
    for y in range(h):
        for x in range(w):
            im.putpixel((x, y), 255 if x < 6 and y == 3 else (x * 17 + y * 31) % 256)
    return im


def paletted(w, h):
    im = Image.new("P", (w, h))
    pal = []
    for i in range(256):
        pal += [(i * 7) % 256, (i * 13 + 5) % 256, (255 - i)]
    im.putpalette(pal)
    for y in range(h):
        for x in range(w):
            im.putpixel((x, y), 9 if y == 1 else (x * 23 + y * 3) % 256)
    return im


def bmp565_pixels(path):
    """The pixels of a 16-bit bit-field BMP, each channel widened by repeating its top bits."""
    with open(path, "rb") as f:
        d = f.read()
    off, = struct.unpack_from("<I", d, 10)
    w, h = struct.unpack_from("<ii", d, 18)
    masks = struct.unpack_from("<III", d, 54)
    assert masks == (0xF800, 0x07E0, 0x001F), masks
    stride = (w * 2 + 3) & ~3
    out = bytearray()
    for y in range(h):
        row = off + (h - 1 - y) * stride
        for x in range(w):
            v, = struct.unpack_from("<H", d, row + 2 * x)
            r, g, b = v >> 11, (v >> 5) & 63, v & 31
            out += bytes([(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2), 255])
    return bytes(out)


def rgba_bytes(im):
    return im.convert("RGBA").tobytes()


class Writer:
    def __init__(self, out):
        self.out = out
        self.lines = []

    def path(self, name):
        return os.path.join(self.out, name)

    def add(self, name, fmt, levels, expected, tolerance=0):
        with open(self.path(name + ".rgba"), "wb") as f:
            f.write(expected)
        self.lines.append("%s %d %d %s %d" % (name, fmt, levels, name + ".rgba", tolerance))

    def convert(self, src, args, name):
        """Writes src (a Pillow image) as PNG and has ImageMagick convert it."""
        png = self.path(name + ".src.png")
        src.save(png)
        subprocess.run([CONVERT, png] + args + [self.path(name)], check=True)
        os.remove(png)

    def finish(self):
        with open(self.path("manifest.txt"), "w") as f:
            f.write("\n".join(self.lines) + "\n")


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    w = Writer(out)
    rgb, rgba, g, p = picture(W, H, False), picture(W, H, True), grey(W, H), paletted(W, H)

    # TGA: raw and run-length encoded, bottom-up and top-down.
    rgb.save(w.path("pil_rgb.tga"))
    w.add("pil_rgb.tga", 4, 1, rgba_bytes(rgb))
    rgb.save(w.path("pil_rgb_rle.tga"), compression="tga_rle")
    w.add("pil_rgb_rle.tga", 4, 1, rgba_bytes(rgb))
    rgb.save(w.path("pil_rgb_top.tga"), orientation=1)
    w.add("pil_rgb_top.tga", 4, 1, rgba_bytes(rgb))
    rgba.save(w.path("pil_rgba_rle.tga"), compression="tga_rle")
    w.add("pil_rgba_rle.tga", 0, 1, rgba_bytes(rgba))
    g.save(w.path("pil_l.tga"))
    w.add("pil_l.tga", 11, 1, rgba_bytes(g))
    p.save(w.path("pil_p_rle.tga"), compression="tga_rle")
    w.add("pil_p_rle.tga", 13, 1, rgba_bytes(p))
    # ImageMagick 6 stores rows top first whatever it flags: ask for a top-left file.
    w.convert(rgb, ["-orient", "TopLeft", "-compress", "RLE"], "im_rgb_rle.tga")
    w.add("im_rgb_rle.tga", 4, 1, rgba_bytes(rgb))
    w.convert(rgba, ["-orient", "TopLeft", "-compress", "None"], "im_rgba.tga")
    w.add("im_rgba.tga", 0, 1, rgba_bytes(rgba))

    # BMP: 24-bit and 8-bit, bit fields (RGB 565, with alpha) and RLE8.
    rgb.save(w.path("pil_rgb.bmp"))
    w.add("pil_rgb.bmp", 4, 1, rgba_bytes(rgb))
    p.save(w.path("pil_p.bmp"))
    w.add("pil_p.bmp", 13, 1, rgba_bytes(p))
    w.convert(rgb, ["-define", "bmp:subtype=RGB565"], "im_rgb565.bmp")
    w.add("im_rgb565.bmp", 5, 1, bmp565_pixels(w.path("im_rgb565.bmp")))
    w.convert(rgba, [], "im_argb.bmp")
    w.add("im_argb.bmp", 0, 1, rgba_bytes(rgba))
    w.convert(p.convert("RGB"), ["-type", "Palette", "-compress", "RLE"], "im_rle8.bmp")
    w.add("im_rle8.bmp", 13, 1, rgba_bytes(p))

    # DDS: DXT1, DXT5 and uncompressed; Pillow decodes the DXT files as a second decoder.
    rgb16, rgba16 = picture(16, 8, False), picture(16, 8, True)
    for name, src, comp, fmt in (("im_dxt1.dds", rgb16, "dxt1", 15), ("im_dxt5.dds", rgba16, "dxt5", 19)):
        w.convert(src, ["-define", "dds:compression=" + comp, "-define", "dds:mipmaps=0"], name)
        w.add(name, fmt, 1, rgba_bytes(Image.open(w.path(name))), 1)
    w.convert(rgba16, ["-define", "dds:compression=none", "-define", "dds:mipmaps=0"], "im_argb.dds")
    w.add("im_argb.dds", 0, 1, rgba_bytes(rgba16))

    # PCX: RGB, palettized and grey; DCX: a chain of three pages. Lines of an odd
    # width are padded to an even length by some writers, which the reader refuses.
    rgb, g, p = picture(12, H, False), grey(12, H), paletted(12, H)
    rgb.save(w.path("pil_rgb.pcx"))
    w.add("pil_rgb.pcx", 4, 1, rgba_bytes(rgb))
    p.save(w.path("pil_p.pcx"))
    w.add("pil_p.pcx", 13, 1, rgba_bytes(p))
    g.save(w.path("pil_l.pcx"))
    w.add("pil_l.pcx", 13, 1, rgba_bytes(g))  # Pillow stores grey as a grey palette
    w.convert(rgb, [], "im_rgb.pcx")
    w.add("im_rgb.pcx", 4, 1, rgba_bytes(rgb))
    pages = [picture(16 >> i, 8 >> i, False).convert("RGB") for i in range(3)]
    pngs = []
    for i, page in enumerate(pages):
        pngs.append(w.path("page%d.png" % i))
        page.save(pngs[-1])
    subprocess.run([CONVERT] + pngs + [w.path("im_chain.dcx")], check=True)
    for png in pngs:
        os.remove(png)
    w.add("im_chain.dcx", 4, 3, b"".join(rgba_bytes(page) for page in pages))

    # PSD: raw and RLE, RGB, RGBA, grey and indexed.
    w.convert(rgb, ["-compress", "None"], "im_rgb_raw.psd")
    w.add("im_rgb_raw.psd", 4, 1, rgba_bytes(rgb))
    w.convert(rgb, ["-compress", "RLE"], "im_rgb_rle.psd")
    w.add("im_rgb_rle.psd", 4, 1, rgba_bytes(rgb))
    w.convert(rgba, ["-compress", "RLE"], "im_rgba_rle.psd")
    w.add("im_rgba_rle.psd", 0, 1, rgba_bytes(rgba))
    w.convert(g, ["-compress", "RLE"], "im_grey_rle.psd")
    w.add("im_grey_rle.psd", 11, 1, rgba_bytes(g))
    w.convert(p.convert("RGB"), ["-type", "Palette", "-compress", "None"], "im_p_raw.psd")
    w.add("im_p_raw.psd", 13, 1, rgba_bytes(p))

    w.finish()


if __name__ == "__main__":
    main()
