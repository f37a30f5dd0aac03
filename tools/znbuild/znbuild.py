#!/usr/bin/env python3
"""Writer of "Zones" map chunks (packed and expanded) from fields, with the
answers the zone tests check, computed here: coverage rasters of
axis-aligned rectangles, point-in-polygon answers by ray casting, and the
items the population places in fully covered cells (MINSTD draws, 48271
modulo 2^31 - 1).

    znbuild.py <folder>      writes the test chunks, a map file with a Zones
                             chunk and the expected answers, and the sprite
                             model and texture of the zone draw test
    znbuild.py seeds <folder> writes the seeds of ZnDataFuzz (fuzz/seeds/ZnDataFuzz;
                             committed)
"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'mapbuild'))
import mapbuild  # noqa: E402  (the map file's riff and chunk keys)
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'mdlbuild'))
import mdlbuild  # noqa: E402  (the model file's chunks)

MAGIC = 0x59220320


def u8(v): return struct.pack('<B', v)
def u16(v): return struct.pack('<H', v)
def u32(v): return struct.pack('<I', v & 0xFFFFFFFF)
def i32(v): return struct.pack('<i', v)
def f32(v): return struct.pack('<f', v)


def f32r(v):
    """v rounded to single precision."""
    return struct.unpack('<f', struct.pack('<f', v))[0]


# ---- Fields --------------------------------------------------------------------------

class Entry:
    def __init__(self, radius, density=1.0, pattern=4, spread=0.0, band=1, clearance=0.0,
                 weights=(1.0,), flags=(1,)):
        self.radius, self.density, self.pattern, self.spread = radius, density, pattern, spread
        self.band, self.clearance = band, clearance
        self.weights, self.flags = list(weights), list(flags)


def def_arrays(entries, counts=None):
    """The 25M + 8V array bytes of a definition."""
    m = len(entries)
    out = b''.join(u32(e.band) for e in entries)
    out += b''.join(f32(e.radius) for e in entries)
    out += b''.join(f32(e.clearance) for e in entries)
    out += b''.join(f32(e.density) for e in entries)
    out += b''.join(f32(e.spread) for e in entries)
    out += b''.join(u8(e.pattern) for e in entries)
    counts = counts if counts is not None else [len(e.weights) for e in entries]
    out += b''.join(u32(c) for c in counts)
    out += b''.join(f32(w) for e in entries for w in e.weights)
    out += b''.join(u32(f) for e in entries for f in e.flags)
    assert len(out) == 25 * m + 8 * sum(len(e.weights) for e in entries)
    return out


def def_expanded(did, entries, v=None, counts=None):
    v = v if v is not None else sum(len(e.weights) for e in entries)
    return u32(did) + u32(len(entries)) + u32(v) + def_arrays(entries, counts)


def def_packed(did, name, entries):
    v = sum(len(e.weights) for e in entries)
    return (u32(did) + name.encode('utf-16-le') + b'\0\0' + u32(len(entries)) + u32(v) +
            def_arrays(entries))


def section(sid, payload): return u8(sid) + u32(len(payload)) + payload


def sprites(indices, codes):
    n = len(indices)
    out = u8(n) + b''.join(u32(i) for i in indices)
    for k in range(0, n, 2):
        lo = codes[k]
        hi = codes[k + 1] if k + 1 < n else 0
        out += u8(lo | hi << 4)
    assert len(out) == 1 + 4 * n + (n + 1) // 2
    return out


def zone_expanded(did, seed, altitude, points, offset, rect):
    out = u32(did) + u8(seed) + f32(altitude) + u32(len(points))
    out += b''.join(f32(x) + f32(y) for x, y in points)
    out += u32(offset) + b''.join(i32(v) for v in rect)
    assert len(out) == 33 + 8 * len(points)
    return out


def zone_packed(did, seed, code, points):
    out = u32(did) + u8(seed) + u16(code) + u32(len(points))
    out += b''.join(f32(x) + f32(y) for x, y in points)
    assert len(out) == 11 + 8 * len(points)
    return out


def expanded(defs, sprite_bytes, zones, coverage):
    out = u32(MAGIC) + u32(10)
    out += section(1, u32(len(defs)) + b''.join(defs))
    out += section(2, sprite_bytes)
    out += section(3, u32(len(zones)) + b''.join(zones))
    out += section(4, coverage)
    out += section(255, b'')
    return out


def packed(defs, sprite_bytes, zones):
    out = u32(MAGIC) + u8(10)
    out += u8(1) + u32(0) + u32(len(defs)) + b''.join(defs)
    out += section(2, sprite_bytes)
    out += u8(3) + u32(0) + u32(len(zones)) + b''.join(zones)
    out += section(255, b'')
    return out


# ---- Answers ---------------------------------------------------------------------------

def rect_coverage(x0, y0, x1, y1, map_rect):
    """Raster and cell rectangle of an axis-aligned rectangle zone whose edges
    lie off the 192-unit grid: 3 for cells wholly inside, 1 for cells it
    overlaps, 0 elsewhere."""
    cx0 = math.floor(max(x0, map_rect[0]) / 192)
    cy0 = math.floor(max(y0, map_rect[1]) / 192)
    cx1 = math.ceil(min(x1, map_rect[2]) / 192)
    cy1 = math.ceil(min(y1, map_rect[3]) / 192)
    width = (cx1 - cx0 + 3) // 4 * 4
    raster = bytearray()
    for y in range(cy0, cy1):
        row = [0] * width
        for i in range(width):
            x = cx0 + i
            a, b, c, d = x * 192, y * 192, x * 192 + 192, y * 192 + 192
            if a >= x0 and c <= x1 and b >= y0 and d <= y1:
                row[i] = 3
            elif a < x1 and c > x0 and b < y1 and d > y0:
                row[i] = 1
        for k in range(0, width, 4):
            raster.append(row[k] << 6 | row[k + 1] << 4 | row[k + 2] << 2 | row[k + 3])
    return bytes(raster), (cx0, cy0, cx0 + width, cy1)


def inside(points, x, y):
    """Ray casting: whether (x, y) lies inside the polygon."""
    n, c = len(points), False
    for i in range(n):
        (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
        if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
            c = not c
    return c


class Minstd:
    def __init__(self, seed):
        self.state = seed if seed else 123459876
        self.unreduced = False

    def next(self):
        # The client's generator takes one 32-bit step, u = s x 48271 - (s /
        # 44488) x (2^31 - 1); where u falls below 0 it adds 2^31 rather than
        # 2^31 - 1 (Random.h: one more than this step), and u at or above
        # 2^31 - 1 is not reduced. Sequences with such a step are marked.
        u = self.state * 48271 - self.state // 44488 * 2147483647
        if u < 0 or u >= 2147483647:
            self.unreduced = True
        self.state = self.state * 48271 % 2147483647
        if self.state == 0:
            self.state = 123459876
        return self.state

    def float_b(self):
        return self.next() / 2147483648.0


def cell_seed(cx, cy, level, zone_seed):
    m = 0xFFFFFFFF
    return (((((cx << 4) ^ cy) << 8 ^ level) << 12) ^ zone_seed) & m


POINTS = [(0.6, 0.8), (0.8, 0.2), (0.4, 0.4), (0.0, 0.6), (0.2, 0.0)]


def level0_items(cx, cy, zone_seed, radius, density):
    """Items of a level-0 cell wholly inside its zone for a pattern-0 entry
    with one variant that skips the ground tests: (point, x, y, angle)."""
    s = 96.0
    g = Minstd(cell_seed(cx, cy, 0, zone_seed))
    span = f32r(0.4 * s) - 2 * radius
    out = []
    for i, (fx, fy) in enumerate(POINTS):
        v = f32r(g.float_b())
        q = f32r(g.float_b())
        if q > f32r(v * f32r(density)):
            continue
        jx = g.float_b() * span + radius
        jy = g.float_b() * span + radius
        g.float_b()  # the variant's draw
        angle = f32r(g.float_b()) * 6.2831855
        out.append((i, cx * s + s * fx + jx, cy * s + s * fy + jy, angle))
    return None if g.unreduced else out


# ---- The fixtures ----------------------------------------------------------------------

MAP_RECT = (-6144.0, -3072.0, 6144.0, 3072.0)
# Polygons run clockwise (x right, y up): the inside lies right of each edge.
TRIANGLE = [(100.0, 100.0), (400.0, 700.0), (900.0, 150.0)]
# An axis-aligned rectangle off the 192-unit grid.
BOX = (-1000.0, -700.0, 1300.0, 900.0)
L_SHAPE = [(-500.0, -500.0), (-500.0, 900.0), (100.0, 900.0), (100.0, 100.0), (700.0, 100.0),
           (700.0, -500.0)]
POP_SEED = 77
POP_RADIUS = 3.0
POP_DENSITY = 0.6


def box_points(b):
    x0, y0, x1, y1 = b
    return [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]


def write_fixtures(folder):
    os.makedirs(folder, exist_ok=True)

    def put(name, data):
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)

    def put_text(name, lines):
        with open(os.path.join(folder, name), 'w') as f:
            f.write('\n'.join(lines) + '\n')

    # Packed: the triangle, the box and a 101-point zone, at three altitude codes.
    circle = [(2000 + 300 * math.cos(k * 2 * math.pi / 101), -300 * math.sin(k * 2 * math.pi / 101))
              for k in range(101)]
    zones = [(1, 5, 0, TRIANGLE), (0, 6, 65535, circle), (1, 7, 32768, box_points(BOX))]
    defs = [def_packed(1, 'meadow', [Entry(4.0)])]
    spr = sprites([0], [3])
    put('triangle-packed.zn', packed(defs, spr, [zone_packed(d, s, c, p) for d, s, c, p in zones]))
    # Its expansion as the bloat must write it: coverage of the box from the
    # rectangle classification; the triangle's raster comes first, so only
    # the box's raster and rectangle are given here (offset of the box).
    box_raster, box_rect = rect_coverage(*BOX, MAP_RECT)
    lines = ['box_rect %d %d %d %d' % box_rect, 'box_raster ' + box_raster.hex()]
    for code in (0, 32768, 65535):
        lines.append('altitude %d %.9g' % (code, f32r(f32r(code * 0.76293945) - 25000.0)))
    put_text('triangle-packed.txt', lines)

    # Expanded: 100 points kept, 101 skipped, a zone after them still read.
    ring = [[(3000 + 200 * math.cos(k * 2 * math.pi / n), -200 * math.sin(k * 2 * math.pi / n))
             for k in range(n)] for n in (100, 101)]
    raster, rect = rect_coverage(*BOX, MAP_RECT)
    zs = [zone_expanded(1, 1, 2.5, ring[0], 0, (0, 0, 0, 0)),
          zone_expanded(1, 2, 9.0, ring[1], 0, (0, 0, 0, 0)),
          zone_expanded(1, 3, 3.5, box_points(BOX), 0, rect)]
    put('points.zn', expanded([def_expanded(1, [Entry(4.0)])], sprites([0], [3]), zs, raster))

    # The L-shaped zone and points with their ray-casting answers.
    lr, lrect = rect_coverage(-500.0, -500.0, 700.0, 900.0, MAP_RECT)
    put('lshape.zn', expanded([], sprites([], []),
                              [zone_expanded(0, 0, 0.0, L_SHAPE, 0, lrect)], lr))
    samples = []
    for y in range(-580, 1000, 37):
        for x in range(-590, 800, 41):
            samples.append('%d %d %d' % (x, y, 1 if inside(L_SHAPE, x, y) else 0))
    put_text('lshape.txt', samples)

    # Population: the box with one level-0 entry of pattern 0, and the items
    # of every level-0 cell whose 192-unit coverage cell is wholly inside.
    entry = Entry(POP_RADIUS, density=POP_DENSITY, pattern=0, flags=(1,))
    pop = expanded([def_expanded(1, [entry])], sprites([0], [3]),
                   [zone_expanded(1, POP_SEED, 0.0, box_points(BOX), 0, box_rect)], box_raster)
    put('pop.zn', pop)
    lines = []
    x0, y0, x1, y1 = BOX
    for cy in range(math.floor(y0 / 96), math.ceil(y1 / 96)):
        for cx in range(math.floor(x0 / 96), math.ceil(x1 / 96)):
            # Seeds from 2^31 - 1 up lie outside the generator's modulus:
            # the answers keep to cells whose seed lies inside it.
            if cell_seed(cx, cy, 0, POP_SEED) >= 2147483647:
                continue
            kx, ky = cx >> 1, cy >> 1
            if not (kx * 192 >= x0 and kx * 192 + 192 <= x1 and ky * 192 >= y0 and
                    ky * 192 + 192 <= y1):
                continue
            items = level0_items(cx, cy, POP_SEED, POP_RADIUS, POP_DENSITY)
            if items is None:
                continue
            lines.append('cell %d %d %d %s' % (cx, cy, len(items), ' '.join(
                '%d %.4f %.4f %.6f' % it for it in items)))
    put_text('pop.txt', lines)

    # Obstacles: one level-2 entry (radius 20, pattern 4, density 1) over the
    # box; each level-2 cell's five points at the fixed jitter span + r, kept
    # where the circle lies inside the box (a 384-unit cell wholly inside
    # keeps all five).
    obst = Entry(20.0, density=1.0, pattern=4, flags=(1,))
    put('obstacles.zn', expanded([def_expanded(1, [obst])], sprites([], []),
                                 [zone_expanded(1, 9, 0.0, box_points(BOX), 0, box_rect)],
                                 box_raster))
    lines = []
    size, r = 384.0, 20.0
    j = f32r(0.4 * size) - 2 * r + r

    def cover_value(x, y):  # a 192-unit cell against the box
        a, b, c, d = x * 192, y * 192, x * 192 + 192, y * 192 + 192
        if a >= x0 and c <= x1 and b >= y0 and d <= y1:
            return 3
        return 1 if a < x1 and c > x0 and b < y1 and d > y0 else 0

    bx0, by0, bx1, by1 = box_rect
    for cy in range(math.floor(y0 / size), math.ceil(y1 / size)):
        for cx in range(math.floor(x0 / size), math.ceil(x1 / size)):
            xs = range(max(2 * cx, bx0), min(2 * cx + 2, bx1))
            ys = range(max(2 * cy, by0), min(2 * cy + 2, by1))
            values = [cover_value(x, y) for y in ys for x in xs]
            clipped = len(xs) != 2 or len(ys) != 2
            if not values or 1 in values or 3 not in values:
                whole = False
                if not values or (1 not in values and 3 not in values):
                    continue
            else:
                whole = not clipped
            for fx, fy in POINTS:
                px, py = cx * size + size * fx + j, cy * size + size * fy + j
                if whole or (px - r >= x0 and px + r <= x1 and py - r >= y0 and py + r <= y1):
                    lines.append('%.3f %.3f' % (px, py))
    put_text('obstacles.txt', lines)

    # Clearance: the level-2 entry above with clearance 100 and a level-1
    # entry (radius 10, pattern 4, density 1) in the same zone: a level-1
    # item stays farther than 100 + 10 from the items of its parent cell and
    # from one neighbour's item (quarter 1: point 0 of the cell below;
    # quarter 0: point 1 of the cell to the left).
    obst_c = Entry(20.0, density=1.0, pattern=4, clearance=100.0, flags=(1,))
    fine = Entry(10.0, density=1.0, pattern=4, flags=(1,))
    put('clearance.zn', expanded([def_expanded(1, [obst_c, fine])], sprites([], []),
                                 [zone_expanded(1, 9, 0.0, box_points(BOX), 0, box_rect)],
                                 box_raster))

    def cell_items(level, r, cx, cy):
        """{point: (x, y)} of a pattern-4 entry's cell over the box."""
        size = 96.0 * (1 << level)
        k = 1 << (level - 1)
        xs = range(max(cx * k, bx0), min(cx * k + k, bx1))
        ys = range(max(cy * k, by0), min(cy * k + k, by1))
        values = [cover_value(x, y) for y in ys for x in xs]
        if not values or 1 in values:
            whole = False
            if not values or 3 not in values and 1 not in values:
                return {}
        else:
            whole = len(xs) == k and len(ys) == k
            if 3 not in values:
                return {}
        j = f32r(0.4 * size) - 2 * r + r
        out = {}
        for i, (fx, fy) in enumerate(POINTS):
            px, py = cx * size + size * fx + j, cy * size + size * fy + j
            if whole or (px - r >= x0 and px + r <= x1 and py - r >= y0 and py + r <= y1):
                out[i] = (px, py)
        return out

    lines = []
    coarse = {}
    for cy in range(math.floor(y0 / 384) - 1, math.ceil(y1 / 384) + 1):
        for cx in range(math.floor(x0 / 384) - 1, math.ceil(x1 / 384) + 1):
            coarse[(cx, cy)] = cell_items(2, 20.0, cx, cy)
            for p in coarse[(cx, cy)].values():
                lines.append('2 %.3f %.3f' % p)
    reach = (100.0 + 10.0) ** 2
    for cy in range(math.floor(y0 / 192), math.ceil(y1 / 192)):
        for cx in range(math.floor(x0 / 192), math.ceil(x1 / 192)):
            q = (cx & 1) + 2 * (cy & 1)
            px, py = cx >> 1, cy >> 1
            blockers = list(coarse.get((px, py), {}).values())
            if q == 1 and py > -8 and 0 in coarse.get((px, py - 1), {}):
                blockers.append(coarse[(px, py - 1)][0])
            elif q == 0 and px > -16 and 1 in coarse.get((px - 1, py), {}):
                blockers.append(coarse[(px - 1, py)][1])
            for p in cell_items(1, 10.0, cx, cy).values():
                if all((p[0] - b[0]) ** 2 + (p[1] - b[1]) ** 2 >= reach for b in blockers):
                    lines.append('1 %.3f %.3f' % p)
    put_text('clearance.txt', lines)

    # Three sprites: 2 size bytes (codes 0, 5, 15), and the same with one cut.
    three = Entry(4.0, weights=(0.3, 0.6, 1.0), flags=(1, 1, 1))
    d3 = [def_expanded(1, [three])]
    put('sprites3.zn', expanded(d3, sprites([0, 1, 2], [0, 5, 15]), [], b''))
    put('sprites3-cut.zn', expanded(d3, sprites([0, 1, 2], [0, 5, 15])[:-1], [], b''))

    # Damaged chunks, each refused by the import; one name a variant.
    tri = zone_expanded(1, 1, 0.0, TRIANGLE, 0, (0, 0, 0, 0))
    ok_def = def_expanded(1, [Entry(4.0)])
    bad = {
        'dup-id': ([ok_def, ok_def], [tri], b''),
        'spread': ([def_expanded(1, [Entry(4.0, spread=0.6)])], [tri], b''),
        'negative-spread': ([def_expanded(1, [Entry(4.0, spread=-0.1)])], [tri], b''),
        'pattern': ([def_expanded(1, [Entry(4.0, pattern=5)])], [tri], b''),
        'variants': ([def_expanded(1, [Entry(4.0, weights=[1.0] * 256, flags=[1] * 256)])], [tri],
                     b''),
        'totals': ([def_expanded(1, [Entry(4.0)], v=2)], [tri], b''),
        'sizes': ([u32(1) + u32(0x0A3D70A4) + u32(0)], [tri], b''),
        'big-id': ([def_expanded(70000, [Entry(4.0)])], [tri], b''),
        'nan-radius': ([def_expanded(1, [Entry(float('nan'))])], [tri], b''),
        'zone-def': ([ok_def], [zone_expanded(9, 1, 0.0, TRIANGLE, 0, (0, 0, 0, 0))], b''),
        'coverage': ([ok_def], [zone_expanded(1, 1, 0.0, TRIANGLE, 0, (0, 0, 4, 2))], b'\0'),
        'cover-width': ([ok_def], [zone_expanded(1, 1, 0.0, TRIANGLE, 0, (0, 0, 5, 1))], b'\0\0'),
        'nan-point': ([ok_def], [zone_expanded(1, 1, 0.0, [(float('nan'), 0.0)] + TRIANGLE[1:], 0,
                                               (0, 0, 0, 0))], b''),
    }
    names = []
    for key, (ds, zs, cov) in sorted(bad.items()):
        sp = sprites([5], [0]) if key == 'name-index' else sprites([], [])
        put('bad-%s.zn' % key, expanded(ds, sp, zs, cov))
        names.append(key)
    put('bad-name-index.zn', expanded([ok_def], sprites([5], [0]), [tri], b''))

    # Zones of two points and of none have no inside: the import skips them
    # and reads the triangle after them; the bloat writes them as read.
    short = [zone_expanded(1, 2, 0.0, TRIANGLE[:2], 0, (0, 0, 0, 0)),
             zone_expanded(0, 3, 0.0, [], 0, (0, 0, 0, 0)), tri]
    put('short-zones.zn', expanded([ok_def], sprites([], []), short, b''))
    put('short-zones-packed.zn', packed(
        [def_packed(1, 'meadow', [Entry(4.0)])], sprites([], []),
        [zone_packed(1, 2, 32768, TRIANGLE[:2]), zone_packed(0, 3, 32768, []),
         zone_packed(1, 4, 32768, TRIANGLE)]))
    names.append('name-index')
    put_text('bad.txt', names)

    # A map file with the population chunk (its one variant names "grass.mdl").
    chunks = [(mapbuild.HEADER, mapbuild.header(), None),
              (mapbuild.PARAMS, mapbuild.params(MAP_RECT, 2 << 24, (1, 2, 3, 4)), None),
              (mapbuild.ZONES, pop, ['grass.mdl'])]
    put('zones.map', mapbuild.map_file(chunks, 2))
    damaged = bytearray(pop)
    damaged[4] = 9  # version 9
    chunks[2] = (mapbuild.ZONES, bytes(damaged), ['grass.mdl'])
    put('zones-refused.map', mapbuild.map_file(chunks, 2))
    put('zones-none.map', mapbuild.map_file(chunks[:2], 2))
    # The draw test's map: the same zones whose sprite is the cluster model
    # of archive file SPRITE_MODEL_ID, textured by file SPRITE_TEXTURE_ID.
    chunks[2] = (mapbuild.ZONES, pop, [mapbuild.archive_name(SPRITE_MODEL_ID)])
    put('zones-sprite.map', mapbuild.map_file(chunks, 2))
    put('sprite.mdl', sprite_model(mapbuild.archive_name(SPRITE_TEXTURE_ID)))
    put('sprite.dds', sprite_texture())


