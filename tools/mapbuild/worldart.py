#!/usr/bin/env python3
"""Procedural pictures and meshes of the local world's maps: value noise,
DXT3 and DXT1 block encoders, 32-bit TGA writing, and packed prop models
(trees, rocks, ruins, buildings, walls) built from boxes, prisms and
jittered spheres. Plain Python (no numpy), fast enough to run at build time.
"""

import math
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'mdlbuild'))
import mdlpack as P  # noqa: E402  (the packed model writer)


# ---- Noise -------------------------------------------------------------------------

def hash2(x, y, seed):
    h = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0


def value_noise(x, y, seed, period=None):
    """Smooth value noise in [0, 1] on a unit lattice; with a period it tiles."""
    xi, yi = math.floor(x), math.floor(y)
    fx, fy = x - xi, y - yi
    sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)

    def at(i, j):
        if period:
            i %= period
            j %= period
        return hash2(i, j, seed)
    a, b = at(xi, yi), at(xi + 1, yi)
    c, d = at(xi, yi + 1), at(xi + 1, yi + 1)
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy


def fbm(x, y, seed, octaves=4, period=None):
    total, amp, norm, f = 0.0, 1.0, 0.0, 1.0
    for o in range(octaves):
        total += amp * value_noise(x * f, y * f, seed + o * 17, period and period * int(f))
        norm += amp
        amp *= 0.5
        f *= 2
    return total / norm


# ---- Pictures ----------------------------------------------------------------------

def rgb565(r, g, b):
    return (int(r) >> 3) << 11 | (int(g) >> 2) << 5 | (int(b) >> 3)


def unpack565(c):
    return ((c >> 11) & 31) * 255 // 31, ((c >> 5) & 63) * 255 // 63, (c & 31) * 255 // 31


def colour_block(pixels):
    """The DXT colour half of one 4 x 4 block of (r, g, b): the end points are
    the darkest and brightest texels, indices by projection onto the line."""
    lum = [p[0] * 3 + p[1] * 6 + p[2] for p in pixels]
    hi = pixels[lum.index(max(lum))]
    lo = pixels[lum.index(min(lum))]
    c0, c1 = rgb565(*hi), rgb565(*lo)
    if c0 < c1:
        c0, c1 = c1, c0
    if c0 == c1:
        return struct.pack('<HHI', c0, c1, 0)
    e0, e1 = unpack565(c0), unpack565(c1)
    d = [e1[k] - e0[k] for k in range(3)]
    dd = sum(v * v for v in d) or 1
    index = 0
    for i, p in enumerate(pixels):
        t = sum((p[k] - e0[k]) * d[k] for k in range(3)) / dd
        # Four-colour mode: 0 = c0, 1 = c1, 2 = 2/3 c0 + 1/3 c1, 3 = 1/3 c0 + 2/3 c1.
        code = (0, 2, 3, 1)[min(3, max(0, int(t * 3 + 0.5)))]
        index |= code << (2 * i)
    return struct.pack('<HHI', c0, c1, index)


def dds_header(width, height, fourcc, size):
    return struct.pack('<4s7I44s2I4s5I5I', b'DDS ', 124, 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000,
                       height, width, size, 0, 1, bytes(44), 32, 0x4, fourcc, 0, 0, 0, 0, 0,
                       0x1000, 0, 0, 0, 0)


def dxt3(width, height, pixel):
    """A one-level DXT3 DDS of pixel(x, y) -> (r, g, b), opaque."""
    out = bytearray()
    for by in range(0, height, 4):
        for bx in range(0, width, 4):
            px = [pixel(bx + i, by + j) for j in range(4) for i in range(4)]
            out += b'\xff' * 8 + colour_block(px)
    return dds_header(width, height, b'DXT3', len(out)) + bytes(out)


def tga(width, height, pixel):
    """An uncompressed 32-bit top-left TGA of pixel(x, y) -> (r, g, b, a)."""
    head = struct.pack('<BBB5sHHHHBB', 0, 0, 2, bytes(5), 0, 0, width, height, 32, 0x28)
    body = bytearray()
    for y in range(height):
        for x in range(width):
            r, g, b, a = pixel(x, y)
            body += bytes((int(b), int(g), int(r), int(a)))
    return head + bytes(body)


