"""Writer of packed model files (stream 0 as the file servers deliver it),
and of the expanded streams that a correct expansion makes of them.

The packed chunks: 3000 geometry, 3001 skeleton, 3002 collision list,
3003/3004/3008/3009 name lists, 3005 skeletons to combine, 3006 data,
3007 collision records, 4003/4010 user-interface impostor. Each is written
here from fields, by this file's own encoders (bit-packed normals, run-length
coded texture coordinates, second-difference key times, delta-coded angles);
the expected expanded form is computed from the same fields with the
formulas of the format, in double precision. Floats that the expansion
computes (normals, texture coordinates, quaternions, cloth rest lengths)
are listed as (chunk, offset, size) ranges so that a test can compare them
within a tolerance and every other byte exactly.
"""

import math
import struct

from clothhmet import expanded_cloth, packed_cloth


def u8(v):
    return struct.pack('<B', v & 0xFF)


def u16(v):
    return struct.pack('<H', v & 0xFFFF)


def i16(v):
    return struct.pack('<h', v)


def u32(v):
    return struct.pack('<I', v & 0xFFFFFFFF)


def i32(v):
    return struct.pack('<i', v)


def f32(v):
    return struct.pack('<f', v)


def riff(rtype, chunks):
    out = b'ffvh' + u8(rtype)
    for cid, data in chunks:
        out += u32(cid) + u32(len(data)) + data
    return out


def names16(names):
    return b''.join(n.encode('utf-16-le') + b'\0\0' for n in names)


def name_list(names):
    return u32(len(names)) + names16(names)


# ---- Encoders --------------------------------------------------------------------

def normal_decode(a, b):
    """The unit vector of a packed normal (low half a, high half b)."""
    x = a / 32767.5 - 1.0
    y = (b & 0x7FFF) * 2.0 / 32767.0 - 1.0
    z = math.sqrt(1.0 - min(1.0, x * x + y * y))
    return (x, y, -z if b & 0x8000 else z)


def uv_runs(values):
    """Integer parts run-length coded: ([run lengths], [integer parts])."""
    lengths, ints = [], []
    for v in values:
        if ints and ints[-1] == v and lengths[-1] < 0xFFFF:
            lengths[-1] += 1
        else:
            ints.append(v)
            lengths.append(1)
    return lengths, ints


def delta_delta(times):
    """Key times as second differences: bit 7 more, bit 6 add, 6 + 7 + 7 + 7 + 5 bits."""
    out = b''
    p1 = p0 = 0
    for t in times:
        base = (2 * p1 - p0) & 0xFFFFFFFF
        diff = (t - base) & 0xFFFFFFFF
        add = diff < 0x80000000
        mag = diff if add else (0x100000000 - diff)
        first = (mag & 0x3F) | (0x40 if add else 0)
        rest = mag >> 6
        bytes_ = [first]
        shifts = 0
        while rest and shifts < 3:
            bytes_[-1] |= 0x80
            bytes_.append(rest & 0x7F)
            rest >>= 7
            shifts += 1
        if rest:
            bytes_[-1] |= 0x80
            bytes_.append(rest)
        out += bytes(bytes_)
        p0, p1 = p1, t
    return out


def signed_delta(word, previous):
    """One angle word against the previous one: bit 6 set subtracts."""
    diff = (word - previous) & 0xFFFF
    sub = diff >= 0x8000
    mag = (0x10000 - diff) if sub else diff
    b = [(mag & 0x3F) | (0x40 if sub else 0)]
    if mag >> 6:
        b[0] |= 0x80
        b.append((mag >> 6) & 0x7F)
        if mag >> 13:
            b[1] |= 0x80
            b.append(mag >> 13)
    return bytes(b)


