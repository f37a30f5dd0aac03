#!/usr/bin/env python3
"""Builder of cloth records and model-effect (HMET) images from fields.

Cloth records come in two forms, both little-endian and written field by
field from the record tables of the model file format:
  packed_cloth()    the 31-byte head and its arrays, as the packed geometry
                    chunk holds them (input of the expansion)
  expanded_cloth()  the 46-byte head and its tail, as the expanded geometry
                    chunk holds them; without a simulation mesh (flag 0x2)
                    this module computes the distance constraints itself
  cloth_section()   {u32 byte size, u32 count} and the records
HMET images: hmet_image() lays out the 76-byte header, the effect table,
28-byte effect records with their three stage arrays, the texture table
(file ids or self-relative offsets of 16-bit names) and the solid colours.

Run as a script it writes the seeds of the fuzz targets:

  tools/mdlbuild/clothhmet.py fuzz/seeds

(ClothExpandFuzz: one count byte, then packed records; ClothParseFuzz: a
cloth section; HmetFuzz: an HMET image.)
"""

import math
import os
import struct
import sys


def packed_cloth(vertices, indices, locked, tex_sets=0, flags=0x2, bend=0,
                 bone_sets=(1,), bones=(0,), bindings=None, anchors=(),
                 weights=(), material=0, weight_bits=0, iterations=0):
    """vertices: tuples of 3 + 2 * tex_sets floats; anchors: 9-word tuples;
    weights: (vertex, byte) pairs."""
    n = len(vertices)
    if bindings is None:
        bindings = list(range(n if flags & 0x40 else locked))
    out = struct.pack('<IIIBIBBBHIHBH', len(bone_sets), len(bones), material, flags,
                      weight_bits, iterations, bend, tex_sets, n, len(indices), locked,
                      len(anchors), len(weights))
    assert len(out) == 31
    out += b''.join(struct.pack('<I', v) for v in list(bone_sets) + list(bones) + list(bindings))
    for v in vertices:
        assert len(v) == 3 + 2 * tex_sets
        out += struct.pack('<%df' % len(v), *v)
    out += struct.pack('<%dH' % len(indices), *indices)
    for a in anchors:
        out += struct.pack('<9I', *a)
    for vertex, byte in weights:
        out += struct.pack('<HB', vertex, byte)
    return out


def constraints(vertices, indices, locked):
    """Edges of the triangles as (smaller, larger) in insertion order, kept
    when the larger is at least locked, with their lengths (no bend edges)."""
    seen, pairs = set(), []
    for t in range(0, len(indices), 3):
        tri = indices[t:t + 3]
        for c in range(3):
            a, b = sorted((tri[c], tri[(c + 1) % 3]))
            if (a, b) not in seen:
                seen.add((a, b))
                pairs.append((a, b))
    kept = [(a, b) for a, b in pairs if b >= locked]
    return kept, [math.dist(vertices[a][:3], vertices[b][:3]) for a, b in kept]


def expanded_cloth(vertices, indices, locked, tex_sets=0, bone_sets=(1,), bones=(0,),
                   bindings=None, anchors=(), weights=None, material=0, weight_bits=0,
                   iterations=0, flags=0x2):
    """An expanded record without a simulation mesh; weights: None or one
    float per free vertex."""
    assert flags & 0x2
    n = len(vertices)
    if bindings is None:
        bindings = list(range(n if flags & 0x40 else locked))
    weights = list(weights or [])
    assert not weights or len(weights) == n - locked
    edges, lengths = constraints(vertices, indices, locked)
    out = struct.pack('<IIIBIBBBHIIIHHHHI', len(bone_sets), len(bones), material, flags,
                      weight_bits, iterations, 0, tex_sets, n, len(indices), locked,
                      len(anchors), len(weights), len(edges), 0, 0, 0)
    assert len(out) == 46
    out += b''.join(struct.pack('<I', v) for v in list(bone_sets) + list(bones) + list(bindings))
    for v in vertices:
        out += struct.pack('<%df' % len(v), *v)
    out += struct.pack('<%dH' % len(indices), *indices)
    for a in anchors:
        out += struct.pack('<9I', *a)
    out += b''.join(struct.pack('<f', w) for w in weights)
    out += b''.join(struct.pack('<HH', a, b) for a, b in edges)
    out += b''.join(struct.pack('<f', x) for x in lengths)
    return out


