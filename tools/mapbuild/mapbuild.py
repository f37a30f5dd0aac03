#!/usr/bin/env python3
"""Writer of test map files from their fields.

A map file is a chunk file: 'ffvh', a type byte (3 for client maps), then
chunks {u32 id, u32 size, bytes}, all little-endian. Data chunks are keyed
stage << 28 | kind, dependency chunks stage << 28 | 0x1000000 | kind
(stage 1 packed, 2 expanded). Every payload is written here from the
description of its format, field by field; nothing is shared with the
client's reader.

  tools/mapbuild/mapbuild.py <folder>              test maps and payloads
  tools/mapbuild/mapbuild.py <folder> fuzz/seeds   also the fuzz seeds
  tools/mapbuild/mapbuild.py world <packed.map>    the local world's packed map (world-field.map:
                                                   the field with terrain; field-grass.dds,
                                                   field-earth.dds: its ground textures)
  tools/mapbuild/mapbuild.py bench <map>           an expanded map of 64 chunks
"""

import math
import os
import shutil
import struct
import subprocess
import sys

HEADER, TERRAIN, ZONES, PROPS, WATER, MISSION, PATH, ENVIRONMENT = 0, 2, 3, 4, 6, 7, 8, 9
LOCATIONS, PARAMS, COLLISION, LIGHT, SHORE, SIGHT, SOUND, CUBEMAP = 10, 12, 14, 15, 16, 17, 18, 19
VISDATA, OCCLUDERS, PATHENGINE = 20, 21, 22

# The client form's chunk order (the order of the expanded file).
CLIENT_ORDER = [HEADER, PARAMS, PROPS, ZONES, COLLISION, CUBEMAP, TERRAIN, MISSION, WATER, PATH,
                ENVIRONMENT, LOCATIONS, LIGHT, SHORE, SIGHT, SOUND, VISDATA, OCCLUDERS, PATHENGINE]

DEPS_SIGNATURE = 0x29939830
DEPS_SIGNATURE_OLD = 0x76981124


def u8(v): return struct.pack('<B', v)
def u16(v): return struct.pack('<H', v)
def u32(v): return struct.pack('<I', v & 0xFFFFFFFF)
def i32(v): return struct.pack('<i', v)
def f32(v): return struct.pack('<f', v)


def data_key(stage, kind): return stage << 28 | kind
def deps_key(stage, kind): return stage << 28 | 0x1000000 | kind


def riff(chunks, kind=3):
    out = b'ffvh' + u8(kind)
    for cid, data in chunks:
        if data:
            out += u32(cid) + u32(len(data)) + data
    return out


def deplist(names, signature=DEPS_SIGNATURE):
    out = u32(signature) + u8(1)
    for n in names:
        out += n.encode('utf-16-le') + b'\0\0'
    return out


def header(version=3, magic=0x39871124): return u32(magic) + u32(version)


def params(rect, flags, guid, version=2):
    return u32(0x5943EEEF) + u8(version) + b''.join(f32(v) for v in rect) + u32(flags) + \
        b''.join(u32(g) for g in guid)


def mission(eye, target, lists, cut=None):
    """lists[0], lists[1]: (x, y, angle code, value); lists[2]: (x, y).
    cut: (list, count claimed) writes that list's count larger than its records."""
    out = u32(0x40010020) + u8(10) + b''.join(f32(v) for v in eye) + \
        b''.join(f32(v) for v in target)
    for i, records in enumerate(lists):
        count = len(records)
        if cut and cut[0] == i:
            count = cut[1]
        out += u16(count)
        for r in records:
            if i < 2:
                out += i32(r[0]) + i32(r[1]) + struct.pack('<b', r[2]) + u32(r[3])
            else:
                out += f32(r[0]) + f32(r[1])
    return out


def light(lights):
    """(x, y, z, range0, range1, (b0, b1, b2), intensity code)."""
    out = u32(0x4554494C) + u8(2) + u16(len(lights))
    for x, y, z, r0, r1, color, code in lights:
        out += i32(x) + i32(y) + i32(z) + u32(r0) + u32(r1) + bytes(color) + u8(code)
    return out


def visdata(bias, tiles_across, tiles_down, records):
    """records: {(tx, ty): (base, scale, stream bytes)}; other tiles have none."""
    table = b''
    body = b''
    start = 4 * tiles_across * tiles_down
    for ty in range(tiles_down):
        for tx in range(tiles_across):
            if (tx, ty) in records:
                base, scale, stream = records[(tx, ty)]
                table += u32(start + len(body))
                body += f32(base) + f32(scale) + bytes(stream)
            else:
                table += u32(0xFFFFFFFF)
    data = table + body
    return u32(0x44534956) + u32(0) + f32(bias) + u32(len(data)) + data


def visdata_raw(bias, data):
    return u32(0x44534956) + u32(0) + f32(bias) + u32(len(data)) + data


def collision(polygons, total=None):
    """polygons: lists of (x, y, edge flags)."""
    if total is None:
        total = sum(len(p) for p in polygons)
    out = u32(0xFA9A8550) + u8(0) + u16(len(polygons)) + u16(total)
    for p in polygons:
        out += u8(len(p))
        for x, y, fl in p:
            out += i32(x) + i32(y) + u8(fl)
    return out


def path_stored(seeds, checksum=0, value=0):
    """The stored Path chunk: magic, u8 header size 12, a header value, the
    ground's seed points (tag 7), the expected checksum (tag 14) and the end
    tag, each section a tag with no length."""
    out = u32(0xEEFE704C) + u8(12) + u32(value)
    out += u8(7) + u16(len(seeds)) + b''.join(f32(x) + f32(y) for x, y in seeds)
    out += u8(14) + u32(checksum) + u8(0) + u8(255)
    return out