def clamp(v):
    return max(0, min(255, int(v)))


def mix(a, b, t):
    return tuple(a[k] + (b[k] - a[k]) * t for k in range(len(a)))


# Terrain ground pictures (256 x 256, tiling): name -> pixel function.
def ground_grass(x, y):
    n = fbm(x / 16.0, y / 16.0, 11, 3, 16)
    blade = hash2(x, y, 5)
    g = mix((52, 110, 34), (96, 158, 58), n)
    return tuple(clamp(c * (0.85 + 0.3 * blade)) for c in g)


def ground_rock(x, y):
    n = fbm(x / 32.0, y / 32.0, 23, 4, 8)
    crack = abs(value_noise(x / 8.0, y / 8.0, 29, 32) - 0.5) < 0.04
    c = mix((92, 88, 84), (156, 150, 142), n)
    return tuple(clamp(v * (0.6 if crack else 1.0)) for v in c)


def ground_sand(x, y):
    n = fbm(x / 8.0, y / 8.0, 31, 2, 32)
    grain = hash2(x, y, 7)
    c = mix((196, 172, 120), (230, 210, 158), n)
    return tuple(clamp(v * (0.92 + 0.16 * grain)) for v in c)


def ground_dirt(x, y):
    n = fbm(x / 16.0, y / 16.0, 37, 3, 16)
    c = mix((92, 64, 38), (134, 98, 60), n)
    return tuple(clamp(v * (0.9 + 0.2 * hash2(x, y, 9))) for v in c)


def ground_paving(x, y):
    """Square stone slabs with dark joints (the outpost's square)."""
    joint = (x % 64) < 3 or (y % 64) < 3
    n = fbm(x / 16.0, y / 16.0, 41, 2, 16)
    c = mix((140, 134, 124), (176, 170, 160), n)
    return tuple(clamp(v * (0.45 if joint else 1.0)) for v in c)


GROUNDS = {'grass': ground_grass, 'rock': ground_rock, 'sand': ground_sand,
           'dirt': ground_dirt, 'paving': ground_paving}


def ground_texture(name):
    return dxt3(256, 256, GROUNDS[name])


# Model and environment pictures (TGA): name -> (size, pixel function).
def tex_bark(x, y):
    stripe = value_noise(x / 3.0, y / 24.0, 51, 22)
    c = mix((70, 46, 26), (120, 84, 50), stripe)
    return c + (255,)


def tex_leaves(x, y):
    n = fbm(x / 6.0, y / 6.0, 53, 3, 11)
    c = mix((30, 80, 24), (78, 140, 48), n)
    return c + (255,)


def tex_tree(x, y):
    """A tree's atlas: bark on the left half, leaves on the right."""
    return tex_bark(x, y) if x < 32 else tex_leaves(x, y)


def tex_stone(x, y):
    n = fbm(x / 8.0, y / 8.0, 57, 3, 8)
    c = mix((100, 98, 94), (170, 166, 158), n)
    return c + (255,)


def tex_masonry(x, y):
    row = y // 8
    joint = y % 8 == 0 or (x + (row % 2) * 8) % 16 == 0
    n = fbm(x / 8.0, y / 8.0, 59, 2, 8)
    c = mix((150, 138, 116), (196, 184, 160), n)
    return tuple(v * (0.5 if joint else 1.0) for v in c) + (255,)


def tex_house(x, y):
    """A building's atlas: plaster walls on the left half, red roof tiles on the right."""
    if x < 32:
        n = fbm(x / 6.0, y / 6.0, 61, 2, 5)
        return mix((210, 196, 168), (236, 226, 204), n) + (255,)
    ridge = (y % 6) < 1
    return tuple(v * (0.6 if ridge else 1.0) for v in (168, 62, 40)) + (255,)


def tex_wood(x, y):
    grain = value_noise(x / 2.0, y / 16.0, 63, 32)
    return mix((118, 80, 44), (164, 118, 70), grain) + (255,)


