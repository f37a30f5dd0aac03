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

  place-icon.tga    the world map's icon of an outpost (archive file 175147,
                    the icon list of map types 1, 12 and 15): 128 x 64, two
                    64 x 64 cells, a walled square with a gate and a banner
                    on a transparent ground; the second (under the mouse)
                    brighter.
  marker-icon.tga   the icon of the game server's map markers (archive file
                    0x3608) on the compass and the map window: 32 x 32, a
                    gold diamond with a dark rim on a transparent ground.
  picture-<map>.tga a map's picture (its map row's word 5, the world map's
                    info pane): 128 x 128, the map seen from above; outpost:
                    the paved square in its walls on grass by the sea, area:
                    green hills around a lake.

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


def place_icon_pixel(x, y):
    cell, x = x // 64, x % 64
    lift = 1.25 if cell else 1.0

    def lit(r, g, b, a=255):
        return (min(255, int(r * lift)), min(255, int(g * lift)), min(255, int(b * lift)), a)
    # The banner on its pole above the square's top-left corner.
    if x == 18 and 4 <= y <= 22:
        return lit(70, 50, 30)
    if 19 <= x <= 30 and 5 <= y <= 12:
        return lit(200, 40, 40)
    # The walls: a square ring with the gate open in the top side.
    if 14 <= x <= 50 and 22 <= y <= 58:
        wall = x < 18 or x > 46 or y < 26 or y > 54
        if wall and not (y < 26 and 28 <= x <= 36):
            return lit(190, 180, 160)
        if not wall:
            return lit(150, 150, 145) if (x // 4 + y // 4) % 2 else lit(130, 130, 126)
    return (0, 0, 0, 0)


def map_picture_pixel(kind):
    def pixel(x, y):
        if kind == "outpost":
            if y > 104:  # the sea beyond the south shore
                return (40, 90, 140, 255)
            if 34 <= x <= 94 and 30 <= y <= 90:
                if x < 38 or x > 90 or y < 34 or y > 86:
                    return (200, 190, 170, 255) if not (y < 34 and 56 <= x <= 72) else (120, 96, 64, 255)
                return (150, 148, 140, 255) if (x // 6 + y // 6) % 2 else (136, 134, 128, 255)
            if 56 <= x <= 72 and y < 30:  # the road out of the gate
                return (120, 96, 64, 255)
            return (82 + (x * 7 + y * 3) % 16, 130 + (x * 5 + y * 11) % 18, 64, 255)
        # The area: hills shaded by height, a lake in the middle.
        import math
        d = math.hypot(x - 70, y - 60)
        if d < 22:
            return (40, 100, 150, 255)
        if d < 26:
            return (196, 180, 130, 255)
        h = 0.5 + 0.25 * math.sin(x / 11.0) * math.cos(y / 13.0) + 0.2 * math.sin((x + y) / 23.0)
        return (int(60 + 60 * h), int(110 + 70 * h), int(50 + 30 * h), 255)
    return pixel


def marker_icon_pixel(x, y):
    d = abs(x - 15.5) + abs(y - 15.5)
    if d <= 11:
        return (240, 196, 60, 255)
    if d <= 14:
        return (70, 40, 10, 255)
    return (0, 0, 0, 0)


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
    elif name == "place-icon.tga":
        data = tga(128, 64, place_icon_pixel)
    elif name == "marker-icon.tga":
        data = tga(32, 32, marker_icon_pixel)
    elif name.startswith("picture-"):
        data = tga(128, 128, map_picture_pixel(name[len("picture-"):-4]))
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
