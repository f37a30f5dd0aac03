#!/usr/bin/env python3
"""The local world's two maps and their content, made at build time.

  outpost   (instance type 0) a walled, paved square on low terrain: houses,
            a tower at each corner, crates and lamps, lights, a path map
            whose walls are the collision chunk's, ambience and music
  area      (instance type 1) 12,288 units across: hills to the north, a
            valley, a lake with water and a shore, sky, clouds, sun, fog
            and wind with two environment zones, zones that populate grass,
            bushes and stones, 30+ trees, rocks and ruins, occluders, a
            sight chunk built from the props, a path map, sound emitters and
            the ruined gate whose region leads back to the outpost

Every file is written here from its format's fields: the packed "Terrain"
chunk (heights through the 4 x 4 integer transform and a canonical Huffman
code per tile, texture ids, priorities and flags as bit lists), the packed
props and zones, the environment, water, shore, sound, light, locations
and path chunks through the map writer's field helpers (mapbuild.py), the
models through the packed model writer (mdlpack.py), the pictures through
worldart.py. Nothing is shared with the client's readers.

  worldmaps.py <out file>          the named file (its base name: see FILES)
  worldmaps.py fixtures <folder>   every file, and "<map>.expect" answers
                                   for the readback tests

The file ids, start points and portal region the world authority sends are
in WORLD below (and in the manifest's comment block beside the files).
"""

import heapq
import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import mapbuild as MB  # noqa: E402
import worldart as ART  # noqa: E402
sys.path.insert(0, os.path.join(HERE, '..', 'znbuild'))
import znbuild as ZN  # noqa: E402


def u8(v): return struct.pack('<B', v & 0xFF)
def u16(v): return struct.pack('<H', v & 0xFFFF)
def u32(v): return struct.pack('<I', v & 0xFFFFFFFF)
def f32(v): return struct.pack('<f', v)


# ---- Ids and places ------------------------------------------------------------------

# The world authority's facts of the two maps (file id: archive file of the
# packed map; start: where a character arrives, x, y, facing in degrees;
# portal: the region of the area that leads back to the outpost).
WORLD = {
    'outpost': {'map id': 1, 'file id': 0x3A00, 'instance type': 0,
                'rect': (-3072.0, -3072.0, 3072.0, 3072.0), 'start': (0, 600, 90)},
    'area': {'map id': 2, 'file id': 0x3A01, 'instance type': 1,
             'rect': (-6144.0, -6144.0, 6144.0, 6144.0), 'start': (-4300, 4300, 315),
             'portal': (-5200, 5200, 300)},
}

# Terrain ground pictures (DXT3 256 x 256) by texture index of the maps.
GROUND_IDS = {'grass': 0x3A10, 'rock': 0x3A11, 'sand': 0x3A12, 'dirt': 0x3A13, 'paving': 0x3A14}
# Prop and zone models (packed) and the picture each shows.
MODEL_IDS = {'pine': 0x3A20, 'oak': 0x3A21, 'rock-big': 0x3A22, 'rock-small': 0x3A23,
             'ruin-wall': 0x3A24, 'ruin-pillar': 0x3A25, 'house': 0x3A26, 'wall': 0x3A27,
             'tower': 0x3A28, 'crate': 0x3A29, 'lamp': 0x3A2A, 'tuft': 0x3A2B, 'bush': 0x3A2C,
             'stone': 0x3A2D}
PICTURE_IDS = {'bark': 0x3A40, 'stone': 0x3A41, 'masonry': 0x3A42, 'house': 0x3A43,
               'wood': 0x3A44, 'blade': 0x3A45, 'sky': 0x3A50, 'cloud': 0x3A51, 'sun': 0x3A52,
               'water': 0x3A53, 'surf': 0x3A54, 'grass': 0x3A46}
# The effect models the character views play: the level-up ring (file 9190).
EFFECT_IDS = {'levelup': 0x23E6, 'dart': 0x23E7, 'none': 0x23E8}
# The agent views' fixed effects: the glow under an item on the ground (file
# 23098) and the sparks of a blow landing (9172; 284021 for a blow on a
# casting target, 80843 for a heavy one).
EFFECT_IDS.update({'glow': 23098, 'impact': 9172, 'impact-cast': 284021,
                   'impact-heavy': 80843})
# The quest-complete effect (file 0x1047db3) that the last quest of a chain,
# a party's mission and a party's result play, each by its own animation.
EFFECT_IDS.update({'quest': 0x1047DB3})
QUEST_ANIMATIONS = (0xD08981E2, 0xEED59343, 0x36375250, 0x3000A470, 0xEFFC3528)
# The groundcover sprites (cluster models) of the area's zones.
SPRITE_IDS = {'grass': 0x3A2E}
SOUND_IDS = {'wind': 0x3A60, 'birds': 0x3A61, 'lake': 0x3A62, 'square': 0x3A63}
MODEL_PICTURE = {'pine': 'bark', 'oak': 'bark', 'rock-big': 'stone', 'rock-small': 'stone',
                 'ruin-wall': 'masonry', 'ruin-pillar': 'masonry', 'house': 'house',
                 'wall': 'masonry', 'tower': 'masonry', 'crate': 'wood', 'lamp': 'wood',
                 'tuft': 'blade', 'bush': 'bark', 'stone': 'stone'}

