#!/usr/bin/env python3
"""Writer of test payloads of the map's Props (kind 4) and Sight (kind 17)
chunks, of the collision streams of the props' models, and of the expanded
forms expected from the client's expansion, each computed here from the
format's rules (nothing is shared with the client's code).

  tools/mapbuild/propbuild.py <folder>              payloads and expectations
  tools/mapbuild/propbuild.py <folder> fuzz/seeds   also the fuzz seeds

Files written:
  props-packed.bin      packed Props chunk (version 18): three props
                        0: 'rock' (no collision stream), scale code 0,
                           angles (10, 20, 30), flags 0x03, one outline offset
                        1: 'hut' at (1000, 2000, -5), scale code 128, angles 0,
                           flags 0, outline offsets (-1, 2), (3, -4)
                        2: 'hut' at (3000, 1000, 0), scale code 255,
                           angle a2 = 64, flags 0x04
                        tag 4: id 7 -> prop 2, id 9 -> prop 1
                        tag 6: prop 1 -> name 2 ('bark.tex'), prop 0 -> name 99
  props-expanded.bin    what PropsBloat makes of it (version 17)
  props-expanded.floats the byte offsets of its f32 fields, one a line
                        (compared with a tolerance: sin and cos may differ
                        in the last bit between libraries)
  props-empty.bin       expanded: no props, empty tables, no tag 6
  hut.col               the hut's collision stream (riff type 2): shape
                        points (4004), radius records (4007, radius 30) and
                        one box piece (4011, kind 4 -> flags 8)
  sight-*.bin           expanded Sight chunks (see sight_fixtures)
  sight-packed.bin      the packed Sight chunk: header and end marker
  props-packed.map      a packed map (the writer's basic chunks) with these
                        props and a packed Sight chunk
  props-escape-*.map    props-packed.map with its rock named C:\\Windows\\win.ini
                        (drive), ..\\..\\x (up) or \\\\127.0.0.1\\share\\x (share)
  props-quad.map        a packed map with one prop, the quad (see quad_map)
  red.tga               a 4 x 4 opaque red texture (a ground overlay's)
  quad.mdl, white.tga   a quad model (the model writer's), both windings, and
                        its white texture (file 0x5602)
Names of the props' models: index 0 '<folder>/rock.mdl' (no such file),
1 the archive name of file 0x5502 (whose stream 11 the test fills with
hut.col), 2 'bark.tex'; the packed map carries them as the Props chunk's
name list.
"""

import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mapbuild as MB  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'mdlbuild'))
import mdlbuild as MDL  # noqa: E402


def u8(v): return struct.pack('<B', v)
def u16(v): return struct.pack('<H', v & 0xFFFF)
def i16(v): return struct.pack('<h', v)
def u32(v): return struct.pack('<I', v & 0xFFFFFFFF)
def f32(v): return struct.pack('<f', v)


def r32(v):
    """v rounded to single precision."""
    return struct.unpack('<f', struct.pack('<f', v))[0]


PROPS_MAGIC = 0x39583392
SIGHT_MAGIC = 0x53474854


def riff(rtype, chunks):
    out = b'ffvh' + u8(rtype)
    for cid, data in chunks:
        out += u32(cid) + u32(len(data)) + data
    return out


# ---- The hut's collision data -----------------------------------------------------

# Shape points {group, flags, link, linked group, x, y, z} in model space.
HUT_POINTS = [
    (0, 0, 0, 0, 0.0, 0.0, 0.0),
    (0, 0, 0, 0, 50.0, 1.0, 0.0),     # 1.0 from the line p0 -> p2: merged away
    (0, 0, 1, 1, 100.0, 0.0, 0.0),    # linked: link 1 to the hut's group 1
    (0, 2, 0, 0, 100.0, 100.0, 0.0),  # ends the polyline
    (1, 0, 0, 0, 0.0, 0.0, -10.0),
    (1, 0, 0, 0, 10.0, 3.0, -10.0),   # 3.0 from the line: kept
    (1, 2, 0, 0, 20.0, 0.0, -10.0),
    (2, 1, 0, 0, 0.0, 0.0, -20.0),
    (2, 2, 0, 0, 5.0, 0.0, -20.0),
]
HUT_RADII = [(5, 7.0), (0, 30.0), (0, 40.0)]  # the first of key 0 counts
# The hut's box piece: x, y in [-10, 10], z in [-20, 0].
HUT_BOX = [(1, 0, 0, -10), (-1, 0, 0, -10), (0, 1, 0, -10), (0, -1, 0, -10),
           (0, 0, 1, 0), (0, 0, -1, -20)]