def locations_packed(lists):
    """lists: {tag: [(x, y, angle code, size code)]} in tag order; tags only."""
    out = u32(0x090923F8) + u32(0)
    for tag, records in lists:
        out += u8(tag) + u16(len(records))
        for x, y, a, s in records:
            out += i32(x) + i32(y) + u8(a) + u16(s)
    return out + u8(255)


def locations_expanded(lists):
    """The expanded form of locations_packed: sized sections of 16-byte records.
    x and y become floats of their (signed) values; size = code x 65535/65536,
    angle = code x 2 pi / 256."""
    out = u32(0x090923F8) + u32(0)
    for tag, records in lists:
        body = u16(len(records))
        for x, y, a, s in records:
            body += f32(float(x)) + f32(float(y)) + f32(s * 0.99998474) + f32(a * 0.024543693)
        out += u8(tag) + u32(len(body)) + body
    return out + u8(255) + u32(0)


def dds_cube(size=4, colors=None):
    """A DDS cube map of six faces, A8R8G8B8, one level."""
    if colors is None:
        colors = [(0, 0, 255, 255)] * 6
    pf = u32(32) + u32(0x41) + u32(0) + u32(32) + u32(0x00FF0000) + u32(0x0000FF00) + \
        u32(0x000000FF) + u32(0xFF000000)
    hdr = u32(124) + u32(0x100F) + u32(size) + u32(size) + u32(size * 4) + u32(0) + u32(1) + \
        b'\0' * 44 + pf + u32(0x1008) + u32(0xFE00) + u32(0) + u32(0) + u32(0)
    faces = b''
    for b, g, r, a in colors:
        faces += bytes((b, g, r, a)) * (size * size)
    return b'DDS ' + hdr + faces


def cube(samples):
    """samples: (x, y, z, flags, image bytes)."""
    out = u32(0x45425543) + u32(2) + u8(0) + u16(len(samples))
    for x, y, z, flags, image in samples:
        out += u32(len(image)) + f32(x) + f32(y) + f32(z) + u32(flags) + image
    return out + u8(255)


def sound(default_a, default_b, emitters):
    """emitters: (name A index, name B index, x, y, inner, outer, middle)."""
    out = u32(0x6D736E64) + u32(2) + u8(0) + u16(default_a) + u16(default_b)
    out += u8(1) + u16(len(emitters))
    for a, b, x, y, inner, outer, middle in emitters:
        out += u16(a) + u16(b) + i32(x) + i32(y) + u32(inner) + u32(outer) + u32(middle)
    return out + u8(255)


def occluders(records):
    """records: (value, [(x, y, z), ...])."""
    out = u32(0x46554342) + u32(1) + u8(0) + u16(len(records))
    for value, points in records:
        out += u8(len(points)) + u32(value)
        for p in points:
            out += b''.join(f32(v) for v in p)
    return out + u8(255)


# ---- The test map ------------------------------------------------------------------

RECT = (-6144.0, -3072.0, 6144.0, 3072.0)
GUID_STORED = (0x11111111, 0x22222222, 0x33333333, 0x44444444)
SOUND_NAMES = ['wind.wav', 'birds.wav', 'sea.wav', 'cave.wav', 'fire.wav', 'bees.wav']
LOC_LISTS = [(0, [(100, -200, 64, 1000), (-300, 400, 0, 65535)]), (1, [(7, 8, 128, 2)])]


def water(detail, version=1):
    """Water chunk (kind 6): u32 version, u8 reflection detail."""
    return u32(version) + u8(detail)


WATER_FRAMES = ['wave%02d.tex' % i for i in range(32)]
SHORE_MAGIC = 0x53484F52
SHORE_TEXTURES = ['surf.tex', 'foam.tex']


def shore(chains, version=3, magic=SHORE_MAGIC, end=True, end_length=0):
    """Shore chunk (kind 16, expanded stage): magic, version, chain count,
    chains {u32 flags, f32 depth, f32 opacity, f32 frequency, u32 point
    count, points (f32 x, f32 y), u32 texture index}, then the end tag
    (u8 255, u32 length)."""
    out = u32(magic) + u32(version) + u32(len(chains))
    for flags, depth, opacity, frequency, points, texture in chains:
        out += u32(flags) + f32(depth) + f32(opacity) + f32(frequency) + u32(len(points))
        out += b''.join(f32(x) + f32(y) for x, y in points)
        out += u32(texture)
    if end:
        out += u8(255) + u32(end_length)
    return out


# An open chain of three points along y = 100 and a closed square in the
# next tile; a chain of one point and one with texture 5 are dropped.
SHORE_CHAINS = [
    (0, 11.0, 0.5, 2.0, [(0, 100), (1000, 100), (2000, 100)], 0),
    (1, 3.0, 1.0, 0.0, [(3200, 200), (3400, 200), (3400, 400), (3200, 400)], 1),
]


def bmp(width, height, bgr):
    """A 24-bit bottom-up BMP of one colour."""
    row = bytes(bgr) * width
    row += b'\0' * ((4 - len(row) % 4) % 4)
    pixels = row * height
    info = u32(40) + i32(width) + i32(height) + u16(1) + u16(24) + u32(0) + u32(len(pixels))
    info += i32(2835) + i32(2835) + u32(0) + u32(0)
    return b'BM' + u32(14 + len(info) + len(pixels)) + u32(0) + u32(14 + len(info)) + info + pixels


def tga(width, height, bgra):
    """An uncompressed 32-bit true-colour TGA of one colour, top row first."""
    header = u8(0) + u8(0) + u8(2) + bytes(5) + u16(0) + u16(0) + u16(width) + u16(height)
    header += u8(32) + u8(8 | 0x20)
    return header + bytes(bgra) * (width * height)


# Sky textures with alpha (blue, green, red, alpha) for the programmable sky.
SKY_TEXTURES = [
    ('sky-base.tga', (200, 60, 20, 255)),
    ('sky-cloud.tga', (255, 255, 255, 128)),
    ('sky-top.tga', (0, 0, 255, 64)),
    ('sky-base2.tga', (0, 160, 0, 255)),
    ('sky-cloud2.tga', (40, 40, 40, 192)),
    ('sky-top2.tga', (255, 0, 0, 160)),
]


