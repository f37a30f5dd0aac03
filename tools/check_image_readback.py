#!/usr/bin/env python3
"""Reads back the image files the image tests wrote, with other programs.

For every <file>.info in the folder (a line "<width> <height> <readers>
<tolerance>", readers a comma list of pil, im and jpeg) the file must decode
in each reader to the pixels in <file>.rgba (R, G, B, A bytes, level after
level, which a multi-page file holds as pages; a reader that reads only the
first level of a mip-mapped file is held to that level), each channel within
the tolerance. The reader jpeg decodes with djpeg and Pillow, checks the size and
requires a PSNR above 35 dB on the colour channels against the source pixels.

Usage: tools/check_image_readback.py <folder> [--jpeg]
With --jpeg a JPEG file must be among them (builds that have a JPEG writer).
Needs Pillow, ImageMagick 6 (/usr/bin/convert) and djpeg (libjpeg-turbo-progs).
"""
import glob
import io
import math
import os
import subprocess
import sys

from PIL import Image, ImageSequence

CONVERT = "/usr/bin/convert"


def pil_rgba(path):
    with Image.open(path) as im:
        if im.format != "DCX":  # PSD "frames" are layers; the merged image is the file's picture
            return im.convert("RGBA").tobytes()
        return b"".join(frame.convert("RGBA").tobytes() for frame in ImageSequence.Iterator(im))


def im_rgba(path):
    # ImageMagick 6 keeps a TGA's rows in file order and notes the orientation beside them.
    return subprocess.run([CONVERT, path, "-auto-orient", "-depth", "8", "rgba:-"], check=True,
                          stdout=subprocess.PIPE).stdout


def worst(got, expected):
    """Largest channel difference; a fully transparent pixel shows no colour, only its alpha."""
    most = 0
    for i in range(0, len(expected), 4):
        channels = range(4) if expected[i + 3] else (3,)
        for k in channels:
            most = max(most, abs(got[i + k] - expected[i + k]))
    return most


def psnr(rgb, rgba):
    src = bytes(v for i, v in enumerate(rgba) if i % 4 != 3)
    mse = sum((x - y) ** 2 for x, y in zip(rgb, src)) / len(src)
    return float("inf") if mse == 0 else 10 * math.log10(255 * 255 / mse)


def check_jpeg(path, w, h, expected):
    errors = []
    ppm = subprocess.run(["djpeg", "-ppm", path], check=True, stdout=subprocess.PIPE).stdout
    with Image.open(io.BytesIO(ppm)) as im:
        if im.size != (w, h):
            errors.append("djpeg size %s" % (im.size,))
        elif psnr(im.convert("RGB").tobytes(), expected) <= 35:
            errors.append("djpeg PSNR %.1f dB" % psnr(im.convert("RGB").tobytes(), expected))
    with Image.open(path) as im:
        if im.format != "JPEG" or im.size != (w, h):
            errors.append("Pillow reads %s %s" % (im.format, im.size))
        elif psnr(im.convert("RGB").tobytes(), expected) <= 35:
            errors.append("Pillow PSNR %.1f dB" % psnr(im.convert("RGB").tobytes(), expected))
    return errors


def main():
    folder = sys.argv[1]
    need_jpeg = "--jpeg" in sys.argv[2:]
    infos = sorted(glob.glob(os.path.join(folder, "*.info")))
    if not infos:
        print("no written files in", folder)
        return 1
    failed, saw_jpeg = 0, False
    for info in infos:
        path = info[:-len(".info")]
        with open(info) as f:
            w, h, readers, tolerance = f.read().split()
        w, h, tolerance = int(w), int(h), int(tolerance)
        with open(path + ".rgba", "rb") as f:
            expected = f.read()
        errors = []
        for reader in readers.split(","):
            try:
                if reader == "jpeg":
                    saw_jpeg = True
                    errors += check_jpeg(path, w, h, expected)
                    continue
                got = pil_rgba(path) if reader == "pil" else im_rgba(path)
                if len(got) == w * h * 4 < len(expected):
                    expected_here = expected[:len(got)]  # a reader of the first level only
                else:
                    expected_here = expected
                if len(got) != len(expected_here):
                    errors.append("%s: %d bytes, expected %d" % (reader, len(got), len(expected)))
                elif worst(got, expected_here) > tolerance:
                    errors.append("%s: differs by %d" % (reader, worst(got, expected_here)))
            except Exception as e:  # a reader that cannot open the file fails the check
                errors.append("%s: %s" % (reader, e))
        print("%-28s %s" % (os.path.basename(path), "; ".join(errors) or "ok"))
        failed += bool(errors)
    if need_jpeg and not saw_jpeg:
        print("no JPEG file was written")
        failed += 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