def tex_grass_blade(x, y):
    """Groundcover: green blades fading out toward the top, clear around them."""
    blade = (x % 8) in (3, 4) and y > (x * 7) % 24
    if not blade:
        return (60, 120, 40, 0)
    return (60 + y, 130 + y, 40, 255)


def tex_grass_sprite(x, y):
    """The groundcover sprite's blades: one blade in two columns, each of its
    own height, yellow-green toward the tip (v = 0 at the top), clear
    elsewhere."""
    column = x // 2
    top = 2 + int(hash2(column, 0, 11) * 14)
    if (x % 2 == 1 and hash2(column, 1, 12) < 0.3) or y < top:
        return (90, 140, 40, 0)
    t = (y - top) / float(32 - top)
    return mix((170, 200, 70), (52, 110, 30), t) + (255,)


def tex_sky(x, y):
    """The sky dome: deep blue at the top (v = 0) to pale haze at the horizon."""
    t = y / 63.0
    return mix((40, 90, 190), (186, 214, 240), t) + (255,)


def tex_cloud(x, y):
    n = fbm(x / 16.0, y / 16.0, 71, 4, 4)
    a = clamp((n - 0.45) * 600)
    return (255, 255, 255, a)


def tex_sun(x, y):
    d = math.hypot(x - 31.5, y - 31.5) / 32.0
    a = clamp(255 * max(0.0, 1.0 - d) ** 2)
    return (255, 248, 220, a)


def tex_water(x, y):
    n = fbm(x / 8.0, y / 8.0, 73, 3, 8)
    return mix((24, 70, 110), (52, 110, 150), n) + (255,)


def tex_surf(x, y):
    n = value_noise(x / 8.0, y / 8.0, 79, 16)
    return (240, 244, 248, clamp(255 * n))


PICTURES = {'bark': (64, tex_tree), 'stone': (64, tex_stone), 'masonry': (64, tex_masonry),
            'house': (64, tex_house), 'wood': (64, tex_wood), 'blade': (32, tex_grass_blade),
            'grass': (32, tex_grass_sprite),
            'sky': (64, tex_sky), 'cloud': (64, tex_cloud), 'sun': (64, tex_sun),
            'water': (64, tex_water), 'surf': (128, tex_surf)}


def picture(name):
    size, fn = PICTURES[name]
    return tga(size, size, fn)


# ---- Meshes ------------------------------------------------------------------------
# A mesh is a list of triangles, each ((p0, p1, p2), (uv0, uv1, uv2)); world
# up is -z, models stand on z = 0.

def normal_of(a, b, c):
    u = [b[k] - a[k] for k in range(3)]
    v = [c[k] - a[k] for k in range(3)]
    n = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
    length = math.sqrt(sum(x * x for x in n)) or 1.0
    return tuple(x / length for x in n)


def pack_normal(n):
    x, y, z = n
    a = int(round((x + 1) * 32767.5))
    b = int(round((y + 1) * 32767 / 2)) | (0x8000 if z < 0 else 0)
    return (min(a, 0xFFFF), b)


def uv_word(value):
    """(integer part, fraction x 65535) of a texture coordinate."""
    i = math.floor(value)
    return (i & 0xFFFF, int(round((value - i) * 65535)) & 0xFFFF)


def quad(tris, a, b, c, d, uv=((0, 1), (1, 1), (1, 0), (0, 0))):
    tris.append(((a, b, c), (uv[0], uv[1], uv[2])))
    tris.append(((a, c, d), (uv[0], uv[2], uv[3])))


def box(tris, x0, x1, y0, y1, z_bottom, z_top, u0=0.0, u1=1.0):
    """Five faces of a box (no bottom), z_top above z_bottom (z_top < z_bottom)."""
    uv = ((u0, 1), (u1, 1), (u1, 0), (u0, 0))
    quad(tris, (x0, y0, z_bottom), (x1, y0, z_bottom), (x1, y0, z_top), (x0, y0, z_top), uv)
    quad(tris, (x1, y1, z_bottom), (x0, y1, z_bottom), (x0, y1, z_top), (x1, y1, z_top), uv)
    quad(tris, (x0, y1, z_bottom), (x0, y0, z_bottom), (x0, y0, z_top), (x0, y1, z_top), uv)
    quad(tris, (x1, y0, z_bottom), (x1, y1, z_bottom), (x1, y1, z_top), (x1, y0, z_top), uv)
    quad(tris, (x0, y0, z_top), (x1, y0, z_top), (x1, y1, z_top), (x0, y1, z_top), uv)