def angles_to_quat(w0, w1, w2):
    """{x, y, z, w} of Ma(a0) Mb(a1) Mc(a2), ai = wi * 2pi / 65535 - pi."""
    a = [w * 2 * math.pi / 65535 - math.pi for w in (w0, w1, w2)]
    c = [math.cos(v) for v in a]
    s = [math.sin(v) for v in a]
    ma = [[1, 0, 0], [0, c[0], s[0]], [0, -s[0], c[0]]]
    mb = [[c[1], 0, -s[1]], [0, 1, 0], [s[1], 0, c[1]]]
    mc = [[c[2], s[2], 0], [-s[2], c[2], 0], [0, 0, 1]]

    def mul(p, q):
        return [[sum(p[i][k] * q[k][j] for k in range(3)) for j in range(3)] for i in range(3)]

    m = mul(mul(ma, mb), mc)
    t = m[0][0] + m[1][1] + m[2][2]
    if t > 0:
        r = math.sqrt(t + 1)
        f = 0.5 / r
        return ((m[1][2] - m[2][1]) * f, (m[2][0] - m[0][2]) * f, (m[0][1] - m[1][0]) * f, r / 2)
    if m[0][0] > m[1][1] and m[0][0] > m[2][2]:
        r = math.sqrt(m[0][0] - m[1][1] - m[2][2] + 1)
        f = 0.5 / r
        return (r / 2, (m[1][0] + m[0][1]) * f, (m[2][0] + m[0][2]) * f, (m[1][2] - m[2][1]) * f)
    if not m[1][1] > m[2][2]:
        r = math.sqrt(m[2][2] - m[1][1] - m[0][0] + 1)
        f = 0.5 / r
        return ((m[2][0] + m[0][2]) * f, (m[2][1] + m[1][2]) * f, r / 2, (m[0][1] - m[1][0]) * f)
    r = math.sqrt(m[1][1] - m[0][0] - m[2][2] + 1)
    f = 0.5 / r
    return ((m[1][0] + m[0][1]) * f, r / 2, (m[2][1] + m[1][2]) * f, (m[2][0] - m[0][2]) * f)


class Ranges:
    """Byte ranges of computed floats inside one chunk being written."""

    def __init__(self):
        self.items = []

    def add(self, offset, size):
        self.items.append((offset, size))


# ---- Geometry (3000 and its expanded 4000) ---------------------------------------

def packed_mesh(positions, normals, uv_sets, indices, groups=None, group_bones=(1,), bones=(0,),
                seams=(), flags=0x6, material=0, extra1=None):
    """positions: (x, y, z); normals, extra1: (a, b) packed halves; uv_sets: per set
    per vertex ((u integer, u fraction), (v integer, v fraction)); groups: vertex
    counts (default one group of all vertices)."""
    return dict(positions=list(positions), normals=list(normals), uv_sets=[list(s) for s in uv_sets],
                indices=list(indices), groups=list(groups or [len(positions)]),
                group_bones=list(group_bones), bones=list(bones), seams=list(seams),
                flags=flags | (0x8 if extra1 else 0), material=material, extra1=extra1)


def pack_mesh(m, bad_run=False):
    n = len(m['positions'])
    out = (u32(m['flags']) + u16(m['material']) + u16(0) + u32(len(m['indices'])) + u32(n) +
           u32(len(m['uv_sets'])) + u32(len(m['groups'])) + u32(len(m['bones'])) +
           u32(len(m['seams'])))
    out += b''.join(u16(i) for i in m['indices'])
    out += b''.join(f32(c) for p in m['positions'] for c in p)
    out += b''.join(u16(a) + u16(b) for a, b in m['normals'])
    if m['extra1']:
        out += b''.join(u16(a) + u16(b) for a, b in m['extra1'])
    pairs = [p for s in m['uv_sets'] for p in s]
    ul, ui = uv_runs([u[0] for u, _ in pairs])
    vl, vi = uv_runs([v[0] for _, v in pairs])
    if bad_run:
        ul = ul + [0]
        ui = ui + [0]
    out += u16(len(ul)) + u16(len(vl))
    out += b''.join(u16(x) for x in ul) + b''.join(u16(x) for x in vl)
    out += b''.join(i16(x) for x in ui) + b''.join(i16(x) for x in vi)
    out += b''.join(u16(u[1]) + u16(v[1]) for u, v in pairs)
    out += b''.join(u16(g) for g in m['groups'])
    out += b''.join(u8(g) for g in m['group_bones'])
    out += b''.join(u8(b) for b in m['bones'])
    out += b''.join(u32(a) + u32(b) + u32(c) for a, b, c in m['seams'])
    return out