def hut_collision():
    points = b''.join(u8(g) + u8(f) + u8(l) + u8(lg) + f32(x) + f32(y) + f32(z)
                      for g, f, l, lg, x, y, z in HUT_POINTS)
    radii = b''.join(u32(k) + f32(v) + bytes(8) for k, v in HUT_RADII)
    box = b''.join(f32(a) + f32(b) + f32(c) + f32(d) for a, b, c, d in HUT_BOX)
    groups = u32(1) + u32(1) + u32(4) + u32(len(HUT_BOX)) + box
    return riff(2, [(4004, u32(2) + u32(len(HUT_POINTS)) + points),
                    (4007, u32(1) + u32(len(HUT_RADII)) + radii),
                    (4011, groups)])


# ---- Props -------------------------------------------------------------------------

# (name index, position, angle codes, scale code, flags, outline offsets)
PROPS = [
    (0, (500.0, 500.0, 0.0), (10, 20, 30), 0, 0x03, [(0, 0)]),
    (1, (1000.0, 2000.0, -5.0), (0, 0, 0), 128, 0x00, [(-1, 2), (3, -4)]),
    (1, (3000.0, 1000.0, 0.0), (0, 0, 64), 255, 0x04, []),
]
IDS = [(7, 2), (9, 1)]
TEXTURES = [(1, 2), (0, 99)]


def packed_props(version=18, ids=None, textures=None):
    ids = IDS if ids is None else ids
    textures = TEXTURES if textures is None else textures
    out = u32(PROPS_MAGIC) + u8(version)
    out += u8(0) + u16(len(PROPS))
    for name, pos, angles, scale, flags, outline in PROPS:
        out += u16(name) + b''.join(f32(c) for c in pos)
        out += bytes(angles) + u8(scale) + u8(flags) + u8(len(outline))
        out += b''.join(i16(dx) + i16(dy) for dx, dy in outline)
    out += u8(4) + u16(len(ids)) + b''.join(u16(i) + u16(p) for i, p in ids)
    out += u8(6) + u8(0) + u16(len(textures)) + b''.join(u16(p) + u16(n) for p, n in textures)
    out += u8(255)
    return out


def orientation(codes):
    a0, a1, a2 = (c * 2 * math.pi / 256 for c in codes)
    s0, c0, s1, c1, s2, c2 = (math.sin(a0), math.cos(a0), math.sin(a1), math.cos(a1),
                              math.sin(a2), math.cos(a2))
    forward = (s2 * c1 - c2 * s1 * s0, c2 * c0, -s2 * s1 - c2 * c1 * s0)
    up = (-s1 * c0, -s0, -c1 * c0)
    return forward, up


def scale_of(code):
    return r32(code * (2.0 - 0.0078125) / 256 + 0.0078125)


def merged(points):
    """Near-collinear runs after a point without flag bits 0-1 collapse."""
    out, i, n = [], 0, len(points)
    while i < n:
        a = points[i]
        out.append(a)
        j = i + 1
        if not (a[1] & 3):
            while j + 1 < n:
                p, c = points[j], points[j + 1]
                if p[0] != a[0] or p[1] != a[1] or p[2] != a[2] or (p[1] & 2):
                    break
                dx, dy = c[4] - a[4], c[5] - a[5]
                dist = abs(dx * (p[5] - a[5]) - dy * (p[4] - a[4])) / math.hypot(dx, dy)
                if dist >= 2.0:
                    break
                j += 1
        i = j
    return out