FILES = {}
FILES.update({'outpost-packed.map': WORLD['outpost']['file id'],
              'area-packed.map': WORLD['area']['file id']})
FILES.update({'ground-%s.dds' % k: v for k, v in GROUND_IDS.items()})
FILES.update({'prop-%s-packed.mdl' % k: v for k, v in MODEL_IDS.items()})
FILES.update({'sprite-%s-packed.mdl' % k: v for k, v in SPRITE_IDS.items()})
FILES.update({'pic-%s.tga' % k: v for k, v in PICTURE_IDS.items()})
FILES.update({'effect-%s-packed.mdl' % k: v for k, v in EFFECT_IDS.items()})
FILES.update({'sound-%s.mp3' % k: v for k, v in SOUND_IDS.items()})
# The loading screen's pictures of the maps (the map rows' regions 0 and 7:
# the loading screen's file ids for those images).
LOADING_IDS = {'outpost': 134761, 'area': 134765}
FILES.update({'loading-%s.dds' % k: v for k, v in LOADING_IDS.items()})


def name(file_id):
    return MB.archive_name(file_id)


# ---- Heights -----------------------------------------------------------------------

CELL = 96
WATER_LEVEL = 0.0  # the lake's surface: z = 0 (up is -z)
LAKE = (1800.0, 1400.0, 1500.0, 1100.0)  # centre x, y, radii x, y


def smooth(t):
    t = max(0.0, min(1.0, t))
    return t * t * (3 - 2 * t)


def lake_depth(x, y):
    cx, cy, rx, ry = LAKE
    d = math.hypot((x - cx) / rx, (y - cy) / ry)
    return d


def area_elevation(x, y):
    """Height above the lake's surface (world units) of the area."""
    e = 70 + 160 * ART.fbm(x / 2400.0, y / 2400.0, 3, 4)
    # Hills along the north (negative y), highest toward the north-east.
    ridge = smooth((-y - 1200) / 3600.0)
    e += ridge * (350 + 650 * ART.fbm(x / 1500.0, y / 1500.0, 5, 3)) + ridge * (x + 6144) / 40
    # A valley running north to south west of the lake.
    e -= 140 * math.exp(-((x + 800) / 900.0) ** 2) * (1 - ridge)
    # The lake basin.
    d = lake_depth(x, y)
    if d < 1.6:
        e = e * smooth((d - 0.75) / 0.85) + (-260 * (1 - d * d) if d < 1 else 0)
    return e


def outpost_elevation(x, y):
    e = 40 + 60 * ART.fbm(x / 1800.0, y / 1800.0, 9, 3)
    # The square inside the walls is levelled.
    inside = max(abs(x), abs(y))
    return 40 + (e - 40) * smooth((inside - 1400) / 600.0)


# The 4 x 4 integer transform (per column, then per row):
#   v0 = (c0 - c1) - c2, v1 = (c0 - c1) + c2, v2 = (c0 + c1) - c3, v3 = (c0 + c1) + c3.
def butterfly(c):
    return [(c[0] - c[1]) - c[2], (c[0] - c[1]) + c[2], (c[0] + c[1]) - c[3],
            (c[0] + c[1]) + c[3]]


def butterfly_inverse(v):
    return [(v[0] + v[1] + v[2] + v[3]) / 4.0, (v[2] + v[3] - v[0] - v[1]) / 4.0,
            (v[1] - v[0]) / 2.0, (v[3] - v[2]) / 2.0]


def block_coefficients(h):
    """Integer coefficients C[r][j] whose transform comes closest to the 4 x 4
    heights h[r][j], and the heights they give."""
    cols = [butterfly_inverse([h[r][j] for r in range(4)]) for j in range(4)]  # cols[j][r]
    t = [[cols[j][r] for j in range(4)] for r in range(4)]
    c = [[int(round(v)) for v in butterfly_inverse(t[r])] for r in range(4)]
    # Forward: columns first, then rows.
    tc = [butterfly([c[r][j] for r in range(4)]) for j in range(4)]
    tt = [[tc[j][r] for j in range(4)] for r in range(4)]
    out = [butterfly(tt[r]) for r in range(4)]
    return [c[r][j] for r in range(4) for j in range(4)], out


class Bits:
    """Most significant bit first."""

    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.n = 0

    def put(self, value, n):
        for i in range(n - 1, -1, -1):
            self.acc = self.acc << 1 | ((value >> i) & 1)
            self.n += 1
            if self.n == 8:
                self.out.append(self.acc)
                self.acc = self.n = 0

    def align(self):
        if self.n:
            self.out.append(self.acc << (8 - self.n))
            self.acc = self.n = 0