def expanded_mesh(m, force_matrix, ranges, at):
    """The expanded mesh without reduced lists (no error limits); ranges get the
    vertex block, whose floats the expansion computes."""
    n = len(m['positions'])
    sets = len(m['uv_sets'])
    matrix = force_matrix or len(m['groups']) >= 2
    fvf = 0x1 | 0x4 | (((1 << sets) - 1) << 4) | (0x1000 if m['extra1'] else 0) | \
        (0x2 if matrix else 0)
    group_of = []
    for g, count in enumerate(m['groups']):
        group_of += [g] * count
    verts = b''
    for k in range(n):
        verts += b''.join(f32(c) for c in m['positions'][k])
        if matrix:
            verts += u32(group_of[k])
        verts += b''.join(f32(c) for c in normal_decode(*m['normals'][k]))
        if m['extra1']:
            verts += b''.join(f32(c) for c in normal_decode(*m['extra1'][k]))
        for s in m['uv_sets']:
            (ui, uf), (vi, vf) = s[k]
            verts += f32(ui + uf / 65535.0) + f32(vi + vf / 65535.0)
    ic = len(m['indices'])
    out = (u16(m['material']) + u16(1 if m['flags'] & 0x20 else 0) + u32(ic) + u32(ic) + u32(ic) +
           u32(n) + u32(fvf) + u32(len(m['groups'])) + u32(len(m['bones'])) +
           u32(len(m['seams'])))
    out += b''.join(u16(i) for i in m['indices'])
    ranges.add(at + len(out), len(verts))
    out += verts
    out += b''.join(u32(g) for g in m['group_bones'])
    out += b''.join(u32(b) for b in m['bones'])
    out += b''.join(u32(a) + u32(b) + u32(c) for a, b, c in m['seams'])
    return out