def prism(tris, radius_bottom, radius_top, z_bottom, z_top, sides, u0, u1, cap=False, cx=0.0,
          cy=0.0):
    """A tapered prism around the vertical axis; a top radius of 0 makes a cone."""
    for k in range(sides):
        a0, a1 = 2 * math.pi * k / sides, 2 * math.pi * (k + 1) / sides
        p = [(cx + r * math.cos(a), cy + r * math.sin(a), z) for r, a, z in (
            (radius_bottom, a0, z_bottom), (radius_bottom, a1, z_bottom),
            (radius_top, a1, z_top), (radius_top, a0, z_top))]
        ua, ub = u0 + (u1 - u0) * k / sides, u0 + (u1 - u0) * (k + 1) / sides
        if radius_top == 0:
            tris.append(((p[0], p[1], p[2]), ((ua, 1), (ub, 1), ((ua + ub) / 2, 0))))
        else:
            quad(tris, p[0], p[1], p[2], p[3], ((ua, 1), (ub, 1), (ub, 0), (ua, 0)))
    if cap and radius_top > 0:
        for k in range(sides):
            a0, a1 = 2 * math.pi * k / sides, 2 * math.pi * (k + 1) / sides
            tris.append((((cx, cy, z_top),
                          (cx + radius_top * math.cos(a1), cy + radius_top * math.sin(a1), z_top),
                          (cx + radius_top * math.cos(a0), cy + radius_top * math.sin(a0), z_top)),
                         ((u0, 0), (u1, 0), (u0, 1))))


def blob(tris, cx, cy, cz, rx, ry, rz, seed, u0, u1, rings=5, sides=8, rough=0.25):
    """A jittered ellipsoid (a rock or a crown of leaves)."""
    def point(i, k):
        theta = math.pi * i / rings
        phi = 2 * math.pi * (k % sides) / sides
        j = 1.0 + rough * (hash2(i, k % sides, seed) - 0.5) if 0 < i < rings else 1.0
        return (cx + rx * j * math.sin(theta) * math.cos(phi),
                cy + ry * j * math.sin(theta) * math.sin(phi),
                cz - rz * math.cos(theta))
    for i in range(rings):
        for k in range(sides):
            a, b = point(i, k), point(i, k + 1)
            c, d = point(i + 1, k + 1), point(i + 1, k)
            uv = lambda s, t: (u0 + (u1 - u0) * s / sides, t / rings)  # noqa: E731
            if i > 0:
                tris.append(((a, c, b), (uv(k, i), uv(k + 1, i + 1), uv(k + 1, i))))
            if i < rings - 1:
                tris.append(((a, d, c), (uv(k, i), uv(k, i + 1), uv(k + 1, i + 1))))


def packed_prop_model(tris, texture_name, radius, height, two_sided=False, blend=0,
                      sequences=None):
    """A packed model of the triangles (flat normals, one material over one
    texture), with the bounds the props and sight read: radius, top, bottom;
    sequences: the skeleton's (anim id, start, end, first tag, end tag, flags,
    word), when not the writer's default."""
    positions, normals, uvs, indices = [], [], [], []
    for (pts, tuv) in tris:
        n = pack_normal(normal_of(*pts))
        for p, t in zip(pts, tuv):
            indices.append(len(positions))
            positions.append(tuple(float(c) for c in p))
            normals.append(n)
            uvs.append((uv_word(t[0]), uv_word(t[1])))
        if two_sided:
            base = len(positions) - 3
            indices += [base, base + 2, base + 1]
    assert len(positions) < 65536
    m = P.packed_mesh(positions=positions, normals=normals, uv_sets=[uvs], indices=indices)
    geom = P.geometry_pair(meshes=[m], materials=((blend, 0, 0, 0, [(0x1, 0, 0, 0, 0)]),))[0]
    seq = {} if sequences is None else {'sequences': sequences}
    skel = P.skeleton_pair(bounds=((0, float(radius), float(height), 0.0),), **seq)[0]
    return P.packed_model(geometry=geom, skeleton=skel, textures=[texture_name])