def huffman_lengths(freq):
    """Code lengths {symbol: length} of a Huffman code of the frequencies."""
    if len(freq) == 1:
        return {s: 1 for s in freq}
    heap = [(f, i, [s]) for i, (s, f) in enumerate(sorted(freq.items()))]
    heapq.heapify(heap)
    lengths = {s: 0 for s in freq}
    counter = len(heap)
    while len(heap) > 1:
        fa, _, a = heapq.heappop(heap)
        fb, _, b = heapq.heappop(heap)
        for s in a + b:
            lengths[s] += 1
        heapq.heappush(heap, (fa + fb, counter, a + b))
        counter += 1
    assert max(lengths.values()) <= 18
    return lengths


def canonical(lengths):
    """{symbol: (code, length)} assigned by length, then by symbol order."""
    order = sorted(lengths, key=lambda s: (lengths[s], s))
    codes, code, prev = {}, 0, 0
    for s in order:
        code <<= lengths[s] - prev
        prev = lengths[s]
        codes[s] = (code, lengths[s])
        code += 1
    return order, codes


def bits_for(span):
    n = 1
    while (1 << n) <= span:
        n += 1
    return n


def encode_heights(width, height, elevation, rect):
    """The height stream of a terrain of width x height cells and the decoded
    heights {(x, y): z} it gives (z = -elevation, rounded through the transform)."""
    stream = Bits()
    decoded = {}
    x0, y0 = rect[0], rect[1]
    for ty in range(height // 32):
        for tx in range(width // 32):
            blocks = []
            for by in range(8):
                for bx in range(8):
                    h = [[-elevation(x0 + CELL * (tx * 32 + bx * 4 + j),
                                     y0 + CELL * (ty * 32 + by * 4 + r))
                          for j in range(4)] for r in range(4)]
                    coef, out = block_coefficients(h)
                    blocks.append(coef)
                    for r in range(4):
                        for j in range(4):
                            decoded[(tx * 32 + bx * 4 + j, ty * 32 + by * 4 + r)] = out[r][j]
            dcs = [b[0] for b in blocks]
            dc_base, dc_bits = min(dcs), bits_for(max(dcs) - min(dcs)) - 1
            freq = {1023: 1}
            escaped = []
            for b in blocks:
                for v in b[1:]:
                    if -512 <= v <= 510:
                        freq[v + 512] = freq.get(v + 512, 0) + 1
                    else:
                        freq[1023] += 1
                        escaped.append(v)
            ac_base = min(escaped) if escaped else 0
            ac_bits = (bits_for(max(escaped) - ac_base) - 1) if escaped else 0
            order, codes = canonical(huffman_lengths(freq))
            stream.put(dc_base & 0xFFFF, 16)
            stream.put(dc_bits, 4)
            stream.put(ac_base & 0xFFFF, 16)
            stream.put(ac_bits, 4)
            stream.align()
            k = 9  # counts of 10 bits
            stream.put(k, 8)
            for length in range(1, 19):
                stream.put(sum(1 for s in order if codes[s][1] == length), k + 1)
            for s in order:
                stream.put(s, 10)
            for b in blocks:
                stream.put(b[0] - dc_base, dc_bits + 1)
                for v in b[1:]:
                    s = v + 512 if -512 <= v <= 510 else 1023
                    stream.put(*codes[s])
                    if s == 1023:
                        stream.put(v - ac_base, ac_bits + 1)
            stream.align()
    return bytes(stream.out), decoded


def bit_list(values, bits):
    b = Bits()
    b.put(len(values), 8)
    b.put(bits, 3)
    for v in values:
        b.put(v, bits)
    b.align()
    return bytes(b.out)


def tile_major(width, height, value):
    out = bytearray()
    for ty in range(height // 32):
        for tx in range(width // 32):
            for r in range(32):
                for j in range(32):
                    out.append(value(tx * 32 + j, ty * 32 + r))
    return bytes(out)


# The area's sun stands lower than the outpost's (code 100, 35 degrees): at 21
# degrees its steeper slopes cast shadows (the ground rises up to 43 units a
# cell, the sun's line 37).
AREA_SUN = 60


def sun_of(sun_code):
    """The sun's angle above the ground (radians) of a terrain's sun code, as
    the terrain reads it; the light falls from the -x side (faces turned to
    -x are lit), so shadows fall toward +x."""
    return sun_code * 282.74335 * 0.000021872265


def shadowed_cells(width, height, decoded, sun_code):
    """{(x, y): True} for the samples in the shadow of the ground toward the sun:
    a sample is shadowed when some sample up to 48 cells toward -x rises above
    the line from it to the sun."""
    rise = math.tan(sun_of(sun_code)) * CELL
    out = {}
    for y in range(height):
        for x in range(width):
            up = -decoded[(x, y)]
            for d in range(1, min(48, x) + 1):
                if -decoded[(x - d, y)] > up + rise * d:
                    out[(x, y)] = True
                    break
    return out


def shadow_rows(rows):
    """The shadow mask codec: each row of bits as alternating runs starting with
    0 bits; a run of L bits is (L - 1) // 254 bytes of 255 and one byte of the rest."""
    out = bytearray()
    for row in rows:
        runs, value, length = [], 0, 0
        if row[0]:
            out.append(0)
            value = 1
        for bit in row:
            if bit == value:
                length += 1
            else:
                runs.append(length)
                value, length = bit, 1
        runs.append(length)
        for n in runs:
            out += bytes([255]) * ((n - 1) // 254) + bytes([n - 254 * ((n - 1) // 254)])
    return bytes(out)


def tile_shadows(width, height, shade):
    """The tile shadows' stored form: per tile (row-major) its coded 272 x 272
    mask (8 x 8 samples a cell, the tile's 32 x 32 cells inside a border of one
    neighbouring cell) and 128 bytes of one bit a cell, set when the cell lies
    wholly in shadow; shade(x, y) tells a cell in shadow (cells outside the
    terrain take the nearest one's)."""
    out = bytearray()
    for ty in range(height // 32):
        for tx in range(width // 32):
            def cell(c, r):
                x = min(max(tx * 32 + c, 0), width - 1)
                y = min(max(ty * 32 + r, 0), height - 1)
                return 1 if shade(x, y) else 0
            rows = []
            for r in range(34):
                row = [b for c in range(34) for b in [cell(c - 1, r - 1)] * 8]
                rows += [row] * 8
            coded = shadow_rows(rows)
            block = bytearray(128)
            for r in range(32):
                for c in range(32):
                    if cell(c, r):
                        block[4 * r + c // 8] |= 0x80 >> (c % 8)
            out += u32(len(coded)) + coded + bytes(block)
    return bytes(out)


def terrain_chunk(width, height, elevation, rect, texture_of, priorities, flags, sun_code=100):
    """The packed "Terrain" chunk, its decoded heights and texture ids, and the
    cells in shadow."""
    stream, decoded = encode_heights(width, height, elevation, rect)
    out = u32(0x87821134) + u8(17)
    out += u8(0) + u32(5 | 2 << 6 | 96 << 8 | (height // 32 - 1) << 16 | (width // 32 - 1) << 24)
    out += u8(sun_code) + u16(ART.rgb565(60, 60, 90)) + u8(90) + u8(190)
    out += u8(1) + stream
    ids = {}

    def tex(x, y):
        ids[(x, y)] = texture_of(x, y, decoded)
        return ids[(x, y)]
    out += u8(2) + tile_major(width, height, tex)
    out += u8(4) + bit_list(priorities, 3)
    out += u8(5) + bit_list(flags, 3)
    out += u8(3) + bytes(width * height // 4)
    # The tile shadows the hills cast in the sun's light: a cell is shadowed
    # when its corner sample is.
    shaded = shadowed_cells(width, height, decoded, sun_code)
    out += u8(7) + tile_shadows(width, height, lambda x, y: (x, y) in shaded)
    out += u8(255)
    return out, decoded, ids, shaded


def slope(decoded, x, y, width, height):
    x1, y1 = min(x + 1, width - 1), min(y + 1, height - 1)
    return max(abs(decoded[(x1, y)] - decoded[(x, y)]), abs(decoded[(x, y1)] - decoded[(x, y)]))


# ---- Shared chunk pieces --------------------------------------------------------------

def packed_props(props):
    """Version 17 packed props: (name index, x, y, z, turn code, scale code, flags)."""
    out = u32(MB.PROPS_MAGIC) + u8(17) + u8(0) + u16(len(props))
    for n, x, y, z, turn, scale, flags in props:
        out += u16(n) + f32(x) + f32(y) + f32(z) + bytes((0, 0, turn & 255)) + u8(scale) + \
            u8(flags) + u8(0)
    return out + u8(4) + u16(0) + u8(255)


def sky_env(zones):
    """Clouds, post, fog, light, extra, sky, water and wind tables: entry 0
    the default, entries 1 and 2 the two zones' overrides. Names: 0 sky, 1
    water, 2 cloud, 3 sun."""
    N = MB.NONE
    tables = [
        [MB.env_cloud(160, 0, 1800, 40, 90, 2), MB.env_cloud(220, 0, 1400, 30, 60, 2),
         MB.env_cloud(90, 0, 2200, 50, 140, 2)],
        [MB.env_post(0, 255, 0, (255, 255, 255))] * 3,
        [MB.env_fog((200, 188, 170), 4000, 16000, -1000, -1000),
         MB.env_fog((205, 200, 190), 1200, 7000, -1000, -1000),
         MB.env_fog((220, 200, 180), 6000, 20000, -1000, -1000)],
        [MB.env_light((150, 130, 120), 150, (200, 235, 255), 220),
         MB.env_light((170, 150, 140), 140, (190, 215, 235), 190),
         MB.env_light((160, 140, 130), 160, (210, 240, 255), 235)],
        [u16(N)] * 3,
        [MB.env_sky(255, 0, N, N, 3, 64, 49152, 16384, 40)] * 3,
        [MB.env_water(1, 7, WATER_LEVEL, [1, 1, 1, 1, 1, 1, 0.3, 0, 0.5],
                      (0x90, 0x60, 0x20, 0xc0), (0x60, 0x50, 0x30, 0xc0), 1, N)] * 3,
        [MB.env_wind(64, 10, 60, 30), MB.env_wind(80, 5, 40, 20), MB.env_wind(40, 20, 160, 90)],
    ]
    return MB.env_chunk(tables, ([0] * 8, 48), zones, [])


ENV_NAMES = [name(PICTURE_IDS[k]) for k in ('sky', 'water', 'cloud', 'sun')]


def mp3_tone(freq, seconds, rate=22050):
    """A soft sine tone with a slow swell, encoded by lame."""
    samples = b''.join(struct.pack('<h', int(5000 * math.sin(2 * math.pi * freq * i / rate) *
                                             (0.6 + 0.4 * math.sin(2 * math.pi * i / rate))))
                       for i in range(int(seconds * rate)))
    fmt = u16(1) + u16(1) + u32(rate) + u32(rate * 2) + u16(2) + u16(16)
    body = b'WAVE' + b'fmt ' + u32(len(fmt)) + fmt + b'data' + u32(len(samples)) + samples
    return MB.mp3(b'RIFF' + u32(len(body)) + body)


SOUNDS = {'wind': (180, 2.0), 'birds': (1320, 1.0), 'lake': (240, 1.5), 'square': (392, 2.0)}


# ---- The outpost -------------------------------------------------------------------------

OUTPOST_WALL = 1280  # half the side of the walled square
OUTPOST_GATE = 256   # half the gate's width, in the wall at y = +OUTPOST_WALL


def outpost_props():
    names = ['wall', 'tower', 'house', 'crate', 'lamp', 'oak', 'pine']
    ix = {n: k for k, n in enumerate(names)}
    props = []
    W = OUTPOST_WALL
    z = -outpost_elevation(0, 0)
    for k in range(5):
        c = -1024 + 512 * k
        props.append((ix['wall'], c, -W, z, 0, 128, 0))
        if c != 0:
            props.append((ix['wall'], c, W, z, 0, 128, 0))
        props.append((ix['wall'], -W, c, z, 64, 128, 0))
        props.append((ix['wall'], W, c, z, 64, 128, 0))
    for sx in (-1, 1):
        for sy in (-1, 1):
            props.append((ix['tower'], sx * W, sy * W, z, 0, 128, 0))
    for x, y, turn in ((-700, -700, 0), (700, -700, 0), (-760, 300, 64)):
        props.append((ix['house'], x, y, z, turn, 128, 0))
    for x, y in ((-300, -860), (-240, -900), (300, 200), (900, 400), (940, 460)):
        props.append((ix['crate'], x, y, z, (x * 7) & 255, 128, 0))
    for x, y in LAMPS:
        props.append((ix['lamp'], x, y, z, 0, 128, 0))
    for x, y in ((-2200, 2000), (2300, 1900), (-2400, -2100), (2000, -2400), (0, 2400)):
        props.append((ix['oak' if x < 0 else 'pine'], x, y, -outpost_elevation(x, y), 0,
                      128, 0))
    return names, props


LAMPS = [(-400, 900), (400, 900), (-400, -300), (400, -300)]


def outpost():
    w = WORLD['outpost']
    rect = w['rect']
    cells = int(rect[2] - rect[0]) // CELL
    order = ['grass', 'dirt', 'paving']

    def texture_of(x, y, decoded):
        wx, wy = rect[0] + CELL * x, rect[1] + CELL * y
        if max(abs(wx), abs(wy)) < OUTPOST_WALL - 40:
            return 2
        # A dirt road from the gate to the south edge.
        if abs(wx) < 260 + 60 * ART.value_noise(wy / 300.0, 0, 13) and wy > OUTPOST_WALL - 60:
            return 1
        return 0
    terrain, decoded, ids, shaded = terrain_chunk(cells, cells, outpost_elevation, rect, texture_of,
                                          [1, 0, 2], [0, 1, 2])
    names, props = outpost_props()
    W, G = OUTPOST_WALL, OUTPOST_GATE
    walls = [[(-G, W, 0), (-W, W, 0), (-W, -W, 0), (W, -W, 0), (W, W, 0), (G, W, 0)]]
    z = -outpost_elevation(0, 0)
    occ = [(k + 1, [(x0, y0, z), (x1, y1, z), (x1, y1, z - 220), (x0, y0, z - 220)])
           for k, (x0, y0, x1, y1) in enumerate(((-W, -W, W, -W), (-W, -W, -W, W),
                                                 (W, -W, W, W)))]
    sx, sy, _ = w['start']
    chunks = [
        (MB.HEADER, MB.header(), None),
        (MB.PARAMS, MB.params(rect, 3 << 24, (0x0C7B0057, 1, 2, 3)), None),
        (MB.PROPS, packed_props(props), [name(MODEL_IDS[n]) for n in names]),
        (MB.COLLISION, MB.collision(walls), None),
        (MB.TERRAIN, terrain, [name(GROUND_IDS[n]) for n in order]),
        (MB.MISSION, MB.mission((sx, sy - 900, z - 700), (sx, sy, z), [[], [], []]), None),
        (MB.PATH, MB.path_stored([(sx, sy), (0, 2400)]), None),
        (MB.ENVIRONMENT, sky_env([]), ENV_NAMES),
        (MB.LOCATIONS, MB.locations_packed([(0, [(sx, sy, 64, 100)])]), None),
        (MB.LIGHT, MB.light([(x, y, int(z) - 200, 150, 600, (120, 200, 255), 200)
                             for x, y in LAMPS]), None),
        (MB.SIGHT, u32(MB.SIGHT_MAGIC) + u32(2) + u8(255), None),
        (MB.SOUND, MB.sound(0, 1, [(2, MB.NONE, 0, 0, 300, 1500, 800)]),
         [name(SOUND_IDS[n]) for n in ('wind', 'square', 'birds')]),
        (MB.OCCLUDERS, MB.occluders(occ), None),
    ]
    expect = {'cells': cells, 'props': len(props), 'heights': decoded, 'ids': ids,
              'shaded': shaded, 'textures': len(order), 'route': ((0, 0), (0, 2400)), 'zones': 0,
              'env zones': 0, 'sounds': 1, 'lights': len(LAMPS), 'occluders': len(occ)}
    return MB.map_file(MB.ordered(chunks), 1), expect


# ---- The explorable area --------------------------------------------------------------

def area_props():
    names = ['pine', 'oak', 'rock-big', 'rock-small', 'ruin-wall', 'ruin-pillar']
    ix = {n: k for k, n in enumerate(names)}
    props = []

    def place(kind, x, y, turn=0, scale=128):
        props.append((ix[kind], float(x), float(y), -area_elevation(x, y), turn, scale, 0))
    # Woods: trees on a jittered grid, none in the lake or on the path's line.
    k = 0
    for gy in range(-5, 6):
        for gx in range(-5, 6):
            x = gx * 1000 + 500 * (ART.hash2(gx, gy, 101) - 0.5)
            y = gy * 1000 + 500 * (ART.hash2(gx, gy, 103) - 0.5)
            if lake_depth(x, y) < 1.25 or ART.hash2(gx, gy, 107) < 0.35:
                continue
            if math.hypot(x - WORLD['area']['start'][0], y - WORLD['area']['start'][1]) < 500:
                continue
            high = area_elevation(x, y) > 500
            place('pine' if high or ART.hash2(gx, gy, 109) < 0.5 else 'oak', x, y,
                  int(ART.hash2(gx, gy, 113) * 255), 100 + int(ART.hash2(gx, gy, 127) * 60))
            k += 1
    # Boulders on the hills and by the lake.
    for k in range(14):
        a = 2 * math.pi * k / 14
        x, y = LAKE[0] + 1.35 * LAKE[2] * math.cos(a), LAKE[1] + 1.35 * LAKE[3] * math.sin(a)
        place('rock-small' if k % 2 else 'rock-big', x, y, k * 37)
    for k in range(8):
        place('rock-big', -4500 + 1200 * k, -4200 + 300 * math.sin(k), k * 53, 160)
    # The ruined gate (the portal back to the outpost) and a ruined hall.
    px, py, _ = WORLD['area']['portal']
    place('ruin-pillar', px - 250, py - 250)
    place('ruin-pillar', px + 250, py + 250)
    place('ruin-wall', px - 420, py + 80, 32)
    for k, (x, y, t) in enumerate(((-2400, -600, 0), (-2400, -200, 0), (-2000, -900, 64),
                                   (-1600, -600, 0))):
        place('ruin-wall', x, y, t)
    for x, y in ((-2200, -400), (-1800, -400), (-2200, 0), (-1800, 0)):
        place('ruin-pillar', x, y)
    return names, props


def lake_outline(scale, n=24):
    cx, cy, rx, ry = LAKE
    return [(cx + scale * rx * math.cos(2 * math.pi * k / n),
             cy + scale * ry * math.sin(2 * math.pi * k / n)) for k in range(n)]


# The area's grass field (clockwise, x right, y up) and its sprites' density.
GRASS_POLY = [(-5600, 0), (-5600, 4900), (-200, 4900), (-200, 0)]
GRASS_DENSITY = 1.0


def area():
    w = WORLD['area']
    rect = w['rect']
    cells = int(rect[2] - rect[0]) // CELL
    order = ['grass', 'rock', 'sand', 'dirt']

    def texture_of(x, y, decoded):
        wx, wy = rect[0] + CELL * x, rect[1] + CELL * y
        h = -decoded[(x, y)]
        if h < 45 or lake_depth(wx, wy) < 1.08:
            return 2
        if h > 650 or slope(decoded, x, y, cells, cells) > 70:
            return 1
        # A dirt track from the gate toward the lake.
        t = ((wx + 4300) * 0.6 + (wy - 4300) * -0.8)
        if abs((wx + 4300) * 0.8 + (wy - 4300) * 0.6) < 160 and 0 < t < 5200:
            return 3
        return 0
    terrain, decoded, ids, shaded = terrain_chunk(cells, cells, area_elevation, rect, texture_of,
                                                  [2, 3, 1, 0], [0, 1, 2, 3], AREA_SUN)
    names, props = area_props()
    # Zones: a meadow west of the lake (grass tufts and bushes), a stony slope
    # under the hills (stones and tufts), and a grass field from the ruined
    # gate to the lake's west shore whose level-0 sprites (radius under 9.6)
    # draw as groundcover clusters, swaying in the wind.
    # One model name per variant, the definitions' variants in turn.
    zone_names = [name(MODEL_IDS[n]) for n in ('tuft', 'bush', 'stone', 'tuft')]
    zone_names.append(name(SPRITE_IDS['grass']))
    meadow = ZN.Entry(70.0, density=1.0, pattern=0, weights=(0.8, 1.0), flags=(1, 1))
    stony = ZN.Entry(110.0, density=0.8, pattern=0, weights=(0.5, 1.0), flags=(1, 1))
    grass = ZN.Entry(6.0, density=GRASS_DENSITY, pattern=0, weights=(1.0,), flags=(1,))
    defs = [ZN.def_packed(1, 'meadow', [meadow]), ZN.def_packed(2, 'stony', [stony]),
            ZN.def_packed(3, 'grass', [grass])]
    meadow_poly = [(-3800, 800), (-3800, 3800), (-600, 3800), (-600, 800)]
    stony_poly = [(-5000, -3200), (-5000, -1800), (4000, -1800), (4000, -3200)]
    # The grass sprite is name 4; size code 4: its picture is 32 x 32.
    zones = ZN.packed(defs, ZN.sprites([4], [4]), [ZN.zone_packed(1, 17, 32768, meadow_poly),
                                                   ZN.zone_packed(2, 29, 32768, stony_poly),
                                                   ZN.zone_packed(3, 41, 32768, GRASS_POLY)])
    # Collision: the lake's edge (closed) and the ruined hall's walls.
    shore_line = lake_outline(1.02)
    blockers = [[(int(x), int(y), 0) for x, y in shore_line + shore_line[:1]],
                [(-2550, -760, 0), (-2550, -40, 0)]]
    sx, sy, _ = w['start']
    px, py, pr = w['portal']
    env_zones = [([0, 1, 1, 1, 0, 0, 0, 1], int(LAKE[0]), int(LAKE[1]), 1000, 2600),
                 ([2, 0, 2, 2, 0, 0, 0, 2], 0, -4800, 1500, 3500)]
    occ = [(1, [(-2550, -760, 0), (-2550, -40, 0), (-2550, -40, -180), (-2550, -760, -180)])]
    chunks = [
        (MB.HEADER, MB.header(), None),
        (MB.PARAMS, MB.params(rect, 3 << 24, (0x0C7B0057, 2, 2, 3)), None),
        (MB.PROPS, packed_props(props), [name(MODEL_IDS[n]) for n in names]),
        (MB.ZONES, zones, zone_names),
        (MB.COLLISION, MB.collision(blockers), None),
        (MB.TERRAIN, terrain, [name(GROUND_IDS[n]) for n in order]),
        (MB.MISSION, MB.mission((sx + 600, sy + 600, -900), (sx, sy, -100), [[], [], []]), None),
        (MB.WATER, MB.water(1), [name(PICTURE_IDS['water'])] * 32),
        (MB.PATH, MB.path_stored([(sx, sy), (-1000, 0)]), None),
        (MB.ENVIRONMENT, sky_env(env_zones), ENV_NAMES),
        (MB.LOCATIONS, MB.locations_packed([(0, [(sx, sy, 224, 100)]),
                                            (1, [(px, py, 0, pr)])]), None),
        (MB.LIGHT, MB.light([(px, py, -300, 100, 500, (255, 180, 120), 160)]), None),
        (MB.SHORE, MB.shore([(1, 40.0, 0.8, 0.5, lake_outline(1.0), 0)]),
         [name(PICTURE_IDS['surf'])]),
        (MB.SIGHT, u32(MB.SIGHT_MAGIC) + u32(2) + u8(255), None),
        (MB.SOUND, MB.sound(0, MB.NONE, [(1, MB.NONE, int(x), int(y), 200, 1600, 900)
                                         for x, y in ((-2000, 2000), (3000, -1000))] +
                            [(2, MB.NONE, int(LAKE[0]), int(LAKE[1]), 800, 2600, 1700)]),
         [name(SOUND_IDS[n]) for n in ('wind', 'birds', 'lake')]),
        (MB.OCCLUDERS, MB.occluders(occ), None),
    ]
    expect = {'cells': cells, 'props': len(props), 'heights': decoded, 'ids': ids,
              'shaded': shaded, 'textures': len(order), 'route': ((sx, sy), (-1000, 0)), 'zones': 3,
              'env zones': len(env_zones), 'sounds': 3, 'lights': 1, 'occluders': len(occ)}
    return MB.map_file(MB.ordered(chunks), 1), expect


MODELS = {
    'pine': lambda: ART.pine(1), 'oak': lambda: ART.oak(2), 'rock-big': lambda: ART.rock(3, 120),
    'rock-small': lambda: ART.rock(4, 60), 'ruin-wall': ART.ruin_wall,
    'ruin-pillar': ART.ruin_pillar, 'house': ART.house, 'wall': ART.wall_segment,
    'tower': ART.tower, 'crate': ART.crate, 'lamp': ART.lamp, 'tuft': ART.tuft,
    'bush': lambda: ART.bush(5), 'stone': lambda: ART.rock(6, 22),
}


def model_file(kind):
    tris, radius, height = MODELS[kind]()
    return ART.packed_prop_model(tris, name(PICTURE_IDS[MODEL_PICTURE[kind]]), radius, height,
                                 two_sided=True, blend=1 if kind == 'tuft' else 0)


def dart():
    """The fight's dart: a glowing ember 12 units across, centred on its origin."""
    tris = []
    ART.blob(tris, 0, 0, 0, 12, 12, 12, 9, 0.0, 1.0, rings=4, sides=6, rough=0.2)
    return tris, 12, 12


def speck():
    """The effect rows' model that nothing draws: a speck a hundredth of a unit."""
    tris = []
    ART.blob(tris, 0, 0, 0, 0.01, 0.01, 0.01, 9, 0.0, 1.0, rings=2, sides=3, rough=0.0)
    return tris, 0.01, 0.01


def glow():
    """The glow under an item on the ground: a low ring 20 units across."""
    tris = []
    ART.prism(tris, 20, 16, 0, -3, 12, 0.0, 1.0)
    return tris, 20, 3


def impact(size):
    """The sparks of a blow: an ember burst of the given size, centred on its origin."""
    def shape():
        tris = []
        ART.blob(tris, 0, 0, 0, size, size, size, 11, 0.0, 1.0, rings=3, sides=5, rough=0.5)
        return tris, size, size
    return shape


# Each effect's shape and its one sequence's length in ticks of 10 microseconds
# (the time its ghost plays): 1.5 s, the sparks of a blow 0.3 s.
EFFECT_SHAPES = {'levelup': (ART.level_up, 150000), 'dart': (dart, 150000),
                 'none': (speck, 150000), 'glow': (glow, 150000),
                 'impact': (impact(10), 30000), 'impact-cast': (impact(10), 30000),
                 'impact-heavy': (impact(16), 30000), 'quest': (ART.level_up, 200000)}


def effect_file(kind):
    """An effect model over the sun's glow, see-through, with one sequence."""
    shape, ticks = EFFECT_SHAPES[kind]
    tris, radius, height = shape()
    animations = QUEST_ANIMATIONS if kind == 'quest' else (0,)
    return ART.packed_prop_model(tris, name(PICTURE_IDS['sun']), radius, height, two_sided=True,
                                 blend=1,
                                 sequences=tuple((a, 0, ticks, 0, 0, 0, 0) for a in animations))


def build(file_name):
    if file_name == 'outpost-packed.map':
        return outpost()[0]
    if file_name == 'area-packed.map':
        return area()[0]
    kind, rest = file_name.split('-', 1)
    key = rest.rsplit('.', 1)[0].replace('-packed', '')
    if kind == 'ground':
        return ART.ground_texture(key)
    if kind == 'prop':
        return model_file(key)
    if kind == 'sprite':
        return ART.grass_sprite_model(name(PICTURE_IDS['grass']))
    if kind == 'pic':
        return ART.picture(key)
    if kind == 'effect':
        return effect_file(key)
    if kind == 'sound':
        return mp3_tone(*SOUNDS[key])
    if kind == 'loading':
        return ART.loading_picture(key)
    raise SystemExit('worldmaps: no such file: ' + file_name)


def expect_text(e):
    """Answers for the readback test: counts, then sample heights and texture
    ids on a coarse grid (cell x, cell y, z, texture index), the count of cells
    in shadow and whether each cell of a finer grid is."""
    lines = ['%s %d' % (k.replace(' ', '_'), e[k]) for k in
             ('cells', 'props', 'textures', 'zones', 'env zones', 'sounds', 'lights',
              'occluders')]
    (ax, ay), (bx, by) = e['route']
    lines.append('route %d %d %d %d' % (ax, ay, bx, by))
    n = e['cells']
    for y in range(0, n, 7):
        for x in range(0, n, 5):
            lines.append('sample %d %d %d %d' % (x, y, e['heights'][(x, y)], e['ids'][(x, y)]))
    lines.append('shadowed %d' % len(e['shaded']))
    for y in range(0, n, 3):
        for x in range(0, n, 3):
            lines.append('shade %d %d %d' % (x, y, 1 if (x, y) in e['shaded'] else 0))
    return '\n'.join(lines) + '\n'


def main(argv):
    if len(argv) == 3 and argv[1] == 'fixtures':
        os.makedirs(argv[2], exist_ok=True)
        for file_name in FILES:
            with open(os.path.join(argv[2], file_name), 'wb') as f:
                f.write(build(file_name))
        for m, fn in (('outpost', outpost), ('area', area)):
            with open(os.path.join(argv[2], m + '.expect'), 'w') as f:
                f.write(expect_text(fn()[1]))
        return 0
    if len(argv) == 2:
        os.makedirs(os.path.dirname(os.path.abspath(argv[1])), exist_ok=True)
        with open(argv[1], 'wb') as f:
            f.write(build(os.path.basename(argv[1])))
        return 0
    print(__doc__)
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv))