def cloth_section(records):
    body = b''.join(records)
    return struct.pack('<II', len(body), len(records)) + body


def hmet_image(effects, textures=(), texture_ids=False, colors=()):
    """effects: lists of (texture operation, stage flags, coordinate source);
    textures: file ids (texture_ids) or path names."""
    data = bytearray(76)

    def put(at, fmt, *v):
        size = struct.calcsize(fmt)
        if len(data) < at + size:
            data.extend(bytes(at + size - len(data)))
        struct.pack_into(fmt, data, at, *v)

    put(0, '<4sI', b'HMET', 1)
    put(12, '<II', 1 if texture_ids else 0, len(effects))
    table = len(data)
    put(28, '<i', table - 28)
    data.extend(bytes(4 * len(effects)))
    for e, stages in enumerate(effects):
        rec = len(data)
        put(table + 4 * e, '<i', rec - (table + 4 * e))
        data.extend(bytes(28))
        put(rec + 4, '<I', len(stages))
        for field, column, fmt in ((8, 0, '<I'), (20, 1, '<I'), (24, 2, '<i')):
            at = len(data)
            put(rec + field, '<i', at - (rec + field))
            for s in stages:
                data.extend(struct.pack(fmt, s[column]))
    put(52, '<I', len(textures))
    tex = len(data)
    put(56, '<i', tex - 56)
    data.extend(bytes(4 * len(textures)))
    for i, t in enumerate(textures):
        if texture_ids:
            put(tex + 4 * i, '<I', t)
        else:
            at = len(data)
            put(tex + 4 * i, '<i', at - (tex + 4 * i))
            data.extend(t.encode('utf-16-le') + b'\0\0')
    put(60, '<I', len(colors))
    col = len(data)
    put(64, '<i', col - 64)
    for c in colors:
        data.extend(struct.pack('<I', c))
    put(8, '<I', len(data) - 1)
    return bytes(data)


def strip():
    """Two triangles over the unit square, vertices 0 and 1 locked."""
    return [(0, 0, 0), (1, 0, 0), (0, 1, 0), (1, 1, 0)], [0, 1, 2, 2, 1, 3]


def grid(cells, tex_sets=1):
    w = cells + 1
    vertices = [(i, j, 0) + (i * 0.1, j * 0.1) * tex_sets for j in range(w) for i in range(w)]
    indices = []
    for j in range(cells):
        for i in range(cells):
            a = j * w + i
            indices += [a, a + 1, a + w + 1, a, a + w + 1, a + w]
    return vertices, indices


def write_seeds(folder):
    def write(target, name, data):
        os.makedirs(os.path.join(folder, target), exist_ok=True)
        with open(os.path.join(folder, target, name), 'wb') as f:
            f.write(data)

    v, i = strip()
    anchors = [(0, 1, 2, 3, 4, 5, 6, 7, 8)]
    write('ClothExpandFuzz', 'strip-weights',
          b'\x01' + packed_cloth(v, i, 2, bend=1, anchors=anchors, weights=[(3, 255)]))
    gv, gi = grid(3)
    write('ClothExpandFuzz', 'grid-reduced',
          b'\x02' + packed_cloth(gv, gi, 4, tex_sets=1, flags=0x40, weights=[(15, 51)])
          + packed_cloth(v, i, 2))
    write('ClothParseFuzz', 'strip',
          cloth_section([expanded_cloth(v, i, 2, anchors=anchors, weights=[0.0, 1.0])]))
    write('ClothParseFuzz', 'grid-and-strip',
          cloth_section([expanded_cloth(gv, gi, 4, tex_sets=1, flags=0x42),
                         expanded_cloth(v, i, 4)]))
    effects = [[(1, 0x3, 0), (12, 0x5, -2)], [(13, 0x10, 3)]]
    write('HmetFuzz', 'names', hmet_image(effects, ['a.dds', 'bb.dds'], colors=[0xFF00FF00]))
    write('HmetFuzz', 'ids', hmet_image(effects, [0x12345678], texture_ids=True))


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    write_seeds(sys.argv[1])
