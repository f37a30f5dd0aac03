#!/usr/bin/env python3
"""Writes the terrain texture test sources: plain DDS files, DXT3, one level.

  pattern.dds  256 x 256: every block its own alpha and colours, so that
               quadrants, turns and levels can be told apart
  solid.dds    256 x 256: every block alpha 15, colours 0x4A69 / 0x4A69
  small.dds    128 x 128: a source the terrain refuses
  red.dds      256 x 256: opaque pure red (RGB565 0xF800)
  blue.dds     256 x 256: pure blue (0x001F), every alpha 8 of 15

Usage: trntexbuild.py <output folder>
"""
import os
import struct
import sys

DDSD = 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000


def dds(width, height, blocks):
    header = struct.pack(
        "<4s7I44s2I4s5I5I",
        b"DDS ", 124, DDSD, height, width, len(blocks), 0, 1, bytes(44),
        32, 0x4, b"DXT3", 0, 0, 0, 0, 0,
        0x1000, 0, 0, 0, 0)
    return header + blocks


def pattern_block(bx, by):
    # Alpha: 16 nibbles from the block position and texel index.
    nibbles = [(bx + by * 3 + i) & 15 for i in range(16)]
    alpha = bytes(nibbles[2 * k] | nibbles[2 * k + 1] << 4 for k in range(8))
    c0 = ((bx * 4) & 31) << 11 | ((by * 4) & 63) << 5 | ((bx + by) & 31)
    c1 = (31 - (bx & 31)) << 11 | (63 - (by & 63)) << 5 | (by & 31)
    indices = (0x1B * (bx + 1) + 0xE4 * (by + 1) * 0x01010101) & 0xFFFFFFFF
    return alpha + struct.pack("<HHI", c0, c1, indices)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    pattern = b"".join(pattern_block(bx, by) for by in range(64) for bx in range(64))
    solid_block = bytes([0xFF] * 8) + struct.pack("<HHI", 0x4A69, 0x4A69, 0)
    files = {
        "pattern.dds": dds(256, 256, pattern),
        "solid.dds": dds(256, 256, solid_block * 4096),
        "small.dds": dds(128, 128, solid_block * 1024),
        "red.dds": dds(256, 256, (bytes([0xFF] * 8) + struct.pack("<HHI", 0xF800, 0xF800, 0)) * 4096),
        "blue.dds": dds(256, 256, (bytes([0x88] * 8) + struct.pack("<HHI", 0x001F, 0x001F, 0)) * 4096),
    }
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