# Archive ids of the draw test's sprite model and its texture.
SPRITE_MODEL_ID, SPRITE_TEXTURE_ID = 0x3601, 0x3602
# The sprite texture: 32 x 16 (the sprites section's size code 3), opaque,
# its left half pure red (RGB565 0xF800) and its right half pure green (0x07E0).
SPRITE_LEFT, SPRITE_RIGHT = 0xF800, 0x07E0


def sprite_model(texture):
    """A cluster model: one material (no culling), one quad standing on the
    ground like the zones' placeholder, 32 wide from x -16 to 16 and 32 tall
    (z 0 up to -32), u running along x."""
    quad = mdlbuild.vertices_pnt([(-16, 0, 0, 0, 1), (-16, 0, -32, 0, 0),
                                  (16, 0, 0, 1, 1), (16, 0, -32, 1, 0)])
    material = mdlbuild.stage_material(blend=1, stages=[mdlbuild.stage(flags=0, op=4)])
    geom = mdlbuild.basic_geometry(materials=[material], model_flags=0,
                                   meshes=[mdlbuild.mesh([0, 1, 2, 2, 1, 3], quad)])
    return mdlbuild.model(geom=geom, skel=mdlbuild.skeleton(), textures=[texture])


def sprite_texture():
    """A plain DDS file, DXT3, one level: 8 x 4 blocks, opaque, each block
    one colour (both colours equal, indices 0)."""
    width, height = 32, 16
    blocks = b''
    for by in range(height // 4):
        for bx in range(width // 4):
            c = SPRITE_LEFT if bx < width // 8 else SPRITE_RIGHT
            blocks += b'\xff' * 8 + struct.pack('<HHI', c, c, 0)
    header = struct.pack('<4s7I44s2I4s5I5I', b'DDS ', 124, 0x1007 | 0x80000, height, width,
                         len(blocks), 0, 1, bytes(44), 32, 0x4, b'DXT3', 0, 0, 0, 0, 0,
                         0x1000, 0, 0, 0, 0)
    return header + blocks


def write_seeds(folder):
    os.makedirs(folder, exist_ok=True)
    tmp = os.path.join(folder, '.tmp')
    write_fixtures(tmp)
    # The fuzz target's first byte: 0 packed (bloated, then imported), 1 expanded.
    for name, mode in (('triangle-packed.zn', 0), ('points.zn', 1), ('lshape.zn', 1),
                       ('pop.zn', 1), ('sprites3.zn', 1), ('short-zones-packed.zn', 0),
                       ('short-zones.zn', 1)):
        with open(os.path.join(tmp, name), 'rb') as f:
            data = f.read()
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(bytes([mode]) + data)
    for name in os.listdir(tmp):
        os.remove(os.path.join(tmp, name))
    os.rmdir(tmp)


def main(argv):
    if len(argv) == 3 and argv[1] == 'seeds':
        write_seeds(argv[2])
    elif len(argv) == 2:
        write_fixtures(argv[1])
    else:
        sys.exit(__doc__)


if __name__ == '__main__':
    main(sys.argv)