def collision_build(props=None):
    """(blockers, plane-to-prop table, link points, radius per prop)."""
    props = PROPS if props is None else props
    ground, surface, planes, radii = [], [], [0], []
    plane_base, link_base = 0, 0
    for index, (name, pos, angles, code, flags, outline) in enumerate(props):
        s = scale_of(code)
        forward, _ = orientation(angles)
        pts = [(pos[0] + dx, pos[1] + dy) for dx, dy in outline]
        for k, (x, y) in enumerate(pts):
            ground.append((x, y, 0.0, 0, 2 if k + 1 == len(pts) else 0, 0, 0))
        if name != 1:  # the rock has no collision stream
            radii.append(0.0)
            continue
        radii.append(r32(s * 30.0))
        if flags & 1:
            continue
        fx, fy = forward[0], forward[1]
        high_link = high_group = 0
        for g, f, l, lg, x, y, z in merged(HUT_POINTS):
            X = float(round((x * fy + y * fx) * s + pos[0]))
            Y = float(round((y * fy - x * fx) * s + pos[1]))
            Z = r32(r32(s * z) + pos[2])
            rec = (X, Y, Z, g + plane_base if g else 0, f | (4 if l else 0),
                   link_base + l if l else 0, plane_base + lg if lg else 0)
            (surface if g else ground).append(rec)
            high_link, high_group = max(high_link, l), max(high_group, g)
        link_base += high_link
        if high_group:
            planes += [0] * (plane_base + high_group + 1 - len(planes))
            for k in range(1, high_group + 1):
                planes[plane_base + k] = index
            plane_base += high_group
    links = []
    for k in range(len(ground) - 1):
        if ground[k][4] & 4:
            links += [ground[k][:2], ground[k + 1][:2]]
    return ground + surface, planes, links, radii


def expanded_props(props=None, ids=None, textures=None, tag6_byte=0):
    """The expanded payload and the offsets of its f32 fields."""
    props = PROPS if props is None else props
    ids = IDS if ids is None else ids
    textures = TEXTURES if textures is None else textures
    out = bytearray(u32(PROPS_MAGIC) + u8(17))
    floats = []

    def section(tag, body, body_floats):
        start = len(out) + 5
        out.extend(u8(tag) + u32(len(body)) + body)
        floats.extend(start + f for f in body_floats)

    blockers, planes, links, radii = collision_build([p for p in props if p[0] < 3])
    radii += [0.0] * (len(props) - len(radii))
    body, bf = bytearray(u16(len(props))), []
    for (name, pos, angles, code, flags, outline), radius in zip(props, radii):
        forward, up = orientation(angles)
        bf += [len(body) + 2 + 4 * k for k in range(11)]
        body += u16(name) + b''.join(f32(c) for c in pos + up + forward)
        body += f32(scale_of(code)) + f32(radius) + u8(flags) + u8(len(outline))
        for dx, dy in outline:
            bf += [len(body), len(body) + 4]
            body += f32(pos[0] + dx) + f32(pos[1] + dy)
    section(0, bytes(body), bf)
    body, bf = bytearray(u32(len(blockers))), []
    for x, y, z, plane, flags, link, linked in blockers:
        bf += [len(body), len(body) + 4, len(body) + 8]
        body += f32(x) + f32(y) + f32(z) + u32(plane) + u32(flags) + u16(link) + u16(linked)
    section(1, bytes(body), bf)
    section(2, u32(len(planes)) + b''.join(u16(p) for p in planes), [])
    section(3, u32(len(links)) + b''.join(f32(x) + f32(y) for x, y in links),
            [4 + 4 * k for k in range(2 * len(links))])
    section(4, u16(len(ids)) + b''.join(u16(i) + u16(p) for i, p in ids), [])
    section(6, u8(tag6_byte) + u16(len(textures)) +
            b''.join(u16(p) + u16(n) for p, n in textures), [])
    out.extend(u8(255) + u32(0))
    return bytes(out), floats


def empty_props():
    out = u32(PROPS_MAGIC) + u8(17)
    out += u8(0) + u32(2) + u16(0)
    for tag in (1, 2, 3):
        out += u8(tag) + u32(4) + u32(0)
    out += u8(4) + u32(2) + u16(0)
    return out + u8(255) + u32(0)


# ---- Sight -------------------------------------------------------------------------

def sight(nodes, entries, pieces, magic=SIGHT_MAGIC, version=2, end=True, entry_size=56):
    out = u32(magic) + u32(version)
    out += u8(0) + u32(len(nodes)) + nodes
    out += u8(1) + u32(len(entries)) + entries
    out += u8(2) + u32(len(pieces)) + pieces
    if end:
        out += u8(255) + u32(0)
    return out


def node(first, second, split, blockers):
    return u32(first) + u32(second) + f32(split) + u32(len(blockers)) + \
        b''.join(u32(b) for b in blockers)


def entry(piece_list, translate, prop_id):
    """World-to-local: local = world - translate."""
    rows = [(1, 0, 0, -translate[0]), (0, 1, 0, -translate[1]), (0, 0, 1, -translate[2])]
    return u32(piece_list) + b''.join(f32(v) for row in rows for v in row) + u32(prop_id)