def grass_sprite_model(texture_name, width=40.0, height=34.0):
    """A groundcover sprite (a cluster model): two crossed upright cards of
    grass blades on one material of one stage (file operation 4, the engine's 7; blend bit 0: no culling).
    Coordinate set 1's u is the sway weight: 0 at the roots, 1 at the tips;
    model flag 0x1000 asks for the swaying form."""
    positions, normals, uv0, uv1, indices = [], [], [], [], []
    for k in range(2):
        a = math.pi * (0.25 + 0.5 * k)
        dx, dy = width / 2 * math.cos(a), width / 2 * math.sin(a)
        corners = [(-dx, -dy, 0.0, 0, 1), (dx, dy, 0.0, 1, 1), (dx, dy, -height, 1, 0),
                   (-dx, -dy, -height, 0, 0)]
        n = pack_normal(normal_of(*[c[:3] for c in corners[:3]]))
        base = len(positions)
        for x, y, z, u, v in corners:
            positions.append((x, y, z))
            normals.append(n)
            uv0.append((uv_word(u), uv_word(v)))
            uv1.append((uv_word(1.0 - v), uv_word(0.0)))
        indices += [base, base + 1, base + 2, base, base + 2, base + 3]
    m = P.packed_mesh(positions=positions, normals=normals, uv_sets=[uv0, uv1], indices=indices)
    geom = P.geometry_pair(meshes=[m], model_flags=0x1000,
                           materials=((0x1, 0, 0, 0, [(0x0, 0, 0, 4, 0)]),))[0]
    skel = P.skeleton_pair(bounds=((0, width / 2, height, 0.0),))[0]
    return P.packed_model(geometry=geom, skeleton=skel, textures=[texture_name])


def level_up():
    """The level-up effect: an open ring of light around the character's feet,
    widening as it rises to 110 units."""
    tris = []
    prism(tris, 34, 46, 0, -110, 16, 0.0, 1.0)
    return tris, 46, 110


def pine(seed):
    tris = []
    prism(tris, 14, 9, 0, -120, 6, 0.0, 0.45)
    for k, (r, z0, z1) in enumerate(((110, -90, -260), (86, -200, -360), (58, -300, -440))):
        prism(tris, r, 0, z0, z1, 8, 0.55, 1.0)
    return tris, 120, 440


def oak(seed):
    tris = []
    prism(tris, 18, 12, 0, -170, 6, 0.0, 0.45)
    blob(tris, 0, 0, -260, 130, 130, 100, seed, 0.55, 1.0)
    blob(tris, 60, 30, -220, 70, 70, 60, seed + 1, 0.55, 1.0)
    return tris, 140, 360


def rock(seed, size):
    tris = []
    blob(tris, 0, 0, -size * 0.35, size, size * 0.8, size * 0.5, seed, 0.0, 1.0, rings=4,
         sides=7, rough=0.45)
    return tris, size * 1.1, size * 0.9


def ruin_wall():
    tris = []
    # A broken wall: three stepped blocks of masonry.
    box(tris, -150, -50, -20, 20, 0, -180)
    box(tris, -50, 60, -20, 20, 0, -120)
    box(tris, 60, 150, -20, 20, 0, -60)
    return tris, 160, 180


def ruin_pillar():
    tris = []
    box(tris, -40, 40, -40, 40, 0, -20)
    prism(tris, 24, 22, -20, -260, 8, 0.0, 1.0, cap=True)
    return tris, 50, 260


def house():
    tris = []
    box(tris, -160, 160, -120, 120, 0, -200, 0.0, 0.45)
    # A gabled roof along x: two slopes and the gable ends.
    uv = ((0.55, 1), (1, 1), (1, 0), (0.55, 0))
    quad(tris, (-180, -140, -200), (180, -140, -200), (180, 0, -300), (-180, 0, -300), uv)
    quad(tris, (180, 140, -200), (-180, 140, -200), (-180, 0, -300), (180, 0, -300), uv)
    tris.append((((-160, 120, -200), (-160, -120, -200), (-160, 0, -300)),
                 ((0, 1), (0.45, 1), (0.22, 0))))
    tris.append((((160, -120, -200), (160, 120, -200), (160, 0, -300)),
                 ((0, 1), (0.45, 1), (0.22, 0))))
    return tris, 230, 300