def geometry_pair(meshes=(), model_flags=0, version=38, sig=0x1234, header_flags=0,
                  materials=((0x01, 2, 0x11, 0, [(0x1, 0, 0, 0, 0)]),), rec28=None, cloth=None,
                  pos_geometry=(), indexed=(), bounds=None, vis=None, clouds=None, bad_run=False,
                  extra=b'', stage_types=None):
    """(packed 3000, expanded 4000, float ranges). materials: (blend, sort, word, byte,
    [(flags, source, anim, op, ref)]); stage_types: one type byte per stage (the
    header's type switch is then 1; none by default); cloth: (vertices, indices, locked);
    pos_geometry: (indices, points); indexed: (word, indices, points) of flag 0x400;
    bounds: ([16-byte records], [84-byte targets]); vis: [[(kind, index)]];
    clouds: (a, b, c, block bytes)."""
    flags = header_flags
    if rec28 is not None:
        flags |= 0x2
    if cloth is not None:
        flags |= 0x20
    if meshes:
        flags |= 0x8
    if pos_geometry:
        flags |= 0x10
    if indexed:
        flags |= 0x400
    if bounds is not None:
        flags |= 0x200
    if vis is not None:
        flags |= 0x100
    if clouds is not None:
        flags |= 0x4
    stages = [s for m in materials for s in m[4]]
    head = (u32(version) + u32(0) + u32(flags) + u32(sig) + u32(sig + 1) + u32(0) +
            u8(len(materials)) + u8(0) + u16(0) + u8(len(stages)) + u8(0) + u16(0) +
            u32(1 if stage_types is not None else 0) +
            u32(model_flags) + f32(0.0) + f32(0.0))
    assert len(head) == 48
    ranges = Ranges()
    exp_head = bytearray(head + bytes(36))
    packed, body = head, b''

    def both(p, e):
        nonlocal packed, body
        packed += p
        body += e

    if rec28 is not None:
        both(u32(len(rec28)) + b''.join(rec28), b''.join(rec28))
        exp_head[48] = len(rec28)
    mats = b''.join(u8(b) + u8(s) + u32(w) + u8(y) + u8(len(st)) for b, s, w, y, st in materials)
    mats += b''.join(u16(f) for f, _, _, _, _ in stages) + b''.join(
        struct.pack('<b', src) for _, src, _, _, _ in stages)
    mats += b''.join(u32(a) for _, _, a, _, _ in stages) + b''.join(
        u8(o) for _, _, _, o, _ in stages) + b''.join(u8(r) for _, _, _, _, r in stages)
    if stage_types is not None:
        assert len(stage_types) == len(stages)
        mats += b''.join(u8(t) for t in stage_types)
    both(mats, mats)
    if cloth is not None:
        v, ix, locked = cloth
        p = packed_cloth(v, ix, locked)
        e = expanded_cloth(v, ix, locked)
        _, lengths = __import__('clothhmet').constraints(v, ix, locked)
        at = 84 + len(body) + 8 + len(e) - 4 * len(lengths)
        ranges.add(at, 4 * len(lengths))
        both(u32(len(p)) + u32(1) + p, u32(len(e)) + u32(1) + e)
    if meshes:
        packed += u32(len(meshes))
        for m in meshes:
            packed += pack_mesh(m, bad_run)
            body += expanded_mesh(m, header_flags & 1, ranges, 84 + len(body))
        struct.pack_into('<I', exp_head, 68, len(meshes))
    for items, lead, offset in ((pos_geometry, False, 76), (indexed, True, 78)):
        if not items:
            continue
        recs = b''
        for item in items:
            word, ix, pts = item if lead else (None,) + tuple(item)
            recs += (u32(word) if lead else b'') + u32(len(ix)) + u32(len(pts))
            recs += b''.join(u16(i) for i in ix) + b''.join(f32(c) for p in pts for c in p)
        both(u32(len(items)) + recs, recs)
        struct.pack_into('<H', exp_head, offset, len(items))
    if bounds is not None:
        recs, targets = bounds
        both(u32(len(recs)) + u32(len(targets)) + b''.join(recs) + b''.join(targets),
             b''.join(recs) + b''.join(targets))
        exp_head[49] = len(recs)
        exp_head[50] = len(targets)
    if vis is not None:
        recs = b''.join(u32(len(e)) + b''.join(u32(k) + u32(i) for k, i in e) for e in vis)
        both(u32(len(vis)) + recs, recs)
        struct.pack_into('<I', exp_head, 72, len(vis))
    if clouds is not None:
        a, b, c, block = clouds
        both(u32(len(block)) + u32(a) + u32(b) + u32(c) + block, block)
        struct.pack_into('<IIII', exp_head, 52, len(block), a, b, c)
    packed += extra
    return packed, bytes(exp_head) + body, ranges.items


# ---- Skeleton (3001 and its expanded 4001) ---------------------------------------

def packed_bone(file_bytes, p=(), r=(), s=()):
    """p, s: [(time, (x, y, z))]; r: [(time, (w0, w1, w2))]."""
    return dict(file=file_bytes, p=list(p), r=list(r), s=list(s))


def pack_keys(keys, rotation):
    out = delta_delta([t for t, _ in keys])
    if not rotation:
        return out + b''.join(f32(c) for _, v in keys for c in v)
    prev = [0, 0, 0]
    for _, words in keys:
        for k in range(3):
            out += signed_delta(words[k], prev[k])
            prev[k] = words[k]
    return out


def expanded_keys(keys, rotation, ranges, at):
    out = b''.join(u32(t) for t, _ in keys)
    if not rotation:
        return out + b''.join(f32(c) for _, v in keys for c in v)
    last = None
    quats = b''
    for _, words in keys:
        q = angles_to_quat(*words)
        d = q[3] if last is None else sum(a * b for a, b in zip(q, last))
        if d < 0:
            q = tuple(-c for c in q)
        last = q
        quats += b''.join(f32(c) for c in q)
    ranges.add(at + len(out), len(quats))
    return out + quats


def sound20(a, anim_id, index, c, d, e, f, g):
    return u32(a) + u32(anim_id) + u8(index) + u8(c) + u32(d) + u16(e) + u16(f) + u16(g)