def box_planes(x0, x1, y0, y1, z0, z1):
    return [(1, 0, 0, -x1), (-1, 0, 0, x0), (0, 1, 0, -y1), (0, -1, 0, y0),
            (0, 0, 1, -z1), (0, 0, -1, z0)]


def piece_blob(lists):
    """lists: piece lists, each a list of (flags, planes). Returns the blob
    and each list's offset."""
    blob, offsets = bytearray(), []
    for pieces in lists:
        at = len(blob)
        offsets.append(at)
        table = len(blob) + 4
        blob += u32(len(pieces)) + bytes(4 * len(pieces))
        for k, (flags, planes) in enumerate(pieces):
            blob[table + 4 * k:table + 4 * k + 4] = u32(len(blob))
            blob += u32(flags) + u32(len(planes))
            blob += b''.join(f32(a) + f32(b) + f32(c) + f32(d) for a, b, c, d in planes)
    return bytes(blob), offsets


def sight_fixtures(put):
    """Blocker 0 (prop id 7) at x = 100: piece A (flags 8) the box
    [-10, 10]^3, piece B (flags 4 | 1, state 1 only) the box x in [20, 30],
    y, z in [-10, 10]; blocker 1 (no prop) at x = 200: piece A alone. Root
    splits at x = 150; its first child lists blocker 0, its second blocker 1;
    the root lists blocker 0 too (tested once per query)."""
    cube = box_planes(-10, 10, -10, 10, -10, 10)
    side = box_planes(20, 30, -10, 10, -10, 10)
    blob, (list0, list1) = piece_blob([[(8, cube), (4 | 1, side)], [(8, cube)]])
    entries = entry(list0, (100, 0, 0), 7) + entry(list1, (200, 0, 0), 0xFFFFFFFF)
    first_at = len(node(0, 0, 150.0, [0]))
    first = node(0, 0, 0.0, [0])
    second_at = first_at + len(first)
    second = node(0, 0, 0.0, [1])
    nodes = node(first_at, second_at, 150.0, [0]) + first + second
    put('sight-two.bin', sight(nodes, entries, blob))
    put('sight-empty-nodes.bin', sight(b'', b'', b''))
    put('sight-packed.bin', u32(SIGHT_MAGIC) + u32(2) + u8(255))
    put('sight-packed-v1.bin', u32(SIGHT_MAGIC) + u32(1) + u8(255))
    # Damaged forms: each must be refused at import.
    put('bad-sight-magic.bin', sight(nodes, entries, blob, magic=0x53474855))
    put('bad-sight-version.bin', sight(nodes, entries, blob, version=3))
    put('bad-sight-no-end.bin', sight(nodes, entries, blob, end=False))
    put('bad-sight-entry-55.bin', sight(nodes, entries[:-1], blob))
    put('bad-sight-cut.bin', sight(nodes, entries, blob)[:-12])
    loop = node(first_at, second_at, 150.0, [0]) + node(0, 0, 0.0, [0]) + \
        node(first_at, 0, 0.0, [1])  # the second child points back
    put('bad-sight-cycle.bin', sight(loop, entries, blob))
    itself = node(16, 0, 150.0, []) + node(16, 0, 0.0, [0])  # the node at 16 is its own child
    put('bad-sight-self.bin', sight(itself, entries, blob))
    put('bad-sight-blocker-index.bin', sight(node(0, 0, 150.0, [2]), entries, blob))
    put('bad-sight-child-past.bin', sight(node(400, 0, 150.0, []), entries, blob))
    far = entry(len(blob), (100, 0, 0), 7) + entries[56:]
    put('bad-sight-list-offset.bin', sight(nodes, far, blob))
    bad_piece = bytearray(blob)
    bad_piece[4:8] = u32(len(blob) - 4)  # the first piece runs past the blob
    put('bad-sight-piece-offset.bin', sight(nodes, entries, bytes(bad_piece)))
    many = bytearray(blob)
    many[list0 + 0:list0 + 4] = u32(0x40000000)  # a piece count past the blob
    put('bad-sight-piece-count.bin', sight(nodes, entries, bytes(many)))