def wall_segment():
    """A straight piece of the outpost's wall: 512 long on x, 40 thick, 220 tall."""
    tris = []
    box(tris, -256, 256, -20, 20, 0, -220, 0.0, 8.0)
    for k in range(8):
        x = -240 + 64 * k
        box(tris, x, x + 32, -24, 24, -220, -250)
    return tris, 270, 250


def tower():
    tris = []
    prism(tris, 70, 64, 0, -380, 8, 0.0, 4.0)
    prism(tris, 80, 0, -380, -470, 8, 0.0, 4.0)
    return tris, 90, 470


def crate():
    tris = []
    box(tris, -30, 30, -30, 30, 0, -60)
    return tris, 45, 60


def lamp():
    tris = []
    prism(tris, 5, 4, 0, -180, 6, 0.0, 0.4)
    box(tris, -14, 14, -14, 14, -180, -206, 0.5, 1.0)
    return tris, 20, 206


def tuft():
    """Groundcover: three crossed upright cards of grass blades."""
    tris = []
    for k in range(3):
        a = math.pi * k / 3
        dx, dy = 20 * math.cos(a), 20 * math.sin(a)
        quad(tris, (-dx, -dy, 0), (dx, dy, 0), (dx, dy, -28), (-dx, -dy, -28))
    return tris, 24, 28


def bush(seed):
    tris = []
    blob(tris, 0, 0, -40, 60, 60, 40, seed, 0.55, 1.0, rings=4, sides=7)
    return tris, 64, 80


# ---- Loading pictures --------------------------------------------------------------
# 1024 x 512 textures of which the loading screen shows the whole: painted
# views of the two maps (sky, hills, the lake and woods; the outpost's walls).

def pLoadingSky(y):
    t = y / 300.0
    return mix((96, 150, 214), (200, 222, 240), min(1.0, t))


def pHill(x, base, amp, seed):
    return base - amp * (0.6 * math.sin(x / 170.0 + seed) + 0.4 * math.sin(x / 61.0 + 2 * seed))


def loading_area(x, y):
    far = pHill(x, 250, 40, 1.3)
    near = pHill(x, 330, 30, 4.1)
    if y < far:
        c = pLoadingSky(y)
        if (x - 780) ** 2 + (y - 90) ** 2 < 900:  # the sun
            c = (255, 244, 200)
        return c
    if y < near:
        return mix((84, 110, 130), (70, 112, 80), (y - far) / 80.0)
    # The lake in the middle ground, woods around it, grass in front.
    if (x - 560) ** 2 / 300.0 ** 2 + (y - 390) ** 2 / 40.0 ** 2 < 1:
        ripple = 0.08 * math.sin(x / 7.0 + y * 1.3)
        return tuple(clamp(v * (1 + ripple)) for v in (70, 120, 170))
    tree = (x % 37) - 18
    if y < near + 60 and abs(tree) < (y - near) * 0.4:
        return (34, 72, 30)
    g = 0.85 + 0.25 * hash2(x // 2, y // 2, 7)
    return tuple(clamp(v * g) for v in (78, 136, 56))


def loading_outpost(x, y):
    # The outpost's wall with its gate and towers, paving before it.
    if y >= 360:
        joint = (x + y) % 48 < 2 or (x - y) % 48 < 2
        return (110, 102, 90) if joint else (150, 140, 124)
    if 440 < x < 584 and y >= 250:
        return (60, 44, 30)
    top = 160 if x % 256 < 64 else 230
    if y >= top:
        joint = (y % 16 == 0) or ((x + (y // 16 % 2) * 16) % 32 == 0)
        return tuple(v * (0.6 if joint else 1.0) for v in (176, 162, 134))
    return pLoadingSky(y)


def loading_picture(name):
    fn = {'outpost': loading_outpost, 'area': loading_area}[name]
    return dxt3(1024, 512, lambda x, y: tuple(int(v) for v in fn(x, y)))