def skeleton_pair(bones=None, sequences=((7, 0, 100, 0, 0, 3, 4),), tags=(), links=(),
                  sounds=(), sound_targets=(), pairs=(), list3=(), tex_anims=None,
                  bounds=((0, 10.0, 20.0, 1.0),), sig=0x1234, anim_flags=0x55, version=38,
                  seq_count=None, extra=b''):
    """(packed 3001, expanded 4001, float ranges). sequences: (anim id, start, end,
    first tag, end tag, flags, word); tags: (tick, value); sounds: (a, anim id,
    index, c, d, e, f, g, expected global index or None when dropped);
    pairs: (word, a, b); list3: (word, [8-byte items]); tex_anims: (word,
    [(20 bytes, p keys, s keys)])."""
    bones = bones if bones is not None else [packed_bone(bytes(range(16)))]
    flags = 0x10
    if links:
        flags |= 0x8
    if tags:
        flags |= 0x100
    if sounds or sound_targets:
        flags |= 0x200
    if pairs:
        flags |= 0x8000
    if list3:
        flags |= 0x400
    if tex_anims is not None:
        flags |= 0x20
    n_seq = len(sequences) if seq_count is None else seq_count
    head = (u32(version) + u32(0) + u32(flags) + u32(sig) + u32(sig + 1) + u32(len(bounds)) +
            u32(n_seq) + u32(anim_flags) + f32(0.0) + u32(0x36) + u32(0x40))
    assert len(head) == 44
    bounds_bytes = b''.join(u32(k) + f32(a) + f32(b) + f32(c) for k, a, b, c in bounds)
    ranges = Ranges()
    p = head + bounds_bytes
    if links:
        p += u32(len(links)) + b''.join(links)
    p += u32(len(bones)) + u32(0x77)
    for b in bones:
        p += b['file'] + u16(len(b['p'])) + u16(len(b['r'])) + u16(len(b['s']))
        p += pack_keys(b['p'], False) + pack_keys(b['r'], True) + pack_keys(b['s'], False)
    if tags:
        p += u32(len(tags)) + b''.join(i32(t) for t, _ in tags) + b''.join(u8(v) for _, v in tags)
    p += b''.join(u32(i) + u32(s) + u32(e) + u8(ft) + u8(et) + u32(fl) + u32(w)
                  for i, s, e, ft, et, fl, w in sequences)
    if flags & 0x200:
        p += u32(len(sounds)) + u32(len(sound_targets))
        p += b''.join(sound20(*s[:8]) for s in sounds) + b''.join(sound_targets)
    if tex_anims is not None:
        word, recs = tex_anims
        p += u32(len(recs)) + u32(word)
        for fb, pk, sk in recs:
            p += fb + u16(len(pk)) + u16(len(sk)) + pack_keys(pk, False) + pack_keys(sk, False)
    if pairs:
        p += u32(len(pairs)) + b''.join(u32(w) for w, _, _ in pairs)
        p += b''.join(u8(a) for _, a, _ in pairs) + b''.join(u8(b) for _, _, b in pairs)
    if list3:
        p += u32(len(list3)) + b''.join(u32(w) + u32(len(it)) + b''.join(it) for w, it in list3)
    p += extra

    # The expanded chunk, in its own order.
    kept = sorted([s for s in sounds if s[8] is not None], key=lambda s: (s[8], struct.unpack(
        '<i', u32(s[0]))[0]))
    e = bytearray(head + bytes(44))
    struct.pack_into('<IIIII', e, 44, len(bones), 0x77, len(links), 0, 0)
    struct.pack_into('<HHII', e, 60, len(tags), len(pairs), len(kept), len(sound_targets))
    if tex_anims is not None:
        struct.pack_into('<II', e, 72, len(tex_anims[1]), tex_anims[0])
    e[84] = len(list3) & 0xFF
    e = bytes(e) + bounds_bytes + b''.join(links)
    e += b''.join(b['file'] for b in bones)
    for b in bones:
        e += u16(len(b['p'])) + u16(len(b['r'])) + u16(len(b['s']))
        e += expanded_keys(b['p'], False, ranges, len(e))
        e += expanded_keys(b['r'], True, ranges, len(e))
        e += expanded_keys(b['s'], False, ranges, len(e))
    e += b''.join(i32(t) for t, _ in tags) + b''.join(u8(v) for _, v in tags)
    e += b''.join(u8(0) + u32(i) + u32(s) + u32(en) + u8(ft) + u8(et) + u32(w) + u32(fl)
                  for i, s, en, ft, et, fl, w in sequences)
    e += b''.join(u32(s[8]) for s in kept)
    e += b''.join(u32(0 if s[1] == 0xD3BDF2C9 else s[0]) + u32(s[3]) + u32(s[4]) + u16(s[5]) +
                  u16(s[6]) + u16(s[7]) for s in kept)
    e += b''.join(sound_targets)
    if tex_anims is not None:
        e += b''.join(fb for fb, _, _ in tex_anims[1])
        for _, pk, sk in tex_anims[1]:
            e += u16(len(pk)) + u16(len(sk))
            e += expanded_keys(pk, False, ranges, len(e)) + expanded_keys(sk, False, ranges, len(e))
    e += b''.join(u32(w) + u32(len(it)) + b''.join(it) for w, it in list3)
    e += b''.join(u32(w) for w, _, _ in pairs) + b''.join(u32(a) + u32(b) for _, a, b in pairs)
    return p, e, ranges.items