def wall_model(top):
    """A model file (expanded form) whose one mesh is a wall in the plane
    y = 0, x in [-50, 50], z in [-100, 0], both windings; its extents:
    radius 60, the given top, bottom 0."""
    quad = MDL.vertices_pnt([(-50, 0, -100, 0, 0), (50, 0, -100, 1, 0), (50, 0, 0, 1, 1),
                             (-50, 0, 0, 0, 1)], normal=(0.0, -1.0, 0.0))
    indices = [0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2]
    geom = MDL.basic_geometry(meshes=[MDL.mesh(indices, quad)])
    return MDL.model(geom=geom, skel=MDL.skeleton(bounds=((0, 60.0, top, 0.0),)),
                     textures=['quad.tex'])


def single_prop(name_index=0, pos=(0.0, 0.0, 0.0), flags=0, scale=1.0):
    """An expanded payload of one prop facing +y, scale 1, no outline."""
    rec = u16(name_index) + b''.join(f32(c) for c in pos) + f32(0) + f32(0) + f32(-1)
    rec += f32(0) + f32(1) + f32(0) + f32(scale) + f32(0.0) + u8(flags) + u8(0)
    out = u32(PROPS_MAGIC) + u8(17)
    body = u16(1) + rec
    out += u8(0) + u32(len(body)) + body
    for tag in (1, 2, 3):
        out += u8(tag) + u32(4) + u32(0)
    out += u8(4) + u32(6) + u16(1) + u16(5) + u16(0)
    return out + u8(255) + u32(0)


def single_prop_scaled(scale):
    return single_prop(scale=scale)


def bad_props(put):
    """Expanded and packed payloads that must be refused."""
    good, _ = expanded_props()
    put('bad-props-magic.bin', u32(PROPS_MAGIC + 1) + good[4:])
    put('bad-props-version.bin', good[:4] + u8(16) + good[5:])
    put('bad-props-cut.bin', good[:len(good) - 9])
    put('bad-props-name.bin', expanded_props(props=[(3,) + PROPS[1][1:]], ids=[],
                                             textures=[])[0])
    put('bad-props-id-index.bin', expanded_props(ids=[(7, 3)])[0])
    put('bad-props-texture-index.bin', expanded_props(textures=[(3, 2)])[0])
    put('bad-props-texture-byte.bin', expanded_props(tag6_byte=1)[0])
    put('bad-props-no-end.bin', good[:-5])
    put('bad-props-scale.bin', single_prop_scaled(0.0))
    put('bad-props-scale-nan.bin', single_prop_scaled(float('nan')))
    packed = packed_props(18)
    put('bad-packed-magic.bin', u32(PROPS_MAGIC + 1) + packed[4:])
    put('bad-packed-version.bin', packed[:4] + u8(19) + packed[5:])
    put('bad-packed-cut.bin', packed[:30])
    put('bad-packed-id-index.bin', packed_props(18, ids=[(7, 3)]))
    put('bad-packed-texture-index.bin', packed_props(18, textures=[(5, 0)]))
    put('bad-packed-no-end.bin', packed[:-1])


def write_fixtures(folder):
    os.makedirs(folder, exist_ok=True)

    def put(name, data):
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)

    put('hut.col', hut_collision())
    put('props-packed.bin', packed_props(18))
    put('props-packed-v17.bin', packed_props(17))
    expanded, floats = expanded_props()
    put('props-expanded.bin', expanded)
    put('props-expanded.floats', ''.join('%d\n' % f for f in floats).encode())
    put('props-empty.bin', empty_props())
    put('wall.mdl', wall_model(72.0))
    put('wall-low.mdl', wall_model(36.0))
    six = [(1, (x, 1000.0, 0.0), (0, 0, 0), 128, 0, []) for x in (-5000.0, -3000.0, -1000.0,
                                                                  1000.0, 3000.0, 5000.0)]
    put('props-six.bin', expanded_props(props=six, ids=[], textures=[])[0])
    put('props-wall.bin', single_prop())
    put('props-wall-always.bin', single_prop(flags=0x02))
    bad_props(put)
    sight_fixtures(put)
    # A packed map whose props are the ones above; its Props chunk's name
    # list is the props' models (the hut by its archive name; a map's names
    # stay inside the content folders, so the rock is a relative name here).
    names = ['rock.mdl'] + model_names(folder)[1:]
    chunks = MB.basic_chunks(1, MB.locations_packed(MB.LOC_LISTS), MB.SOUND_NAMES)
    chunks += [(MB.PROPS, packed_props(18), names),
               (MB.SIGHT, u32(SIGHT_MAGIC) + u32(2) + u8(255), None)]
    put('props-packed.map', MB.map_file(MB.ordered(chunks), 1, MB.DEPS_SIGNATURE_OLD))
    # The same map whose name list leaves the content folders (a drive, a
    # climb, a share), one map each.
    for tag, escape in (('drive', 'C:\\Windows\\win.ini'), ('up', '..\\..\\x'),
                        ('share', '\\\\127.0.0.1\\share\\x')):
        bad = MB.basic_chunks(1, MB.locations_packed(MB.LOC_LISTS), MB.SOUND_NAMES)
        bad += [(MB.PROPS, packed_props(18), [escape] + names[1:]),
                (MB.SIGHT, u32(SIGHT_MAGIC) + u32(2) + u8(255), None)]
        put('props-escape-%s.map' % tag, MB.map_file(MB.ordered(bad), 1, MB.DEPS_SIGNATURE_OLD))
    put('props-quad.map', quad_map())
    put('quad.mdl', facing_quad())
    put('white.tga', MDL.white_tga())
    put('red.tga', red_tga())
    return expanded