def wav(samples, rate=22050):
    """A mono 16-bit PCM RIFF WAVE file of a square tone."""
    data = b''.join(struct.pack('<h', 8000 if (i // 25) % 2 else -8000) for i in range(samples))
    fmt = u16(1) + u16(1) + u32(rate) + u32(rate * 2) + u16(2) + u16(16)
    body = b'WAVE' + b'fmt ' + u32(len(fmt)) + fmt + b'data' + u32(len(data)) + data
    return b'RIFF' + u32(len(body)) + body


def mp3(wave):
    """The sound system plays MP3 data only: the wave encoded by lame."""
    lame = shutil.which('lame')
    if not lame:
        sys.exit('mapbuild: lame is not installed (scripts/setup installs it)')
    return subprocess.run([lame, '--quiet', '-m', 'm', '-b', '32', '-', '-'], input=wave,
                          stdout=subprocess.PIPE, check=True).stdout


def archive_name(file_id):
    """The 16-bit archive name of a file id (two characters from 256 up)."""
    return chr(256 + (file_id - 1) % 65280) + chr(256 + (file_id - 1) // 65280)


# Archive ids of the drawn water map's textures (the Wine draw test writes
# them into its archive).
SKY_TEXTURE_ID, WATER_TEXTURE_ID, SURF_TEXTURE_ID = 0x3601, 0x3602, 0x3603


def water_draw_map(expanded):
    """The basic map with water at level 0 (detail 1, 32 frame names), a
    closed shore square of side 1200 around the origin (texture 128 x 128,
    opacity 1, frequency 0) and an environment whose default sky texture 1
    is a blue image and whose water base texture a red one; its fresnel term
    0.01 keeps the programmable surface's reflection near full strength (ramp
    coordinate at most 0.01)."""
    tables = env_tables()
    tables[5][0] = env_sky(255, 0, NONE, NONE, NONE, 0, 32768, 32768, 0)
    tables[6][0] = env_water(1, 7, 0.0, [1, 1, 1, 1, 1, 1, 0.01, 0, 0.5],
                             (0xd0, 0xb0, 0x80, 0xff), (0x80, 0x80, 0x80, 0xc0), 1, NONE)
    env = env_chunk(tables, ([0] * 8, 32), [], [])
    square = [(-600, -600), (600, -600), (600, 600), (-600, 600)]
    return map_file(ordered(expanded + [
        (WATER, water(1), WATER_FRAMES),
        (SHORE, shore([(1, 0.0, 1.0, 0.0, square, 0)]), [archive_name(SURF_TEXTURE_ID)]),
        (ENVIRONMENT, env, [archive_name(SKY_TEXTURE_ID), archive_name(WATER_TEXTURE_ID)])]), 2)


def write_shore_fixtures(put):
    put('shore-basic.bin', shore(SHORE_CHAINS))
    put('shore-skips.bin', shore(SHORE_CHAINS + [(0, 1.0, 1.0, 1.0, [(5, 5)], 0),
                                                 (0, 1.0, 1.0, 1.0, [(5, 5), (9, 9)], 5)]))
    put('shore-v2.bin', shore(SHORE_CHAINS, version=2))
    put('shore-magic.bin', shore(SHORE_CHAINS, magic=0x524F4853))
    put('shore-no-end.bin', shore(SHORE_CHAINS, end=False))
    put('shore-end-past.bin', shore(SHORE_CHAINS, end_length=1))
    put('shore-opacity.bin', shore([(0, 1.0, 1.5, 1.0, [(0, 0), (10, 0)], 0)]))
    put('shore-truncated.bin', shore(SHORE_CHAINS)[:40])
    put('shore-count.bin', shore(SHORE_CHAINS)[:8] + u32(1000) + shore(SHORE_CHAINS)[12:])
    put('shore-points.bin', shore([(0, 1.0, 1.0, 1.0, [(0, 0)] * 2, 0)])[:28] + u32(0x7FFFFFFF) +
        shore([(0, 1.0, 1.0, 1.0, [(0, 0)] * 2, 0)])[32:])


def basic_chunks(stage, locations, sound_deps):
    """(kind, data, deps or None) of the test map at a stage."""
    return [
        (HEADER, header(), None),
        (PARAMS, params(RECT, 2 << 24, GUID_STORED), None),
        (COLLISION, collision([[(0, 0, 0), (100, 0, 1), (0, 100, 0)]]), None),
        (CUBEMAP, cube([(0, 0, 0, 1, dds_cube()), (500, 0, 0, 0, b'not an image')]), None),
        (MISSION, mission((1, 2, -3000), (4, 5, 6),
                          [[(10, 20, 127, 7), (-30, -40, -127, 8)], [(50, 60, 0, 9)],
                           [(1.5, 2.5), (3.5, 4.5)]], cut=(2, 3)), None),
        (LOCATIONS, locations, None),
        (LIGHT, light([(10, 20, -30, 100, 200, (1, 2, 3), 128), (0, 0, 0, 0, 0, (9, 9, 9), 0)]),
         None),
        (SOUND, sound(0, 1, [(2, 3, 1000, 0, 100, 400, 200), (4, 65535, -1000, 0, 50, 50, 50)]),
         sound_deps),
        (VISDATA, visdata(-5.0, 4, 2, {(1, 0): (10.0, 2.0, [0, 3, 3, 252] + [0] * 1)}), None),
        (OCCLUDERS, occluders([(1, [(0, 0, 0), (10, 0, 0), (10, 0, -10), (0, 0, -10)]),
                               (2, []),
                               (3, [(30000, 0, 0), (30010, 0, 0), (30000, 10, 0)])]), None),
    ]


def map_file(chunks, stage, signature=DEPS_SIGNATURE):
    out = []
    for kind, data, deps in chunks:
        out.append((data_key(stage, kind), data))
        if deps is not None:
            out.append((deps_key(stage, kind), deplist(deps, signature)))
    return riff(out)


def ordered(chunks):
    by_kind = {c[0]: c for c in chunks}
    return [by_kind[k] for k in CLIENT_ORDER if k in by_kind]


def write_fixtures(folder):
    os.makedirs(folder, exist_ok=True)

    def put(name, data):
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)

    packed = ordered(basic_chunks(1, locations_packed(LOC_LISTS), SOUND_NAMES))
    expanded = ordered(basic_chunks(2, locations_expanded(LOC_LISTS), SOUND_NAMES))
    put('basic-packed.map', map_file(packed, 1, DEPS_SIGNATURE_OLD))
    put('basic.map', map_file(expanded, 2))
    # Kinds left out or damaged.
    put('no-header.map', map_file([c for c in expanded if c[0] != HEADER], 2))
    put('no-sound.map', map_file([c for c in expanded if c[0] != SOUND], 2))
    put('no-params.map', map_file([c for c in expanded if c[0] != PARAMS], 2))
    bad_header = [(HEADER, header(version=2), None)] + expanded[1:]
    put('header-v2.map', map_file(bad_header, 2))
    bad_params = [c if c[0] != PARAMS else (PARAMS, params((0, 0, 5000, 3072), 2 << 24,
                                                            GUID_STORED), None)
                  for c in expanded]
    put('params-off-grid.map', map_file(bad_params, 2))
    bad_deps = [c if c[0] != SOUND else (SOUND, c[1], ['x' * 260]) for c in expanded]
    put('bad-deps.map', map_file(bad_deps, 2))
    # A terrain chunk with a dependency list and no data.
    terrain_deps = expanded + [(TERRAIN, b'', ['grass.tex', 'rock.tex'])]
    put('terrain-deps.map', map_file(ordered(terrain_deps), 2))
    terrain_data = expanded + [(TERRAIN, b'TRN!' * 3, None), (ZONES, b'ZON!', None)]
    put('terrain.map', map_file(ordered(terrain_data), 2))
    # A map 130 tiles (399,360 units, 4160 cells) across: wider than a terrain
    # can be (4096 cells), so it has none.
    put('no-terrain.map', map_file([(HEADER, header(), None),
                                    (PARAMS, params((0.0, 0.0, 399360.0, 3072.0), 2 << 24,
                                                    GUID_STORED), None)], 2))
    put('model-type.map', riff([(data_key(2, HEADER), header())], kind=2))
    put('not-a-riff.map', b'this is not a map')
    put('world-packed.map', world_map())
    put('world-field.map', field_map())
    write_shore_fixtures(put)
    put('water-draw.map', water_draw_map(expanded))
    put('sky-blue.bmp', bmp(4, 4, (255, 0, 0)))
    for name, colour in SKY_TEXTURES:
        put(name, tga(4, 4, colour))
    # Five seconds, so a loaded machine cannot miss it playing (still below
    # the sound system's streaming size).
    put('tone.mp3', mp3(wav(5 * 22050)))
    put('water-red.bmp', bmp(4, 4, (0, 0, 255)))
    put('surf-white.bmp', bmp(128, 128, (255, 255, 255)))
    # The basic map with water, shore and an environment whose water lies at
    # level 0 with both colours opaque, and a closed shore square in tile 0.
    water_env = env_tables()
    put('water.map', map_file(ordered(expanded + [
        (WATER, water(1), WATER_FRAMES),
        (SHORE, shore([(1, 0.0, 1.0, 0.0, [(-600, -600), (600, -600), (600, 600), (-600, 600)], 0)]),
         SHORE_TEXTURES),
        (ENVIRONMENT, env_chunk(water_env, ([0] * 8, 32), [], []), None)]), 2))
    # The basic map with an environment whose fog is red from 0 to 40 units.
    fog = env_tables()
    fog[2] = [env_fog((0, 0, 255), 0, 40, -1000, -1000)]
    env = env_chunk(fog, ([0] * 8, 32), [], [])
    put('env-fog.map', map_file(ordered(expanded + [(ENVIRONMENT, env, None)]), 2))

    # Payloads of single chunks.
    put('params.bin', params(RECT, 2 << 24, GUID_STORED))
    put('params-v0.bin', params(RECT, 0x00000005, GUID_STORED))
    put('params-v3.bin', params(RECT, 3 << 24, GUID_STORED))
    put('params-16.bin', params(RECT, 2 << 24, GUID_STORED)[:16])
    for name, rect in [('inverted', (3072, 0, -3072, 3072)), ('nan', (float('nan'), 0, 3072, 3072)),
                       ('inf', (0, 0, float('inf'), 3072)), ('empty', (0, 0, 0, 3072)),
                       ('off-grid', (0, 0, 3000, 3072))]:
        put('params-%s.bin' % name, params(rect, 2 << 24, GUID_STORED))
    # Whole tiles from a corner that is not on the 3072-unit grid.
    put('params-offset.bin', params((1536, 0, 4608, 3072), 2 << 24, GUID_STORED))
    put('coll-triangle.bin', collision([[(0, 0, 0), (10, 0, 1), (0, 10, 0)]]))
    put('coll-two.bin', collision([[(0, 0, 0), (1, 0, 0), (1, 1, 2)], [(5, 5, 0), (6, 5, 0)]]))
    put('coll-over-total.bin', collision([[(0, 0, 0), (1, 0, 0), (1, 1, 0)]], total=2))
    # Visibility tiles: 2 x 1 tiles, tile 0 holds a record, tile 1 none.
    put('vis-runs.bin', visdata(0.0, 2, 1, {(0, 0): (100.0, -1.0, vis_cells_runs())}))
    put('vis-overrun.bin', visdata(0.0, 2, 1, {(0, 0): (100.0, -1.0, [7, 7, 255])}))
    put('vis-short.bin', visdata(0.0, 2, 1, {(0, 0): (100.0, -1.0, [7] * 10)}))
    put('vis-bad-offset.bin', visdata_raw(0.0, u32(0xFFFF) + u32(0xFFFFFFFF)))
    # Sound: five ambience-A emitters around (0, 0) and one B pair.
    five = [(i, 65535, 100 * i, 0, 10, 1000, 500) for i in range(5)]
    put('sound-five.bin', sound(65535, 65535, five))
    put('sound-default.bin', sound(5, 65535, [(0, 65535, 0, 0, 100, 500, 300)]))
    put('sound-b.bin', sound(65535, 5, [(65535, 0, 0, 0, 100, 500, 300)]))
    put('sound-equal-radii.bin', sound(65535, 65535, [(0, 1, 0, 0, 100, 100, 100)]))
    put('sound-bad-middle.bin', sound(65535, 65535, [(0, 65535, 0, 0, 100, 500, 50),
                                                      (1, 65535, 0, 0, 100, 500, 300)]))
    put('sound-bad-index.bin', sound(65535, 65535, [(9, 65535, 0, 0, 100, 500, 300)]))
    put('occ-three.bin', occluders([(1, [(0, 0, 0)]), (2, [(100, 0, 0)]), (3, [(40, 0, 0)])]))
    # 30000 collinear centroids, 10 units apart: a chain below one pivot if unbalanced.
    put('occ-line.bin', occluders([(i, [(10.0 * i, 0, 0)]) for i in range(30000)]))
    put('occ-edge.bin', occluders([(1, [(20000, 0, 0)]), (2, [(20000.5, 0, 0)])]))
    put('occ-empty.bin', occluders([]))
    put('occ-no-points.bin', occluders([(1, []), (2, [(1, 2, 3), (3, 4, 5)])]))
    put('cube-empty.bin', cube([]))
    put('cube-two-equal.bin', cube([(10, 0, 0, 1, dds_cube()), (-10, 0, 0, 0, dds_cube())]))
    put('cube-flag-clear.bin', cube([(0, 0, 0, 0, dds_cube())]))
    put('cube-damaged-2.bin', cube([(0, 0, 0, 0, dds_cube()), (1, 0, 0, 0, b'broken'),
                                    (2, 0, 0, 0, dds_cube())]))
    put('deps-header-only.bin', deplist([]))
    put('deps-259.bin', deplist(['a' * 259]))
    put('deps-260.bin', deplist(['b' * 260]))
    put('deps-unterminated.bin', deplist(['one.wav']) + 'two'.encode('utf-16-le'))
    put('deps-old.bin', deplist(['one.wav', 'two.wav'], DEPS_SIGNATURE_OLD))
    put('deps-v2.bin', u32(DEPS_SIGNATURE) + u8(2))
    put('deps-bad-signature.bin', u32(0x12345678) + u8(1))
    put('loc-packed.bin', locations_packed(LOC_LISTS))
    put('loc-expanded.bin', locations_expanded(LOC_LISTS))
    put('loc-packed-bad-tag.bin', u32(0x090923F8) + u32(0) + u8(2) + u16(0) + u8(255))
    put('mission-cut.bin', mission((1, 2, 3), (4, 5, 6), [[(1, 1, 10, 1)], [], [(7.0, 8.0)]],
                                   cut=(2, 4)))
    write_env_fixtures(put)


# ---- Environment chunk (kind 9) ----------------------------------------------------

ENV_MAGIC = 0x92991030
NONE = 0xFFFF


def env_cloud(a, b, height, tiling, drift, texture=NONE):
    return u8(a) + u8(b) + u32(height) + u8(tiling) + u8(drift) + u16(texture)


def env_post(f1, f2, f3, bgr):
    return u8(f1) + u8(f2) + u8(f3) + bytes(bgr)


def env_fog(bgr, start, end, low, high):
    return bytes(bgr) + u32(start) + u32(end) + i32(low) + i32(high)


def env_light(ambient, ambient_i, sun, sun_i):
    return bytes(ambient) + u8(ambient_i) + bytes(sun) + u8(sun_i)


def env_sky(a, t1, t2, t3, sun, c, su, sv, size, b=None):
    out = u8(a) + u16(t1) + u16(t2) + u16(t3) + u16(sun) + u8(c) + u16(su) + u16(sv) + u8(size)
    return out + (u8(b) if b is not None else b'')


def env_water(kind, flags, level, values, c1, c2, t1=NONE, t2=NONE):
    assert len(values) == 9
    return (u8(kind) + u32(flags) + f32(level) + b''.join(f32(v) for v in values) + bytes(c1) +
            bytes(c2) + u16(t1) + u16(t2))


def env_wind(azimuth, elevation, gust, speed):
    return u8(azimuth) + u8(elevation) + u8(gust) + u8(speed)


def env_chunk(tables, default, zones, tags, polygons=None, minor=0, end=True):
    """tables: eight lists of entry bytes (clouds, post, fog, light, extra,
    sky, water, wind); default: (eight indices, elevation byte); zones: [(eight
    indices, x, y, inner, outer)]; tags: [(tag, zone, flags)]; polygons:
    [(zone, [(x, y)])] or None for no section 12."""
    out = u32(ENV_MAGIC) + u32(minor << 16 | 16)
    for sid, entries in enumerate(tables):
        out += u8(sid) + u16(len(entries)) + b''.join(entries)
    idx, elevation = default
    out += u8(8) + b''.join(u16(i) for i in idx) + u8(elevation)
    out += u8(9) + u16(len(zones))
    for idx, x, y, inner, outer in zones:
        out += b''.join(u16(i) for i in idx) + i32(x) + i32(y) + u32(inner) + u32(outer)
    out += u8(11) + u16(len(tags)) + b''.join(u16(t) + u16(z) + u8(f) for t, z, f in tags)
    if polygons is not None:
        out += u8(12) + u16(len(polygons))
        for zone, points in polygons:
            out += u8(len(points)) + u16(zone) + b''.join(f32(x) + f32(y) for x, y in points)
    return out + (u8(255) if end else b'')


# Name indices into ENV_NAMES.
ENV_NAMES = ['cloud.tex', 'sky1.tex', 'sky2.tex', 'sky3.tex', 'sun.tex', 'base.tex', 'bump.tex',
             'extra.tex']


def env_tables(minor=0):
    b = 0 if minor == 0 else 200
    return [
        [env_cloud(128, 0, 1600, 51, 128), env_cloud(64, 32, 2000, 10, 255, 0)],
        [env_post(0, 255, 0, (255, 255, 255)), env_post(128, 64, 192, (0, 128, 255))],
        [env_fog((0x80, 0x80, 0x60), 5000, 15000, -1000, -1000),
         env_fog((0, 0, 200), 100, 1100, 50, -300)],
        [env_light((255, 200, 200), 179, (128, 255, 255), 205),
         env_light((10, 20, 30), 64, (40, 50, 60), 128)],
        [u16(NONE), u16(7)],
        [env_sky(255, NONE, NONE, NONE, NONE, 0, 32768, 32768, 0, None if minor == 0 else 0),
         env_sky(128, 1, 2, 3, 4, 64, 49152, 16384, 32, None if minor == 0 else b)],
        [env_water(1, 7, 0.0, [1, 1, 1, 1, 1, 1, 0.5, 0, 0.5], (0xd0, 0xb0, 0x80, 0xc0),
                   (0x80, 0x80, 0x80, 0x60)),
         env_water(3, 0xFF, -25.5, [2, 3, 4, 5, 6, 7, 8, 9, 10], (1, 2, 3, 4), (5, 6, 7, 8), 5, 6)],
        [env_wind(0, 0, 0, 0), env_wind(64, 65, 128, 10)],
    ]


def env_basic(minor=0, polygons=None):
    """Default from entries 0 (sun elevation byte 32 = pi/4); zone 0 a circle
    at (1000, 0) of radii 100 and 500 overriding every group with entries 1;
    zone 1 at (-1000, 0) of radii 0 and 200 overriding nothing; tag 7 on zone
    0, tag 8 on zone 1 (hidden), tag 9 on the default."""
    zones = [([1] * 8, 1000, 0, 100, 500), ([0] * 8, -1000, 0, 0, 200)]
    tags = [(7, 0, 0), (8, 1, 1), (9, NONE, 0)]
    return env_chunk(env_tables(minor), ([0] * 8, 32), zones, tags, polygons, minor)


def write_env_fixtures(put):
    put('env-basic.bin', env_basic())
    # Minor version 1 (16-byte sky entries) and zone 0 outlined by a square
    # given in two polygon entries.
    put('env-poly.bin', env_basic(1, [(0, [(0, 0), (100, 0)]), (0, [(100, 100), (0, 100)])]))
    put('env-no-zones.bin', env_chunk(env_tables(), ([0] * 8, 32), [], []))
    empty_fog = env_tables()
    empty_fog[2] = []
    put('env-empty-table.bin', env_chunk(empty_fog, ([0] * 8, 32), [], []))
    put('env-default-index.bin', env_chunk(env_tables(), ([0, 0, 2, 0, 0, 0, 0, 0], 32), [], []))
    bad_name = env_tables()
    bad_name[4] = [u16(NONE), u16(8)]
    put('env-bad-name.bin', env_chunk(bad_name, ([0] * 8, 32), [([0, 0, 0, 0, 1, 0, 0, 0], 0,
                                                                 0, 0, 10)], []))
    water4 = env_tables()
    water4[6][1] = b'\x04' + water4[6][1][1:]
    put('env-water-kind.bin', env_chunk(water4, ([0] * 8, 32), [([0] * 6 + [1, 0], 0, 0, 0, 10)],
                                        []))
    put('env-tag-zone.bin', env_chunk(env_tables(), ([0] * 8, 32), [], [(1, 0, 0)]))
    put('env-poly-empty.bin', env_basic(0, [(0, [])]))
    put('env-poly-zone.bin', env_basic(0, [(2, [(0, 0), (1, 0), (0, 1)])]))
    put('env-no-end.bin', env_basic()[:-1])
    put('env-bad-version.bin', u32(ENV_MAGIC) + u32(15) + env_basic()[8:])
    put('env-short.bin', env_basic()[:7])
    swapped = bytearray(env_basic())
    swapped[8] = 1  # section 0's id
    put('env-bad-section.bin', bytes(swapped))


def vis_cells_runs():
    """A tile stream covering 256 cells: 3, 3 (run 5 more), 0, 0 (run 5), then
    byte 9 for the remaining 242 cells written as 9, 9 runs of up to 255."""
    out = [3, 3, 5, 0, 0, 5]
    left = 256 - 14
    # Pairs 9, 9 with a run count cover 2 + n cells each.
    while left > 0:
        n = min(left - 2, 255)
        if left == 1:
            out += [9]
            left = 0
            break
        out += [9, 9, n]
        left -= 2 + n
    return out


PROPS_MAGIC = 0x39583392
SIGHT_MAGIC = 0x53474854
WORLD_PROP_MODEL_ID = 0x3401


def world_map():
    """The local world's packed map: a 6144-unit square with a header,
    parameters, mission camera, locations, an empty occluder set, and a wall
    in the collision chunk from (0, 4000) down to (0, -2000) that only the
    path maps built during the expansion know of (seed point (-1000, 2000)),
    and one prop: the local world's packed quad model (archive file 0x3401,
    served before the map) at (1500, 1500, 0), unturned, scale code 128,
    with a packed Sight chunk."""
    prop = u16(0) + f32(1500.0) + f32(1500.0) + f32(0.0) + bytes(3) + u8(128) + u8(0) + u8(0)
    props = u32(PROPS_MAGIC) + u8(17) + u8(0) + u16(1) + prop + u8(4) + u16(0) + u8(255)
    chunks = [
        (HEADER, header(), None),
        (PARAMS, params((-3072.0, -3072.0, 3072.0, 3072.0), 3 << 24, (1, 2, 3, 4)), None),
        (PROPS, props, [archive_name(WORLD_PROP_MODEL_ID)]),
        (COLLISION, collision([[(0, 4000, 0), (0, -2000, 0)]]), None),
        (PATH, path_stored([(-1000.0, 2000.0)]), None),
        (MISSION, mission((0, -1000, -800), (0, 0, 0), [[], [], []]), None),
        (LOCATIONS, locations_packed([(0, [(0, 0, 0, 100)])]), None),
        (OCCLUDERS, occluders([]), None),
        (SIGHT, u32(SIGHT_MAGIC) + u32(2) + u8(255), None),
    ]
    return map_file(chunks, 1)


class BitWriter:
    """Bits, most significant first, as the terrain's packed streams hold them."""

    def __init__(self):
        self.bytes = bytearray()
        self.used = 0

    def put(self, value, n):
        for i in range(n - 1, -1, -1):
            if self.used == 0:
                self.bytes.append(0)
            if (value >> i) & 1:
                self.bytes[-1] |= 0x80 >> self.used
            self.used = (self.used + 1) % 8

    def align(self):
        self.used = 0


def terrain_flat_tile(bits, heights, dc_base=-1000, dc_bits=11):
    """One 32 x 32-cell tile of the packed height stream: its code table (the
    zero coefficient and the escape, one bit each), then 64 blocks of 4 x 4
    cells, each flat at its height (a DC and fifteen zero AC coefficients)."""
    bits.put(dc_base & 0xFFFF, 16)
    bits.put(dc_bits, 4)
    bits.put(0, 16)  # AC base
    bits.put(7, 4)   # AC bits
    bits.align()
    k = 3
    bits.put(k, 8)
    # Code lengths 1..18: two symbols of length 1 (512 the zero, 1023 the escape).
    for length in range(1, 19):
        bits.put(2 if length == 1 else 0, k + 1)
    for symbol in (512, 1023):
        bits.put(symbol, 10)
    for h in heights:
        bits.put(h - dc_base, dc_bits + 1)
        for _ in range(15):
            bits.put(0, 1)  # symbol 512, code 0
    bits.align()


def terrain_packed(cells_across, cells_down, block_height, texture_id, priorities, flags):
    """A packed Terrain chunk: header (96-unit cells, light codes), heights flat
    per 4 x 4-cell block (block_height(tile x, tile y, block) in the stream's
    units), a texture id per cell (texture_id(x, y)), the texture priority and
    flag lists, the cell bits all clear, no tile shadows, the end tag."""
    width_code, height_code = cells_across // 32 - 1, cells_down // 32 - 1
    out = u32(0x87821134) + u8(17)
    out += u8(0) + u32(5 | 2 << 6 | 96 << 8 | height_code << 16 | width_code << 24)
    out += u8(127) + u16(0x1234) + u8(51) + u8(102)
    out += u8(1)
    hb = BitWriter()
    for ty in range(cells_down // 32):
        for tx in range(cells_across // 32):
            terrain_flat_tile(hb, [block_height(tx, ty, b) for b in range(64)])
    out += bytes(hb.bytes)
    out += u8(2) + bytes(texture_id(x, y) for y in range(cells_down) for x in range(cells_across))
    for tag, values, nbits in ((4, priorities, 2), (5, flags, 7)):
        lb = BitWriter()
        lb.put(len(values), 8)
        if values:
            lb.put(nbits, 3)
            for v in values:
                lb.put(v, nbits)
        out += u8(tag) + bytes(lb.bytes)
    out += u8(3) + bytes(cells_across * cells_down // 4)
    out += u8(6) + u8(255)
    return out


def dxt3(width, height, block):
    """A one-level DXT3 DDS of one repeated 16-byte block pattern:
    block(bx, by) gives each 4 x 4 block."""
    header = struct.pack('<4s7I44s2I4s5I5I', b'DDS ', 124, 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000,
                         height, width, width * height, 0, 1, bytes(44), 32, 0x4, b'DXT3',
                         0, 0, 0, 0, 0, 0x1000, 0, 0, 0, 0)
    return header + b''.join(block(bx, by) for by in range(height // 4)
                             for bx in range(width // 4))


def rgb565(r, g, b):
    return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3


def ground_texture(base, spot):
    """A 256 x 256 opaque ground texture: the base colour with scattered
    blocks of a second colour, so the ground shows its motion."""
    def block(bx, by):
        h = (bx * 7919 + by * 104729) & 0xFFFF
        c0 = rgb565(*base)
        c1 = rgb565(*spot) if h % 5 == 0 else c0
        indices = (h * 2654435761) & 0xFFFFFFFF if c1 != c0 else 0
        return bytes([0xFF] * 8) + struct.pack('<HHI', c0, c1, indices)
    return dxt3(256, 256, block)


# The field's ground textures (archive ids, served with the map).
FIELD_GRASS_ID, FIELD_EARTH_ID = 0x3511, 0x3512


def field_map():
    """The local world's field: the world map's square (6144 units, the wall
    of the collision chunk from (0, 4000) to (0, -2000)) with a flat packed
    terrain of 64 x 64 cells at height 0: grass, with a band of earth along
    x = -1000 and around the wall."""
    def texture(x, y):
        wx, wy = -3072 + 96 * x + 48, -3072 + 96 * y + 48
        return 1 if abs(wx + 1000) < 150 or abs(wx) < 150 and wy > -2100 else 0
    terrain = terrain_packed(64, 64, lambda tx, ty, b: 0, texture, [1, 2], [0, 0])
    chunks = [
        (HEADER, header(), None),
        (PARAMS, params((-3072.0, -3072.0, 3072.0, 3072.0), 3 << 24, (1, 2, 3, 5)), None),
        (TERRAIN, terrain, [archive_name(FIELD_GRASS_ID), archive_name(FIELD_EARTH_ID)]),
        (COLLISION, collision([[(0, 4000, 0), (0, -2000, 0)]]), None),
        (PATH, path_stored([(-1000.0, 2000.0)]), None),
        (MISSION, mission((0, -1000, -800), (0, 0, 0), [[], [], []]), None),
        (LOCATIONS, locations_packed([(0, [(0, 0, 0, 100)])]), None),
        (OCCLUDERS, occluders([]), None),
        (SIGHT, u32(SIGHT_MAGIC) + u32(2) + u8(255), None),
    ]
    return map_file(ordered(chunks), 1)


def bench_map():
    """An expanded client map of 64 chunks: the kinds the map reads, with
    thousands of records, and filler chunks of keys no kind uses (16 KiB
    each) that the loader passes over."""
    locs = locations_expanded([(0, [(i, -i, i & 255, i) for i in range(2000)]),
                               (1, [(i, i, 0, 1) for i in range(2000)])])
    chunks = [
        (HEADER, header(), None),
        (PARAMS, params((-24576.0, -24576.0, 24576.0, 24576.0), 3 << 24, (5, 6, 7, 8)), None),
        (COLLISION, collision([[(i, 0, 0), (i + 1, 0, 1), (i, 1, 0)] for i in range(2000)]), None),
        (MISSION, mission((0, 0, -7000), (0, 1, 0),
                          [[(i, i, 0, i) for i in range(500)], [], []]), None),
        (LOCATIONS, locs, None),
        (SOUND, sound(0, 65535, [(0, 65535, i * 10, 0, 10, 100, 50) for i in range(1000)]),
         ['amb.wav']),
        (VISDATA, visdata(0.0, 16, 16, {(x, y): (0.0, 1.0, [1] * 256) for x in range(16)
                                        for y in range(16)}), None),
        (OCCLUDERS, occluders([(i, [(i, 0, 0), (i + 10, 0, 0), (i + 10, 0, -10), (i, 0, -10)])
                               for i in range(1000)]), None),
    ]
    out = []
    for kind, data, deps in ordered(chunks):
        out.append((data_key(2, kind), data))
        if deps is not None:
            out.append((deps_key(2, kind), deplist(deps)))
    filler = bytes(range(256)) * 64
    n = 0
    while len(out) < 64:
        out.append((2 << 28 | 0x2000000 | n, filler))
        n += 1
    return riff(out)


def write_seeds(folder):
    """Seeds of the fuzz targets, one folder per target."""
    chunk_seeds = {
        'params': (0, params(RECT, 2 << 24, GUID_STORED)),
        'mission': (1, mission((1, 2, 3), (4, 5, 6), [[(1, 1, 10, 1)], [(2, 2, 0, 0)], [(7.0, 8.0)]])),
        'light': (2, light([(10, 20, -30, 100, 200, (1, 2, 3), 128)])),
        'visdata': (3, visdata(0.0, 8, 2, {(0, 0): (100.0, -1.0, vis_cells_runs())})),
        'collision': (4, collision([[(0, 0, 0), (10, 0, 1), (0, 10, 2)]])),
        'locations': (5, locations_expanded(LOC_LISTS)),
        'locations-packed': (6, locations_packed(LOC_LISTS)),
        'occluders': (7, occluders([(1, [(0, 0, 0), (1, 0, 0)]), (2, [(5, 5, 5)])])),
        'sound': (8, sound(0, 1, [(2, 65535, 0, 0, 10, 100, 50), (65535, 1, 5, 5, 10, 20, 15)])),
    }
    seeds = {
        'MapFileFuzz': {
            'basic-packed': map_file(ordered(basic_chunks(1, locations_packed(LOC_LISTS),
                                                          SOUND_NAMES)), 1),
            'basic': map_file(ordered(basic_chunks(2, locations_expanded(LOC_LISTS),
                                                   SOUND_NAMES)), 2),
            'water': water_draw_map(ordered(basic_chunks(2, locations_expanded(LOC_LISTS),
                                                         SOUND_NAMES))),
        },
        'MapDepsFuzz': {'list': deplist(SOUND_NAMES), 'old': deplist(['x'], DEPS_SIGNATURE_OLD)},
        'MapChunkFuzz': {name: u8(sel) + data for name, (sel, data) in chunk_seeds.items()},
        'WaterShoreFuzz': {'water': u8(0) + water(1), 'shore': u8(1) + shore(SHORE_CHAINS),
                           'shore-closed': u8(1) + shore(SHORE_CHAINS[1:])},
        'EnvChunkFuzz': {'basic': env_basic(),
                         'poly': env_basic(1, [(0, [(0, 0), (100, 0), (100, 100)])])},
    }
    for target, files in seeds.items():
        os.makedirs(os.path.join(folder, target), exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(folder, target, name), 'wb') as f:
                f.write(data)


def main(argv):
    if len(argv) >= 3 and argv[1] == 'world':
        # The local world's maps and ground textures, by file name.
        name = os.path.basename(argv[2])
        data = {'world-field.map': field_map,
                'field-grass.dds': lambda: ground_texture((70, 130, 50), (110, 160, 60)),
                'field-earth.dds': lambda: ground_texture((130, 100, 60), (100, 80, 50))}
        with open(argv[2], 'wb') as f:
            f.write(data.get(name, world_map)())
        return 0
    if len(argv) >= 3 and argv[1] == 'bench':
        with open(argv[2], 'wb') as f:
            f.write(bench_map())
        return 0
    if len(argv) < 2:
        print(__doc__)
        return 2
    write_fixtures(argv[1])
    if len(argv) >= 3:
        write_seeds(argv[2])
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