# ---- Whole models ----------------------------------------------------------------

def packed_model(rtype=2, geometry=None, skeleton=None, textures=None, anim_names=None,
                 materials=None, anim_names2=None, combine=None, data=None, collision=None,
                 collision_records=None, impostor=None, impostor2=None, raw=()):
    """The packed riff. collision: [16-byte records]; collision_records:
    [(word, [16-byte items])]; combine: [names]; raw: more (id, bytes) chunks."""
    chunks = []
    if geometry is not None:
        chunks.append((3000, geometry))
    if skeleton is not None:
        chunks.append((3001, skeleton))
    if collision is not None:
        chunks.append((3002, u32(2) + u32(len(collision)) + b''.join(collision)))
    for cid, names in ((3003, textures), (3004, anim_names), (3008, materials),
                       (3009, anim_names2)):
        if names is not None:
            chunks.append((cid, u32(1) + name_list(names)))
    if combine is not None:
        chunks.append((3005, u32(1) + u32(len(combine)) + names16(combine)))
    if data is not None:
        chunks.append((3006, u32(1) + data))
    if collision_records is not None:
        chunks.append((3007, u32(1) + u32(len(collision_records)) + b''.join(
            u32(w) + u32(len(it)) + b''.join(it) for w, it in collision_records)))
    if impostor is not None:
        chunks.append((4003, impostor))
    if impostor2 is not None:
        chunks.append((4010, impostor2))
    chunks += list(raw)
    return riff(rtype, chunks)


def expanded_streams(rtype=2, geometry=None, skeleton=None, textures=None, anim_names=None,
                     materials=None, anim_names2=None, data=None, model_flags=0, anim_flags=0,
                     bounds=None, collision=None, collision_records=None, combined=None):
    """(stream 2, stream 11) in the order the expansion writes its chunks."""
    s2 = []
    if geometry:
        s2.append((4000, geometry))
    for cid, names in ((4005, textures), (4006, anim_names), (4013, materials),
                       (4014, anim_names2)):
        if names is not None:
            s2.append((cid, name_list(names)))
    if data is not None:
        s2.append((4009, u32(1) + data))
    if skeleton:
        s2.append((4001, skeleton))
    if combined:
        s2.append((4008, name_list(combined)))
    s11 = [(4012, u32(1) + u32(model_flags) + u32(anim_flags))]
    if collision is not None:
        s11.append((4004, u32(2) + u32(len(collision)) + b''.join(collision)))
    if bounds:
        s11.append((4007, u32(1) + u32(len(bounds)) + b''.join(
            u32(k) + f32(a) + f32(b) + f32(c) for k, a, b, c in bounds)))
    if collision_records is not None:
        s11.append((4011, u32(1) + u32(len(collision_records)) + b''.join(
            u32(w) + u32(len(it)) + b''.join(it) for w, it in collision_records)))
    return riff(rtype, s2), riff(2, s11)