def red_tga(size=4):
    """An uncompressed 32-bit TGA (type 2, top-left origin) of size x size
    opaque red pixels: 18 header bytes, then blue 0, green 0, red 255, alpha 255."""
    head = bytes([0, 0, 2, 0, 0, 0, 0, 0]) + struct.pack('<HHHHBB', 0, 0, size, size, 32, 0x28)
    assert len(head) == 18
    return head + b'\x00\x00\xff\xff' * (size * size)


QUAD_FILE_ID = 0x5600


QUAD_TEXTURE_ID = 0x5602


def facing_quad():
    """A model file (expanded form) of one quad x, y in [-1, 1] at z = 0,
    both windings, showing the white texture of file 0x5602 (white.tga)
    without the depth test; extents radius 36, top 72, bottom 0."""
    quad = MDL.vertices_pnt([(-1, -1, 0, 0, 0), (1, -1, 0, 1, 0), (1, 1, 0, 1, 1),
                             (-1, 1, 0, 0, 1)])
    indices = [0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2]
    material = MDL.stage_material(blend=0x1, stages=[MDL.stage(flags=1)])
    geom = MDL.basic_geometry(materials=[material], meshes=[MDL.mesh(indices, quad)])
    return MDL.model(geom=geom, skel=MDL.skeleton(), textures=[MDL.archive_name(QUAD_TEXTURE_ID)])


def quad_map():
    """A packed map (6144 square) with one always-visible prop: the model
    writer's quad (x, y in [-1, 1] at z = 0) at (0, 0, 20), scale code 128,
    facing +y, named by file 0x5600; and a packed Sight chunk."""
    prop = u16(0) + f32(0.0) + f32(0.0) + f32(20.0) + bytes(3) + u8(128) + u8(0x02) + u8(0)
    packed = u32(PROPS_MAGIC) + u8(17) + u8(0) + u16(1) + prop + u8(4) + u16(0) + u8(255)
    chunks = [
        (MB.HEADER, MB.header(), None),
        (MB.PARAMS, MB.params((-3072.0, -3072.0, 3072.0, 3072.0), 3 << 24, (1, 2, 3, 4)), None),
        (MB.PROPS, packed, [MDL.archive_name(QUAD_FILE_ID)]),
        (MB.SIGHT, u32(SIGHT_MAGIC) + u32(2) + u8(255), None),
    ]
    return MB.map_file(MB.ordered(chunks), 1)


HUT_FILE_ID = 0x5502


def model_names(folder):
    return [os.path.join(os.path.abspath(folder), 'rock.mdl'), MDL.archive_name(HUT_FILE_ID),
            'bark.tex']


def write_seeds(folder, expanded):
    seeds = {
        'PropsChunkFuzz': {'packed': u8(0) + packed_props(18), 'expanded': u8(1) + expanded,
                           'empty': u8(1) + empty_props()},
        'SightChunkFuzz': {},
    }

    def put(name, data):
        seeds['SightChunkFuzz'][name] = data

    sight_fixtures(put)
    for target, files in seeds.items():
        os.makedirs(os.path.join(folder, target), exist_ok=True)
        for name, data in files.items():
            if name.startswith('bad-'):
                continue
            with open(os.path.join(folder, target, name), 'wb') as f:
                f.write(data)


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    expanded = write_fixtures(argv[1])
    if len(argv) > 2:
        write_seeds(argv[2], expanded)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
