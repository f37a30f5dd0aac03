#!/usr/bin/env python3
"""Draws the local world's map pictures as uncompressed 32-bit TGA files:

  tile-<x>-<y>.tga  a 512 x 512 high-detail tile of world 0's map: a ground
                    colour of its own with a lighter grid line every 64
                    texels and a dark one-texel border on every edge.
  mask.tga          the explored-area mask (archive file 52024): 64 x 64,
                    sampled at (m, m) with m the explored share; white with
                    alpha 255 x m, so that explored ground shows the tile
                    and unexplored ground is clear.
  arrow.tga         the player's arrow (archive file 23867): 64 x 64, a white
                    triangle pointing up on a transparent ground.
  trail.tga         a dot of the footprint trail (archive file 66630): 16 x 16,
                    a pale yellow disc on a transparent ground.
  middle.tga        world 0's middle level: 512 x 512, the whole map in the
                    tiles' ground colours, darker.
  overview.tga      world 0's overview level: 128 x 128, the same at 4 texels
                    an explored-area cell.
  pattern.tga       the pattern over the map (archive file 72168): 64 x 64;
                    what lies below keeps one minus its colour, so it is
                    black with faint lines that shade the ground a little.
  clouds.tga        the world map's second scrolling background (archive
                    file 72304): 64 x 64, black with faint soft blobs that
                    shade the ground like passing clouds.

Usage: maptiles.py <out file>   (the kind follows from the file name)
"""
import os
import struct
import sys

TILE = 512
# Ground colours (r, g, b) of the tiles by (x, y).
GROUND = {(0, 0): (92, 140, 70), (1, 0): (150, 130, 80), (0, 1): (70, 110, 150),
          (1, 1): (130, 90, 120)}


def tga(width, height, pixel):
    """A top-left origin 32-bit TGA; pixel(x, y) gives (r, g, b, a)."""
    head = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 32, 8 | 0x20)
    rows = bytearray()
    for y in range(height):
        for x in range(width):
            r, g, b, a = pixel(x, y)
            rows += bytes((b, g, r, a))
    return head + bytes(rows)


def tile_pixel(colour):
    def pixel(x, y):
        if x == 0 or y == 0 or x == TILE - 1 or y == TILE - 1:
            return (20, 20, 20, 255)
        if x % 64 == 0 or y % 64 == 0:
            return tuple(min(255, c + 60) for c in colour) + (255,)
        return colour + (255,)
    return pixel


def mask_pixel(x, y):
    return (255, 255, 255, ((x + y) * 255) // 126)


def arrow_pixel(x, y):
    # The tip at the top middle, the base across row 56.
    if 8 <= y <= 56:
        half = (y - 8) * 24 // 48
        if abs(x - 32) <= half:
            return (255, 255, 255, 255)
    return (255, 255, 255, 0)


def trail_pixel(x, y):
    # A disc of radius 6 around the middle.
    if (x - 7.5) ** 2 + (y - 7.5) ** 2 <= 36:
        return (255, 240, 150, 255)
    return (255, 240, 150, 0)


def level_pixel(size, shade):
    # The four tiles' ground colours over the square, scaled by shade.
    def pixel(x, y):
        colour = GROUND[(x * 2 // size, y * 2 // size)]
        return tuple(int(c * shade) for c in colour) + (255,)
    return pixel


def pattern_pixel(x, y):
    v = 24 if x % 16 == 0 or y % 16 == 0 else 0
    return (v, v, v, 255)


def clouds_pixel(x, y):
    v = 0
    for cx, cy, r in ((16, 20, 12), (44, 40, 14)):
        d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
        if d < r:
            v = max(v, int(40 * (1 - d / r)))
    return (v, v, v, 255)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    name = os.path.basename(argv[1])
    if name == "mask.tga":
        data = tga(64, 64, mask_pixel)
    elif name == "arrow.tga":
        data = tga(64, 64, arrow_pixel)
    elif name == "trail.tga":
        data = tga(16, 16, trail_pixel)
    elif name == "middle.tga":
        data = tga(512, 512, level_pixel(512, 0.7))
    elif name == "overview.tga":
        data = tga(128, 128, level_pixel(128, 0.85))
    elif name == "pattern.tga":
        data = tga(64, 64, pattern_pixel)
    elif name == "clouds.tga":
        data = tga(64, 64, clouds_pixel)
    elif name.startswith("tile-"):
        x, y = (int(v) for v in name[5:-4].split("-"))
        data = tga(TILE, TILE, tile_pixel(GROUND[(x, y)]))
    else:
        sys.stderr.write("maptiles: unknown picture %s\n" % name)
        return 2
    os.makedirs(os.path.dirname(os.path.abspath(argv[1])), exist_ok=True)
    with open(argv[1], "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
