#!/usr/bin/env python3
"""Regenerates the DXT decoder fixtures of the image tests.

Writes, for DXT1, DXT3 and DXT5, a 16x16 image of pseudo-random blocks
(<name>.blocks, the raw blocks) and what Pillow's decoder makes of it
(<name>.rgba, bytes R, G, B, A row by row) into tests/Engine/graphics/Img/data.
Half of the colour blocks are in three-colour order (c0 <= c1) and half of the
interpolated alpha blocks in six-value order (a0 <= a1).

Needs Pillow (Debian: python3-pil). Usage: tools/gen_dxt_fixtures.py
"""
import io
import os
import random
import struct

from PIL import Image

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "Engine", "graphics", "Img", "data")
W = H = 16


def colour_block(rng, three):
    c0, c1 = rng.randrange(65536), rng.randrange(65536)
    if three != (c0 <= c1):
        c0, c1 = c1, c0
    if not three and c0 == c1:
        c1 = c0 - 1 if c0 else 1
        c0, c1 = max(c0, c1), min(c0, c1)
    return struct.pack("<HHI", c0, c1, rng.randrange(1 << 32))


def alpha8_block(rng, six):
    a0, a1 = rng.randrange(256), rng.randrange(256)
    if six != (a0 <= a1):
        a0, a1 = a1, a0
    codes = rng.randrange(1 << 48)
    return bytes([a0, a1]) + codes.to_bytes(6, "little")


def make(fourcc, seed):
    rng = random.Random(seed)
    data = b""
    for i in range((W // 4) * (H // 4)):
        if fourcc == b"DXT3":
            data += rng.randrange(1 << 64).to_bytes(8, "little")
        elif fourcc == b"DXT5":
            data += alpha8_block(rng, i % 2 == 1)
        data += colour_block(rng, fourcc == b"DXT1" and i % 2 == 1)
    return data


def dds(fourcc, blocks):
    header = struct.pack("<4sIIIIIII", b"DDS ", 124, 0x81007, H, W, len(blocks), 0, 1)
    header += b"\0" * 44
    header += struct.pack("<II4sIIIII", 32, 4, fourcc, 0, 0, 0, 0, 0)
    header += struct.pack("<IIIII", 0x1000, 0, 0, 0, 0)
    return header + blocks


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, fourcc, seed in (("dxt1", b"DXT1", 1), ("dxt3", b"DXT3", 3), ("dxt5", b"DXT5", 5)):
        blocks = make(fourcc, seed)
        img = Image.open(io.BytesIO(dds(fourcc, blocks))).convert("RGBA")
        assert img.size == (W, H)
        with open(os.path.join(OUT, name + ".blocks"), "wb") as f:
            f.write(blocks)
        with open(os.path.join(OUT, name + ".rgba"), "wb") as f:
            f.write(img.tobytes())


if __name__ == "__main__":
    main()
