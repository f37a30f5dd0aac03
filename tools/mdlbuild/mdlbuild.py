#!/usr/bin/env python3
"""Writer of expanded model files (riffs of type 2 and 5) from fields.

A model file is the riff header ('ffvh' and a type byte) followed by chunks
{u32 id, u32 size, bytes}, all little-endian. The chunks written here:
4000 geometry, 4001 skeleton, 4005/4006/4008/4013/4014 file-name lists.
Every layout is written from the description of the format, field by
field; nothing is shared with the client's reader. The packed form (stream
0 as the servers send it) and the streams its expansion must give are
written by mdlpack.py beside this file.

Run as a script it writes the test models into a folder (one file per
model, named <name>.mdl) and, with a second folder, the fuzz seeds:

  tools/mdlbuild/mdlbuild.py build/fixtures/models fuzz/seeds

With 'bench' first it writes the benchmark's synthetic model (about 20,000
triangles and a skeleton of 32 bones), with 'bench-packed' the same model
packed as the file servers send it (for the expansion's benchmark); with
'world' the small model of the local world's content set (a textured quad
with a one-bone skeleton), and with 'world-packed' the same quad packed as the file servers send models:

  tools/mdlbuild/mdlbuild.py bench out.mdl
  tools/mdlbuild/mdlbuild.py bench-packed out-packed.mdl
  tools/mdlbuild/mdlbuild.py world quad.mdl
  tools/mdlbuild/mdlbuild.py world-packed quad-packed.mdl

With 'scene' it writes the named file of the local world's pregame scene
(scene-base.mdl expanded, scene-base-packed.mdl as the servers send it, ...,
and its textures scene-gold.tga, ...):

  tools/mdlbuild/mdlbuild.py scene scene-base.mdl
"""

import math
import os
import struct
import sys

CHUNK_GEOMETRY = 4000
CHUNK_SKELETON = 4001
CHUNK_TEXTURE_NAMES = 4005
CHUNK_ANIM_NAMES = 4006
CHUNK_ANIM_FILES = 4008
CHUNK_MATERIAL_NAMES = 4013
CHUNK_ANIM_NAMES2 = 4014


def u8(v):
    return struct.pack('<B', v & 0xFF)


def u16(v):
    return struct.pack('<H', v & 0xFFFF)


def u32(v):
    return struct.pack('<I', v & 0xFFFFFFFF)


def i8(v):
    return struct.pack('<b', v)


def f32(v):
    return struct.pack('<f', v)


def riff(rtype, chunks):
    """chunks: [(id, bytes)] in file order."""
    out = b'ffvh' + u8(rtype)
    for cid, data in chunks:
        out += u32(cid) + u32(len(data)) + data
    return out


def name_list(names):
    """u32 count, then the names as NUL-terminated UTF-16LE strings."""
    out = u32(len(names))
    for n in names:
        out += n.encode('utf-16-le') + b'\0\0'
    return out


def archive_name(file_id):
    """The encoded archive name of a file id: (id - 1) % 65280 + 256, then
    (id - 1) // 65280 + 256."""
    return chr(256 + (file_id - 1) % 65280) + chr(256 + (file_id - 1) // 65280)


# ---- Geometry chunk (4000) -----------------------------------------------------

def stage_material(blend=0, sort=0, word=0, mbyte=0, stages=()):
    """A stage material and its stages: dicts of flags, source, anim, op, ref, type."""
    return dict(blend=blend, sort=sort, word=word, mbyte=mbyte, stages=list(stages))


def stage(flags=0, source=0, anim=0, op=0, ref=0, stype=0):
    return dict(flags=flags, source=source, anim=anim, op=op, ref=ref, type=stype)


def mesh(indices, vertices, fvf=0x15, material=0, flag=0, lod1=None, lod2=None,
         groups=(1,), bones=(0,), seams=(), vcount=None):
    """vertices: bytes of vertex count x vertex size; indices: u16 values;
    vcount: the vertex count written (None: the count of the bytes given)."""
    return dict(indices=list(indices), vertices=vertices, fvf=fvf, material=material,
                flag=flag, lod1=lod1, lod2=lod2, groups=list(groups), bones=list(bones),
                seams=list(seams), vcount=vcount)


def vertex_size(model_fvf):
    """Bytes of a vertex of a model-file vertex format."""
    size = 12
    if model_fvf & 0x2:
        size += 4
    if model_fvf & 0x4:
        size += 12
    if model_fvf & 0x8:
        size += 4
    size += 8 * bin(model_fvf & 0xFF0).count('1')
    if model_fvf & 0x1000:
        size += 12
    if model_fvf & 0x2000:
        size += 12
    return size


def vertices_pnt(points, normal=(0.0, 0.0, -1.0)):
    """Vertices of format 0x15 (position, normal, one texture set) from
    (x, y, z, u, v) tuples. The engine order: position, normal, texture."""
    out = b''
    for x, y, z, u, v in points:
        out += f32(x) + f32(y) + f32(z) + b''.join(f32(c) for c in normal) + f32(u) + f32(v)
    return out


def cloth_record(vertices, indices, locked, t=0, material=0, weight=0.0, iterations=0,
                 edges=(), coarse=None):
    """An expanded cloth record with no bones, no anchors and no skin weights.
    vertices: (x, y, z); weight: the f32 simulation weight (head bytes 13-16);
    iterations: the constraint passes (head byte 17); edges: (a, b, rest length)
    distance constraints of the full mesh; coarse: None (flag 0x2, no reduced
    mesh) or (simulation vertex count s, simulation indices, then per render
    vertex from s on three weights and three simulation vertices)."""
    n = len(vertices)
    flags = 0x2 if coarse is None else 0x0
    sim_n, sim_ix, binds = (0, [], []) if coarse is None else coarse
    assert coarse is None or len(binds) == n - sim_n
    head = (u32(0) + u32(0) + u32(material) + u8(flags) + f32(weight) + u8(iterations) + u8(0) +
            u8(t) + u16(n) + u32(len(indices)) + u32(locked) + u32(0) + u16(0) +
            u16(len(edges)) + u16(0) + u16(sim_n) + u32(len(sim_ix)))
    assert len(head) == 46
    tail = b''.join(u32(0) for _ in range(locked))  # binding words of the locked vertices
    for p in vertices:
        tail += b''.join(f32(c) for c in p) + bytes(8 * t)
    tail += b''.join(u16(i) for i in indices)
    tail += b''.join(u16(a) + u16(b) for a, b, _ in edges)
    tail += b''.join(f32(r) for _, _, r in edges)
    tail += b''.join(u16(i) for i in sim_ix)
    if coarse is not None:
        tail += b''.join(f32(w) for ws, _ in binds for w in ws)
        tail += b''.join(u16(v) for _, vs in binds for v in vs)
    return head + tail


def geometry(version=38, section_flags=0, model_sig=0, vis_sig=0, switch=0, model_flags=0,
             lod_errors=(0.0, 0.0), rec28=(), anim_records=(), materials=(), named=None,
             cloths=None, rec48=None, meshes=(), pos_geometry=(), bounds=(), bound_targets=(),
             vis=(), clouds=None, extra=b'', overrides=None, truncate=None):
    """The geometry chunk. anim_records: (w0, w1, [times1], [times2], [times3], [times4]);
    named: dict(materials=[(blend, name index, word, stages, consts, refs)],
    stages=[(flags, ref, type)], consts=[(a, b, name)], refs=[(a, id)]);
    cloths: list of cloth records; rec48: list of (48-byte record, [24-byte items],
    [16-byte items]) with the counts at record offsets 40 and 44 filled in;
    clouds: dict(clouds=[88-byte records], attachments=[80-byte], aux=[(16 bytes,
    4 bytes, obstacle type)]); overrides: {offset: bytes} patched into the header."""
    named = named or dict(materials=[], stages=[], consts=[], refs=[])
    stage_count = sum(len(m['stages']) for m in materials)
    cl = clouds or dict(clouds=[], attachments=[], aux=[])
    cloud_size = (88 * len(cl['clouds']) + 80 * len(cl['attachments']) +
                  24 * len(cl['aux'])) if clouds else 0
    if rec48 is not None:
        section_flags |= 0x80
    if cloths is not None:
        section_flags |= 0x20
    h = (u32(version) + u32(0) + u32(section_flags) + u32(model_sig) + u32(vis_sig) + u32(0) +
         u8(len(materials)) + u8(len(named['materials'])) + u16(len(named['consts'])) +
         u8(stage_count) + u8(len(named['stages'])) + u16(len(named['refs'])) + u32(switch) +
         u32(model_flags) + f32(lod_errors[0]) + f32(lod_errors[1]) + u8(len(rec28)) +
         u8(len(bounds)) + u8(len(bound_targets)) + u8(0) + u32(cloud_size) +
         u32(len(cl['clouds'])) + u32(len(cl['attachments'])) + u32(len(cl['aux'])) +
         u32(len(meshes)) + u32(len(vis)) + u16(len(pos_geometry)) + u16(0) +
         u16(len(anim_records)) + u16(len(rec48 or ())))
    assert len(h) == 84
    h = bytearray(h)
    for off, b in (overrides or {}).items():
        h[off:off + len(b)] = b
    out = bytes(h)
    # 1. 28-byte records.
    for r in rec28:
        assert len(r) == 28
        out += r
    # 2. Animated records: times as f32 seconds, 3 more bytes a key in the
    # first array, 4 in the others.
    # With values: (w0, w1, t1..t4, [3-byte colours], [f32], [f32], [f32]).
    for rec in anim_records:
        w0, w1, t1, t2, t3, t4 = rec[:6]
        vals = rec[6:] if len(rec) == 10 else None
        out += u32(w0) + u32(w1) + u32(len(t1)) + u32(len(t2)) + u32(len(t3)) + u32(len(t4))
        out += b''.join(f32(t) for t in t1)
        out += b''.join(bytes(c) for c in vals[0]) if vals else bytes(3 * len(t1))
        for k, ts in enumerate((t2, t3, t4)):
            out += b''.join(f32(t) for t in ts)
            out += b''.join(f32(v) for v in vals[k + 1]) if vals else bytes(4 * len(ts))
    # 3. Stage materials, then the per-stage arrays.
    stages = [s for m in materials for s in m['stages']]
    for m in materials:
        out += u8(m['blend']) + u8(m['sort']) + u32(m['word']) + u8(m['mbyte']) + \
            u8(len(m['stages']))
    out += b''.join(u16(s['flags']) for s in stages)
    out += b''.join(i8(s['source']) for s in stages)
    out += b''.join(u32(s['anim']) for s in stages)
    out += b''.join(u8(s['op']) for s in stages)
    out += b''.join(u8(s['ref']) for s in stages)
    if switch:
        out += b''.join(u8(s['type']) for s in stages)
    # 4. Named materials.
    for blend, name_index, word, nstages, nconsts, nrefs in named['materials']:
        out += u8(blend) + u8(name_index) + u32(word) + u8(nstages) + u8(nconsts) + u8(nrefs)
    out += b''.join(u16(f) for f, _, _ in named['stages'])
    out += b''.join(u8(r) for _, r, _ in named['stages'])
    if switch:
        out += b''.join(u8(t) for _, _, t in named['stages'])
    out += b''.join(u32(a) for a, _, _ in named['consts'])
    out += b''.join(u32(b) for _, b, _ in named['consts'])
    out += b''.join(n.encode('ascii') + b'\0' for _, _, n in named['consts'])
    out += b''.join(u32(a) for a, _ in named['refs'])
    out += b''.join(u32(i) for _, i in named['refs'])
    # 5. Cloth.
    if cloths is not None:
        body = b''.join(cloths)
        out += u32(len(body)) + u32(len(cloths)) + body
    # 6. 48-byte records, their 24-byte and 16-byte items.
    if rec48 is not None:
        items24 = items16 = b''
        for rec, i24, i16 in rec48:
            rec = bytearray(rec)
            rec[40:44] = u32(len(i24))
            rec[44:48] = u32(len(i16))
            out += bytes(rec)
            items24 += b''.join(i24)
            items16 += b''.join(i16)
        out += items24 + items16
    # 7. Meshes.
    for m in meshes:
        ix = m['indices']
        lod1 = m['lod1'] if m['lod1'] is not None else ix
        lod2 = m['lod2'] if m['lod2'] is not None else lod1
        vsize = vertex_size(m['fvf'])
        assert len(m['vertices']) % vsize == 0
        vcount = len(m['vertices']) // vsize
        if m.get('vcount') is not None:
            vcount = m['vcount']
        out += (u16(m['material']) + u16(m['flag']) + u32(len(ix)) + u32(len(lod1)) +
                u32(len(lod2)) + u32(vcount) + u32(m['fvf']) + u32(len(m['groups'])) +
                u32(len(m['bones'])) + u32(len(m['seams'])))
        out += b''.join(u16(i) for i in ix)
        if len(lod1) != len(ix):
            out += b''.join(u16(i) for i in lod1)
        if len(lod2) != len(lod1):
            out += b''.join(u16(i) for i in lod2)
        out += m['vertices']
        out += b''.join(u32(g) for g in m['groups'])
        out += b''.join(u32(b) for b in m['bones'])
        out += b''.join(u32(a) + u32(b) + u32(c) for a, b, c in m['seams'])
    # 8. Position-only geometry: (indices, [(x, y, z)]).
    for ix, pts in pos_geometry:
        out += u32(len(ix)) + u32(len(pts)) + b''.join(u16(i) for i in ix)
        out += b''.join(f32(c) for p in pts for c in p)
    # 9. Bound records (16 bytes, bone at 8) and targets (84 bytes).
    for r in bounds:
        assert len(r) == 16
        out += r
    for r in bound_targets:
        assert len(r) == 84
        out += r
    # 10. Visibility table.
    for entries in vis:
        out += u32(len(entries)) + b''.join(u32(k) + u32(i) for k, i in entries)
    # 11. Cloud block.
    if clouds:
        for r in cl['clouds']:
            assert len(r) == 88
            out += r
        for r in cl['attachments']:
            assert len(r) == 80
            out += r
        out += b''.join(a for a, _, _ in cl['aux'])
        out += b''.join(b for _, b, _ in cl['aux'])
        out += b''.join(u32(t) for _, _, t in cl['aux'])
    out += extra
    if truncate is not None:
        out = out[:truncate]
    return out


def bound_record(bone, seed=0):
    return u32(seed) + u32(seed + 1) + u32(bone) + u32(seed + 3)


def cloud_record(bone, material, attachments, aux, seed=0):
    r = bytearray(bytes((seed + i) & 0xFF for i in range(88)))
    r[4:8] = u32(bone)
    r[8:12] = u32(material)
    r[80:84] = u32(attachments)
    r[84:88] = u32(aux)
    return bytes(r)


def attachment_record(key, tag):
    """An 80-byte attachment: bone, x, y, z, link index (low byte the key),
    then the tag in the next word and zeros."""
    return u32(0) + f32(0) + f32(0) + f32(0) + u32(0x100 | key) + u32(tag) + bytes(56)


# ---- Skeleton chunk (4001) -----------------------------------------------------

def bone(file_bytes=None, p=0, r=0, s=0, keys=None):
    """A bone: 16 file bytes and key counts (keys written with times 0, 1, ...),
    or its whole key block given as bytes."""
    return dict(file=file_bytes or bytes(16), p=p, r=r, s=s, keys=keys)


def sequence(source=0, anim_id=1, start=0, end=100000, first_tag=0, end_tag=0, word=0, flags=0):
    return dict(source=source, anim_id=anim_id, start=start, end=end, first_tag=first_tag,
                end_tag=end_tag, word=word, flags=flags)


def skeleton(version=38, flags=0, model_sig=0, vis_sig=0, bounds=((0, 36.0, 72.0, 0.0),),
             sequences=None, anim_flags=0, impostor=0.0, word_c=0, word_d=0, bones=None,
             bone_word=0, links=(), vis=(), tags=(), pairs=(), sounds=(), sound_targets=(),
             tex_anims=(), list1=(), bone_lists=(), list3=(), list4=(), list5=(), list6=(),
             extra=b'', overrides=None, truncate=None):
    """The skeleton chunk. bounds: (kind, radius, top, bottom); links: (id, x, y, z,
    bone, slot); vis: (w0, [u32], w2); tags: (tick, value); pairs: (u32, 8 bytes);
    tex_anims: (20 file bytes, p, s); lists: (u32, [item bytes]); bone_lists:
    (12 bytes, [bone numbers])."""
    sequences = sequences if sequences is not None else [sequence()]
    bones = bones if bones is not None else [bone()]
    h = (u32(version) + u32(0) + u32(flags) + u32(model_sig) + u32(vis_sig) + u32(len(bounds)) +
         u32(len(sequences)) + u32(anim_flags) + f32(impostor) + u32(word_c) + u32(word_d) +
         u32(len(bones)) + u32(bone_word) + u32(len(links)) + u32(len(vis)) + u16(len(tags)) +
         u16(len(pairs)) + u32(len(sounds)) + u32(len(sound_targets)) + u32(len(tex_anims)) +
         u32(0) + u16(len(list1)) + u16(len(bone_lists)) + u8(len(list3)) + u8(len(list4)) +
         u8(len(list5)) + u8(len(list6)))
    assert len(h) == 88
    h = bytearray(h)
    for off, b in (overrides or {}).items():
        h[off:off + len(b)] = b
    out = bytes(h)
    for kind, radius, top, bottom in bounds:
        out += u32(kind) + f32(radius) + f32(top) + f32(bottom)
    for lid, x, y, z, b, slot in links:
        out += u32(lid) + f32(x) + f32(y) + f32(z) + u32(b) + u32(slot)
    for b in bones:
        assert len(b['file']) == 16
        out += b['file']
    for b in bones:
        if b.get('keys') is not None:
            out += b['keys']
            continue
        out += u16(b['p']) + u16(b['r']) + u16(b['s'])
        out += b''.join(u32(i) for i in range(b['p'])) + bytes(12 * b['p'])
        out += b''.join(u32(i) for i in range(b['r'])) + bytes(16 * b['r'])
        out += b''.join(u32(i) for i in range(b['s'])) + bytes(12 * b['s'])
    for w0, items, w2 in vis:
        out += u32(w0) + u32(len(items)) + u32(w2) + b''.join(u32(i) for i in items)
    out += b''.join(struct.pack('<i', t) for t, _ in tags)
    out += b''.join(u8(v) for _, v in tags)
    for s in sequences:
        out += (u8(s['source']) + u32(s['anim_id']) + u32(s['start']) + u32(s['end']) +
                u8(s['first_tag']) + u8(s['end_tag']) + u32(s['word']) + u32(s['flags']))
    for head, numbers in bone_lists:
        assert len(head) == 12
        out += head + u32(len(numbers)) + b''.join(u32(n) for n in numbers)
    out += b''.join(sounds) + b''.join(sound_targets)
    for t in tex_anims:
        assert len(t[0]) == 20
        out += t[0]
    for t in tex_anims:
        # (20 file bytes, p, s) or (20 file bytes, whole key block).
        if len(t) == 2:
            out += t[1]
            continue
        _, p, s = t
        out += u16(p) + u16(s)
        out += b''.join(u32(i) for i in range(p)) + bytes(12 * p)
        out += b''.join(u32(i) for i in range(s)) + bytes(12 * s)
    for lst, size in ((list1, 8), (list3, 8), (list4, 8), (list5, 5), (list6, 20)):
        for w, items in lst:
            assert all(len(i) == size for i in items)
            out += u32(w) + u32(len(items)) + b''.join(items)
    out += b''.join(u32(w) for w, _ in pairs)
    out += b''.join(p for _, p in pairs)
    out += extra
    if truncate is not None:
        out = out[:truncate]
    return out


def model(rtype=2, geom=None, skel=None, textures=None, materials=None, names4006=None,
          anim_files=None, names4014=None, raw=()):
    """A whole expanded model; chunks left at None are not written."""
    chunks = []
    for cid, value, conv in ((CHUNK_TEXTURE_NAMES, textures, name_list),
                             (CHUNK_MATERIAL_NAMES, materials, name_list),
                             (CHUNK_ANIM_NAMES, names4006, name_list),
                             (CHUNK_ANIM_FILES, anim_files, name_list),
                             (CHUNK_ANIM_NAMES2, names4014, name_list),
                             (CHUNK_GEOMETRY, geom, None), (CHUNK_SKELETON, skel, None)):
        if value is not None:
            chunks.append((cid, conv(value) if conv else value))
    chunks += list(raw)
    return riff(rtype, chunks)


# ---- The test models -----------------------------------------------------------

# A unit quad in the z = 0 plane: two triangles, format 0x15.
QUAD = vertices_pnt([(-1, -1, 0, 0, 1), (1, -1, 0, 1, 1), (1, 1, 0, 1, 0), (-1, 1, 0, 0, 0)])
QUAD_INDICES = [0, 1, 2, 0, 2, 3]


def one_stage_material(ref=0, flags=0x1):
    return stage_material(stages=[stage(flags=flags, ref=ref)])


def basic_geometry(**kw):
    args = dict(materials=[one_stage_material()], meshes=[mesh(QUAD_INDICES, QUAD)])
    args.update(kw)
    return geometry(**args)


def basic_model(**kw):
    args = dict(geom=basic_geometry(), skel=skeleton(), textures=['quad.tex'])
    args.update(kw)
    return model(**args)


def full_geometry():
    """Every section of the geometry chunk present."""
    stage_materials = [
        # Blend 0x07: flags 0x80 | 0x20000 | 0x80000 | 0x40000, aux 2. Sort 8 -> 11.
        stage_material(blend=0x07, sort=8, word=0x1234, mbyte=3, stages=[
            stage(flags=0x5, source=1, anim=0, op=2, ref=0, stype=1),
            stage(flags=0x1009, source=-1, anim=0, op=12, ref=0x81, stype=5)]),
        # Sort 0 -> 0: a cloud names this material, so it becomes 15.
        stage_material(blend=0x30, sort=0, word=7, mbyte=1, stages=[
            stage(flags=0x10, source=0, anim=9, op=13, ref=0x85, stype=0x25)]),
    ]
    named = dict(materials=[(0x01, 1, 0x55, 2, 2, 1)],
                 stages=[(0x3, 0, 2), (0x5, 0x80, 5)],
                 consts=[(11, 21, 'mdlTestConstA'), (12, 22, 'mdlTestConstB')],
                 refs=[(31, 0)])
    anim_records = [(1, 2, [0.5, 1.25], [0.000025], [], [2.0])]
    quad2 = vertices_pnt([(0, 0, 1, 0, 0), (2, 0, 1, 1, 0), (2, 2, 1, 1, 1), (0, 2, 1, 0, 1)])
    # Format 0x17 (matrix index): position, index, normal, texture; two groups.
    skinned = b''
    for k, (x, y) in enumerate([(0, 0), (1, 0), (1, 1), (0, 1)]):
        skinned += f32(x) + f32(y) + f32(0) + u32(k // 2) + f32(0) + f32(0) + f32(-1) + \
            f32(0) + f32(0)
    meshes = [
        mesh(QUAD_INDICES, QUAD, material=0, lod1=[0, 1, 2], lod2=[0, 1, 2],
             seams=[(1, 100, 200)]),
        mesh(QUAD_INDICES, quad2, material=1, bones=[4]),
        mesh(QUAD_INDICES, skinned, fvf=0x17, material=2, groups=[1, 2], bones=[5, 6, 7]),
    ]
    clouds = dict(
        clouds=[cloud_record(3, 1, 2, 1, seed=1), cloud_record(0xFFFFFFFF, 2, 1, 0, seed=2)],
        # Keys 9, 4 (cloud 0), then 2 (cloud 1): sorted 2, 4, 9.
        attachments=[attachment_record(9, 0xA), attachment_record(4, 0xB),
                     attachment_record(2, 0xC)],
        aux=[(bytes(range(16)), bytes([1, 2, 3, 4]), 7)])
    cloth = cloth_record([(0, 0, 0), (1, 0, 0), (0, 1, 0)], [0, 1, 2], locked=1)
    return geometry(
        model_sig=0xAABB, vis_sig=0xCCDD, switch=2, model_flags=0x19000,
        lod_errors=(0.25, 0.5), rec28=[bytes(range(28))], anim_records=anim_records,
        materials=stage_materials, named=named, cloths=[cloth],
        rec48=[(bytes(48), [bytes([5] * 24)], [bytes([6] * 16), bytes([7] * 16)])],
        meshes=meshes, pos_geometry=[([0, 1, 2], [(0, 0, 0), (1, 0, 0), (0, 1, 0)])],
        bounds=[bound_record(8), bound_record(0xFFFFFFFF, 10)], bound_targets=[bytes(84)],
        vis=[[(0, 0), (2, 1)], [], [(3, 0)]], clouds=clouds)


def full_skeleton():
    """Every section of the skeleton chunk present, and bytes after the last."""
    return skeleton(
        flags=0x3, model_sig=0xAABB, vis_sig=0xCCDD,
        bounds=[(0, 10.0, 20.0, 1.0), (1, 11.0, 21.0, 2.0), (2, 12.0, 22.0, 3.0)],
        sequences=[sequence(anim_id=7, start=10, end=500, first_tag=0, end_tag=2, word=3,
                            flags=4),
                   sequence(source=1, anim_id=8, start=0, end=100, first_tag=2, end_tag=3)],
        anim_flags=0x55, impostor=0.0, word_c=0xC, word_d=0xD,
        bones=[bone(bytes([1] * 16), p=1, r=2, s=0), bone(bytes([2] * 16), 0, 0, 3)],
        bone_word=0x10, links=[(5, 1.0, 2.0, 3.0, 1, 1)], vis=[(1, [2, 3], 4)],
        tags=[(100000, 1), (50000, 2), (-100000, 3)], pairs=[(9, bytes(range(8)))],
        sounds=[bytes(range(22))], sound_targets=[bytes(12)],
        tex_anims=[(bytes(16) + u32(77), 1, 2)], list1=[(1, [bytes(8)])],
        bone_lists=[(bytes(12), [0, 1])], list3=[(3, [bytes(8), bytes(8)])], list4=[(4, [])],
        list5=[(5, [bytes(5)])], list6=[(6, [bytes(20)])], extra=b'\x99\x98\x97')


def impostor_model(lod2_count, second_mesh=False, flat=False):
    """One mesh whose lowest level has lod2_count indices, skeleton flag bit 1."""
    verts = vertices_pnt([(0, 0, 0, 0, 0), (1, 0, 0, 0, 0), (0, 1, 0, 0, 0)])
    m = mesh([0, 1, 2] * 100, verts, lod1=[0, 1, 2] * 100, lod2=[0, 1, 2] * (lod2_count // 3))
    meshes = [m, mesh([0, 1, 2], verts)] if second_mesh else [m]
    bottom = 71.0 if flat else 0.0
    return model(geom=basic_geometry(meshes=meshes),
                 skel=skeleton(flags=0x2, bounds=[(0, 36.0, 72.0, bottom)]), textures=['t'])


def test_models():
    """(name, bytes) of every model the tests read."""
    m = []
    add = lambda name, data: m.append((name, data))
    add('basic', basic_model())
    add('basic-type5', basic_model(rtype=5))
    add('type3', basic_model(rtype=3))
    add('full', model(geom=full_geometry(), skel=full_skeleton(),
                      textures=['t0', 't1', 't2', 't3', 't4', 't5'], materials=['m0', 'm1'],
                      names4006=['a'], names4014=['b', 'c'], anim_files=[archive_name(0x2001)]))
    # The animation file of 'full' (file id 0x2001): a skeleton of two sequences.
    add('anim-file', model(skel=skeleton(sequences=[sequence(anim_id=70), sequence(anim_id=71)])))
    add('no-geometry', model(skel=skeleton(), textures=['x']))
    add('no-skeleton', model(geom=basic_geometry(), textures=['x']))
    add('geom-v37', basic_model(geom=basic_geometry(version=37)))
    add('skel-v37', basic_model(skel=skeleton(version=37)))
    add('geom-3-bytes', basic_model(geom=u16(38) + u8(0)))
    add('skel-3-bytes', basic_model(skel=u16(38) + u8(0)))
    add('geom-header-83', basic_model(geom=basic_geometry()[:83]))
    add('skel-header-87', basic_model(skel=skeleton()[:87]))
    add('geom-extra-byte', basic_model(geom=basic_geometry(extra=b'\0')))
    add('skel-extra-bytes', basic_model(skel=skeleton(extra=b'\1\2\3\4\5')))
    add('mesh-index-past', basic_model(geom=basic_geometry(
        meshes=[mesh([0, 1, 4], QUAD)])))
    add('mesh-lod2-index-past', basic_model(geom=basic_geometry(
        meshes=[mesh(QUAD_INDICES, QUAD, lod2=[0, 1, 4])])))
    add('mesh-groups-past-bones', basic_model(geom=basic_geometry(
        meshes=[mesh(QUAD_INDICES, QUAD, groups=[2], bones=[0])])))
    add('mesh-bone-past', basic_model(geom=basic_geometry(
        meshes=[mesh(QUAD_INDICES, QUAD, bones=[0x10000])])))
    add('bound-bone-past', basic_model(geom=basic_geometry(bounds=[bound_record(0x10000)])))
    add('cloud-bone-past', basic_model(geom=basic_geometry(clouds=dict(
        clouds=[cloud_record(0x10000, 0, 1, 0)], attachments=[attachment_record(1, 1)], aux=[]))))
    add('mesh-no-vertices', basic_model(geom=basic_geometry(meshes=[mesh(QUAD_INDICES, b'')])))
    # 4 + 2**27 vertices of 32 bytes: 2**32 + 128 bytes, of which a 32-bit
    # size keeps the 128 the file holds.
    add('mesh-vertex-bytes-wrap', basic_model(geom=basic_geometry(
        meshes=[mesh(QUAD_INDICES, QUAD, vcount=4 + 2**27)])))
    # A texture reference 0x85 with five names (low bits 5: past them).
    for name, flags in (('texref-checked', 0x1), ('texref-unchecked', 0x11)):
        add(name, basic_model(geom=basic_geometry(materials=[one_stage_material(0x85, flags)]),
                              textures=['a', 'b', 'c', 'd', 'e']))
    add('material-byte-8', basic_model(geom=basic_geometry(
        materials=[stage_material(mbyte=8, stages=[stage(flags=1)])])))
    add('coord-source-past', basic_model(geom=basic_geometry(
        materials=[stage_material(stages=[stage(flags=1, source=-4)])])))
    add('stage-sum-mismatch', basic_model(geom=basic_geometry(overrides={28: u8(2)})))
    # A named material that claims one of the two constants, and one that claims both.
    for name, claimed in (('const-sum-mismatch', 1), ('const-sum-match', 2)):
        add(name, basic_model(geom=basic_geometry(named=dict(
            materials=[(0, 0, 0, 0, claimed, 0)], stages=[],
            consts=[(1, 2, 'mdlTestConstA'), (3, 4, 'mdlTestConstB')], refs=[]))))
    add('cloud-material-past', basic_model(geom=basic_geometry(clouds=dict(
        clouds=[cloud_record(0, 5, 1, 0)], attachments=[attachment_record(1, 1)], aux=[]))))
    add('cloud-attachments-past', basic_model(geom=basic_geometry(clouds=dict(
        clouds=[cloud_record(0, 0, 2, 0)], attachments=[attachment_record(1, 1)], aux=[]))))
    # A cloud naming material 0 of sort byte s.
    for sort in (0, 3, 8, 9):
        add('cloud-sort-%d' % sort, basic_model(geom=basic_geometry(
            materials=[stage_material(sort=sort, stages=[stage(flags=1)])],
            clouds=dict(clouds=[cloud_record(0, 0, 1, 0)], attachments=[attachment_record(1, 1)],
                        aux=[]))))
    add('sequence-tags-past', basic_model(skel=skeleton(
        tags=[(0, 1)], sequences=[sequence(first_tag=0, end_tag=2)])))
    add('skel-no-bones', basic_model(skel=skeleton(bones=[])))
    add('skel-no-sequences', basic_model(skel=skeleton(sequences=[])))
    add('impostor-297', impostor_model(297))
    add('impostor-300', impostor_model(300))
    add('impostor-297-two-meshes', impostor_model(297, second_mesh=True))
    add('impostor-300-flat', impostor_model(300, flat=True))
    add('anim-file-absolute', basic_model(anim_files=['/abs/anim.mdl']))
    add('anim-file-no-sequences', basic_model(anim_files=[archive_name(0x2002)]))
    add('skeleton-only', model(skel=skeleton()))
    # Bounds tables, impostor distances and the static-skeleton rule.
    add('bounds-kind2', model(skel=skeleton(bounds=[(2, 5.0, 6.0, 7.0)])))
    add('bounds-kind1-kind0', model(skel=skeleton(bounds=[(1, 5.0, 6.0, 7.0),
                                                          (0, 8.0, 9.0, 10.0)])))
    add('bounds-none', model(skel=skeleton(bounds=[])))
    for name, radius, top, given in (('r100', 100.0, 50.0, 0.0), ('r1000', 1000.0, 0.0, 0.0),
                                     ('r2000', 2000.0, 0.0, 0.0), ('top3000', 1.0, 3000.0, 0.0),
                                     ('given', 100.0, 50.0, 50.0)):
        add('impostor-' + name, model(skel=skeleton(bounds=[(0, radius, top, 0.0)],
                                                    impostor=given)))
    add('static-keyed', model(skel=skeleton(bones=[bone(r=1)])))
    add('static-bit31', model(skel=skeleton(bone_word=0x80000000)))
    add('static-two-sequences', model(skel=skeleton(sequences=[sequence(), sequence()])))
    add('static-tex-anim', model(skel=skeleton(tex_anims=[(bytes(20), 0, 0)])))
    add('static-list1', model(skel=skeleton(list1=[(0, [])])))
    add('static-vis', model(skel=skeleton(vis=[(0, [], 0)])))
    m += effect_models()
    m += instance_models()
    return m


# ---- Models of the effect objects and material sets ----------------------------

def fx_cloud(material, emitters, scale_track=0, life=(1.0, 2.0), size=1.0, bone=0xFFFFFFFF):
    """An 88-byte cloud record: flags 0, bone, material, scale track, size,
    word 5, drag 0.5, force, acceleration, life, no flipbook, emitter count, no keys."""
    return (u32(0) + u32(bone) + u32(material) + u32(scale_track) + f32(size) + u32(0) +
            f32(0.5) + f32(0) * 3 + f32(0) + f32(0) + f32(-10) + f32(life[0]) + f32(life[1]) +
            u32(0) + u32(0) * 4 + u32(emitters) + u32(0))


def fx_emitter(key, shape):
    """An 80-byte emitter record: bone, position, link index (key in the low
    byte), shape, interval 0.1, offset, velocity, speed, radial, random, mass {1, 1}."""
    return (u32(0) + f32(0) * 3 + u32(0x100 | key) + u32(shape) + f32(0.1) + f32(0) * 2 +
            f32(0) * 3 + f32(0) * 2 + f32(0) * 2 + f32(0) * 2 + f32(1) + f32(1))


def fx_light(kind, bgr, intensity, start, end):
    return u8(kind) + bytes(bgr) + f32(intensity) + f32(start) + f32(end) + f32(0) * 3


def fx_lightning(material, flags):
    """48 bytes: flags, material, life {1, 2}, shape rate 10, 8 segments,
    scroll 2, texture length 50, half width 4, amplitude 0.2, counts."""
    return (u32(flags) + u32(material) + f32(1) + f32(2) + f32(10) + u32(8) + f32(2) + f32(50) +
            f32(4) + f32(0.2) + u32(0) + u32(0))


def fx_streak_attachment(streak, flags, duration, interval, u_scale, track):
    return u32(flags) + u32(streak) + bytes(60) + f32(duration) + f32(interval) + \
        f32(u_scale) + u32(track)


def effect_models():
    m = []
    add = lambda name, data: m.append((name, data))
    # Three stage materials over two textures; one part of 300, 300 and 120
    # indices; clouds with emitters of file shapes 3, 4, 7 and 0; lights of
    # type bytes 0, 1, 9 and 0, the second and the last with a range {10, 20};
    # one streak on no bone; one lightning; one cloth without a coarse level.
    mats = [one_stage_material(0), one_stage_material(1), one_stage_material(0)]
    strip = QUAD_INDICES * 50
    clouds = dict(clouds=[fx_cloud(1, 3), fx_cloud(2, 1, scale_track=77)],
                  attachments=[fx_emitter(1, 3), fx_emitter(2, 4), fx_emitter(3, 7),
                               fx_emitter(4, 0)], aux=[])
    lights = [fx_light(0, (10, 20, 30), 1.5, 0.0, 0.0), fx_light(1, (40, 50, 60), 2.0, 10.0, 20.0),
              fx_light(9, (1, 2, 3), 1.0, 0.0, 0.0), fx_light(0, (7, 8, 9), 1.0, 10.0, 20.0)]
    lightning = [(fx_lightning(1, 4), [u32(0) + u32(1) + f32(0.1) + f32(0) + f32(1) + u32(1)],
                  [u32(0) + u32(7) + f32(0) + f32(1)])]
    geom = geometry(materials=mats, meshes=[mesh(strip, QUAD, lod2=strip[:120])],
                    clouds=clouds, rec28=lights, rec48=lightning,
                    cloths=[cloth_record([(0, 0, 0), (1, 0, 0), (0, 1, 0)], [0, 1, 2], locked=1,
                                         t=1)],
                    bounds=[u32(0) + u32(1) + u32(0xFFFFFFFF) + u32(0)],
                    bound_targets=[fx_streak_attachment(0, 0xF, 1.0, 0.1, 1.0, 0)])
    add('fx-all', model(geom=geom, skel=skeleton(), textures=['a.tex', 'b.tex']))
    # A cloud whose scale track 5 (the first key-track list) has two keys:
    # size 1 at tick 0 and 3 at tick 100000 (one second). A track record is
    # {id, count, count tick words, count value words}, here two 8-byte items.
    add('fx-scale-track', basic_model(
        geom=basic_geometry(clouds=dict(clouds=[fx_cloud(0, 1, scale_track=5)],
                                        attachments=[fx_emitter(1, 0)], aux=[])),
        skel=skeleton(list1=[(5, [u32(0) + u32(100000), f32(1.0) + f32(3.0)])])))
    # A cloud whose life starts at 0: the engine refuses it.
    add('fx-bad-cloud', basic_model(geom=basic_geometry(clouds=dict(
        clouds=[fx_cloud(0, 1, life=(0.0, 1.0))], attachments=[fx_emitter(1, 0)], aux=[]))))
    # Stages on instance slots 0 and 1 (slot 1 with a secondary texture) and
    # one on the record's own texture.
    # File slot types 1 and 2 are instance slots 0 and 1, type 0 none.
    slots = [stage_material(stages=[stage(flags=1, ref=0, stype=1)]),
             stage_material(stages=[stage(flags=1, ref=1, stype=0x22)]),
             stage_material(stages=[stage(flags=1, ref=3, stype=0)])]
    add('tex-slots', basic_model(geom=basic_geometry(materials=slots, switch=1),
                                 textures=['s0.tex', 's1.tex', 's1b.tex', 'own.tex']))
    # The quad drawing instance slot 0 with material flags 0x80 (file blend 1)
    # and no stage flags: the draw tests' plain textured quad.
    add('tex-slot-plain', basic_model(
        geom=basic_geometry(materials=[stage_material(blend=0x01, stages=[
            stage(flags=0, ref=0, stype=1)])], switch=1), textures=['s0.tex']))
    # The same quad whose stage multiplies the texture by the part colour
    # (file stage flags 0x6: combine op 0x2 with source 0x8).
    add('tex-slot-colored', basic_model(
        geom=basic_geometry(materials=[stage_material(blend=0x01, stages=[
            stage(flags=0x6, ref=0, stype=1)])], switch=1), textures=['s0.tex']))
    # One stage material and one binary material (archive name 0x3500) over
    # the record's textures 0 and 1, with two material-animation records and
    # one texture-transform record.
    binary = dict(materials=[(0x01, 0, 0, 2, 2, 1)], stages=[(0x1, 0, 0), (0x1, 1, 0)],
                  consts=[(0, 0, 'mdlTestConstA'), (0, 0, 'mdlTestConstB')], refs=[(30, 0)])
    add('tex-binary', basic_model(geom=basic_geometry(named=binary),
                                  textures=['a.tex', 'b.tex'], materials=[archive_name(0x3500)]))
    # The same with the quad drawn with the binary material (index 1).
    add('tex-binary-part', basic_model(
        geom=basic_geometry(named=binary, meshes=[mesh(QUAD_INDICES, QUAD, material=1)]),
        textures=['a.tex', 'b.tex'], materials=[archive_name(0x3500)]))
    return m


# ---- Models of the instance tests -----------------------------------------------

def sound_effects(effects):
    """The expanded sound block as 22-byte items: every effect's u32 sequence
    index first, then per effect {i32 time; u32 name index; f32 distance;
    i16 x, y, z} (18 bytes)."""
    block = b''.join(u32(seq) for seq, _, _, _, _ in effects)
    for _, time, name, distance, (x, y, z) in effects:
        block += struct.pack('<iIfhhh', time, name, distance, x, y, z)
    assert len(block) == 22 * len(effects)
    return [block[22 * i:22 * i + 22] for i in range(len(effects))]


def white_tga(size=4):
    """An uncompressed 32-bit TGA of size x size opaque white pixels (type 2,
    top-left origin): 18 header bytes, then the pixels blue, green, red, alpha."""
    head = (u8(0) + u8(0) + u8(2) + bytes(5) + u16(0) + u16(0) + u16(size) + u16(size) +
            u8(32) + u8(0x28))
    assert len(head) == 18
    return head + b'\xff' * (4 * size * size)


def instance_models():
    m = []
    add = lambda name, data: m.append((name, data))
    # Link locations 0x10 (twice), 0x20 and the focus id 0x64B0B3FA; link id
    # word 0x77, the second flags word 0xC3 and a data scale of 2.5.
    links = [(0x10, 1.0, 0.0, 0.0, 0, 0), (0x10, 2.0, 0.0, 0.0, 0, 0),
             (0x20, 0.0, 0.0, -5.0, 0, 0), (0x64B0B3FA, 0.0, 0.0, -60.0, 0, 0)]
    skel = skeleton(links=links, word_c=0x77, word_d=struct.unpack('<I', f32(2.5))[0],
                    anim_flags=0xC3,
                    bounds=[(0, 36.0, 72.0, 0.0), (1, 30.0, 70.0, 1.0), (2, 9.0, 8.0, 7.0)])
    add('inst-links', basic_model(skel=skel))
    # The focus id twice: no focus point.
    add('inst-focus-twice', basic_model(skel=skeleton(
        links=[(0x64B0B3FA, 0, 0, 0, 0, 0), (0x64B0B3FA, 0, 0, 1, 0, 0)])))
    # Two sound effects: the first belongs to sequence 0 (an event sound),
    # the second names sequence 1, past the one sequence: attached at build.
    add('inst-sound', basic_model(
        skel=skeleton(sounds=sound_effects([(0, 0, 0, 10.0, (0, 0, 0)),
                                            (1, 0, 1, 25.0, (1, 2, -3))])),
        names4006=['event.wav', 'hum.wav']))
    # Two meshes of three detail levels (30, 12 and 6 indices); the second is
    # hidden at level 4 (bit 0 of its flag byte).
    strip = QUAD_INDICES * 5
    lods = dict(lod1=QUAD_INDICES * 2, lod2=QUAD_INDICES)
    add('inst-lod', basic_model(geom=basic_geometry(
        meshes=[mesh(strip, QUAD, **lods), mesh(strip, QUAD, flag=1, **lods)])))
    # A skeleton that allows an impostor (header flag bit 1).
    add('inst-impostor', basic_model(
        geom=basic_geometry(meshes=[mesh(QUAD_INDICES, QUAD), mesh(QUAD_INDICES, QUAD)]),
        skel=skeleton(flags=0x2, impostor=500.0)))
    # Material word 4 names colour track 0x33 (the second of list 3): word 5
    # becomes 2 at the first build.
    # The quad over the texture of archive file 0x4202 (the Windows draw test
    # stores white-texture there).
    # Its material draws without the depth test (blend bit 0).
    add('inst-white', basic_model(
        geom=basic_geometry(materials=[stage_material(blend=0x1, stages=[stage(flags=1)])]),
        textures=[archive_name(0x4202)]))
    add('white-texture', white_tga())
    # The same quad whose stage multiplies its texture by the part colour
    # (file bits 1 and 2: modulate, colour from the texture factor).
    add('inst-tinted', basic_model(
        geom=basic_geometry(materials=[stage_material(blend=0x1, stages=[stage(flags=0x6)])]),
        textures=[archive_name(0x4202)]))
    # A stage whose flags (file bit 4: layer flag 21) name no combine op: the
    # graphics engine would not take its material.
    add('inst-bad-stage', basic_model(
        geom=basic_geometry(materials=[stage_material(stages=[stage(flags=0x10)])])))
    add('inst-track', basic_model(
        geom=basic_geometry(materials=[stage_material(word=0x33, stages=[stage(flags=1)])]),
        skel=skeleton(list3=[(0x31, [bytes(8)]), (0x33, [bytes(8)])])))
    return m


# ---- Packed models ---------------------------------------------------------------

def packed_full():
    """Every packed chunk, a geometry of two meshes and most sections, a
    skeleton with keys of every kind: (packed, stream 2, stream 11, ranges)."""
    import mdlpack as P
    quad = [(-1.0, -1.0, 0.0), (1.0, -1.0, 0.0), (1.0, 1.0, 0.0), (-1.0, 1.0, 0.0)]
    # Normals: a = 0x7FFF, b = 0x3FFF is about (0, 0, 1); bit 15 of b turns z over.
    normals = [(0x7FFF, 0x3FFF), (0x7FFF, 0xBFFF), (0xC000, 0x3FFF), (0x4000, 0x5FFF)]
    # Two sets whose integer parts run -1, -1, 0, 0 | 2, 2, 2, 3 (U) and 0 x 8 (V).
    uv = [[((-1, 0), (0, 65535)), ((-1, 32768), (0, 1)), ((0, 0), (0, 2)), ((0, 65535), (0, 3))],
          [((2, 10), (0, 4)), ((2, 20), (0, 5)), ((2, 30), (0, 6)), ((3, 40), (0, 7))]]
    m1 = P.packed_mesh(quad, normals, uv, [0, 1, 2, 0, 2, 3], groups=[2, 2],
                       group_bones=[1, 2], bones=[0, 1, 2], seams=[(1, 100, 200)],
                       flags=0x6 | 0x20, material=0, extra1=[(0x7FFF, 0x3FFF)] * 4)
    m2 = P.packed_mesh(quad[:3], normals[:3], [[((0, 0), (0, 0))] * 3], [0, 1, 2])
    geom, geom_exp, geom_ranges = P.geometry_pair(
        meshes=[m1, m2], model_flags=0x19000, rec28=[bytes(range(28))],
        cloth=([(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (0.0, 2.0, 0.0)], [0, 1, 2], 1),
        pos_geometry=[([0, 1, 2], [(0, 0, 0), (1, 0, 0), (0, 1, 0)])],
        indexed=[(9, [0, 1, 2], [(0, 0, 0), (1, 0, 0), (0, 1, 0)])],
        bounds=([bound_record(0)], [bytes(84)]), vis=[[(0, 0), (2, 1)], []])
    keys_p = [(0, (1.0, 2.0, 3.0)), (10, (4.0, 5.0, 6.0)), (20, (0.5, 0.25, 0.0)),
              (1000000, (0.0, 0.0, 0.0))]
    keys_r = [(0, (0x7FFF, 0x7FFF, 0x7FFF)), (5, (0x0000, 0x8000, 0xFFFF)),
              (6, (0x4000, 0x1234, 0xC000)), (70000, (0x7FFF, 0x3FFF, 0x0001))]
    bones = [P.packed_bone(bytes(range(16)), p=keys_p, r=keys_r, s=keys_p[:1]),
             P.packed_bone(bytes(range(16, 32)))]
    skel, skel_exp, skel_ranges = P.skeleton_pair(
        bones=bones, sequences=[(7, 0, 100, 0, 2, 3, 4), (9, 5, 50, 2, 3, 0, 1)],
        tags=[(100, 1), (200, 2), (-5, 3)], links=[bytes(range(24))],
        # Effects: sequence 1 of id 7 is missing (dropped), the any-id effect stays
        # with index 0x10000 and a 0; kept ones sort by index, then signed a.
        sounds=[(5, 9, 0, 1, 2, 3, 4, 5, 1), (-3 & 0xFFFFFFFF, 9, 0, 6, 7, 8, 9, 10, 1),
                (1, 7, 1, 0, 0, 0, 0, 0, None), (4, 0xD3BDF2C9, 0, 1, 1, 1, 1, 1, 0x10000),
                (2, 7, 0, 11, 12, 13, 14, 15, 0)],
        sound_targets=[bytes(range(12))], pairs=[(0x99, 1, 2), (0x98, 3, 4)],
        list3=[(3, [bytes(8)])], tex_anims=(0x42, [(bytes(16) + u32(77), keys_p[:2], [])]),
        bounds=[(0, 10.0, 20.0, 1.0), (1, 11.0, 21.0, 2.0)])
    coll = [bytes(range(16)), bytes(range(16, 32))]
    coll_recs = [(5, [bytes(range(16))])]
    names = dict(textures=['t0'], anim_names=['a'], materials=['m0'], anim_names2=['b', 'c'])
    packed = P.packed_model(geometry=geom, skeleton=skel, data=b'\x05\x06', collision=coll,
                            collision_records=coll_recs, **names)
    s2, s11 = P.expanded_streams(geometry=geom_exp, skeleton=skel_exp, data=b'\x05\x06',
                                 model_flags=0x19000, anim_flags=0x55,
                                 bounds=[(0, 10.0, 20.0, 1.0), (1, 11.0, 21.0, 2.0)],
                                 collision=coll, collision_records=coll_recs, **names)
    ranges = [(4000, o, n) for o, n in geom_ranges] + [(4001, o, n) for o, n in skel_ranges]
    return packed, s2, s11, ranges


def packed_simple(**kw):
    """A one-mesh packed model with a one-bone skeleton; kw: geometry_pair
    arguments, or 'skeleton'/'textures'/'combine'/'rtype'/... of the riff."""
    import mdlpack as P
    quad = [(-1.0, -1.0, 0.0), (1.0, -1.0, 0.0), (1.0, 1.0, 0.0), (-1.0, 1.0, 0.0)]
    mesh_kw = kw.pop('mesh', {})
    args = dict(positions=quad, normals=[(0x7FFF, 0x3FFF)] * 4,
                uv_sets=[[((0, 0), (0, 0))] * 4], indices=[0, 1, 2, 0, 2, 3])
    args.update(mesh_kw)
    bad_run = kw.pop('bad_run', False)
    riff_kw = {k: kw.pop(k) for k in list(kw) if k in (
        'skeleton', 'textures', 'combine', 'rtype', 'impostor', 'impostor2', 'raw',
        'collision', 'collision_records')}
    riff_kw.setdefault('textures', ['t0'])
    if 'skeleton' not in riff_kw:
        riff_kw['skeleton'] = P.skeleton_pair()[0]
    geom = P.geometry_pair(meshes=[P.packed_mesh(**args)], bad_run=bad_run, **kw)[0]
    return P.packed_model(geometry=geom, **riff_kw)


def combine_skeleton(sig, ids_tags, tag_base=0):
    """A packed skeleton whose sequences (anim id, tag count) each own their tags."""
    import mdlpack as P
    seqs, tags, at = [], [], 0
    for anim_id, n in ids_tags:
        seqs.append((anim_id, 0, 10, at, at + n, 0, anim_id))
        tags += [(tag_base + at + k, (tag_base + at + k) & 0xFF) for k in range(n)]
        at += n
    return P.skeleton_pair(sequences=seqs, tags=tags, sig=sig)[0]


def packed_models():
    """(name, {suffix: bytes}) of the packed test models and their expected streams."""
    out = []
    packed, s2, s11, ranges = packed_full()
    text = ''.join('%d %d %d\n' % r for r in ranges)
    out.append(('packed-full', {'.pk.mdl': packed, '.s2.mdl': s2, '.s11.mdl': s11,
                                '.ranges': text.encode()}))
    import mdlpack as P
    out.append(('packed-type5', {'.pk.mdl': packed_simple(
        rtype=5, impostor=b'IMPOSTOR-1', impostor2=b'IMPOSTOR-12')}))
    out.append(('packed-type5-no-impostor', {'.pk.mdl': packed_simple(rtype=5,
                                                                      impostor2=b'X')}))
    # A texture list of version 2: the chunk fails; the checksum of its bytes
    # (h = 0xA20B56F5; h = ((b * 4) ^ b ^ h) * 2 per byte) is logged.
    bad_list = u32(2) + P.name_list(['t0'])
    h = 0xA20B56F5
    for b in bad_list:
        h = (((b * 4) ^ b ^ h) * 2) & 0xFFFFFFFF
    out.append(('packed-list-v2', {
        '.pk.mdl': packed_simple(textures=None, raw=[(3003, bad_list)]),
        '.checksum': ('%x %d\n' % (h, len(bad_list))).encode()}))
    # Meshes that must fail the geometry chunk.
    out.append(('packed-zero-run', {'.pk.mdl': packed_simple(bad_run=True)}))
    out.append(('packed-nine-sets', {'.pk.mdl': packed_simple(
        mesh=dict(uv_sets=[[((0, 0), (0, 0))] * 4] * 9))}))
    out.append(('packed-bad-normal', {'.pk.mdl': packed_simple(
        mesh=dict(normals=[(0x7FFF, 0x3FFF)] * 3 + [(0, 0)]))}))
    out.append(('packed-groups-short', {'.pk.mdl': packed_simple(mesh=dict(groups=[3]))}))
    out.append(('packed-index-past', {'.pk.mdl': packed_simple(
        mesh=dict(indices=[0, 1, 4]))}))
    out.append(('packed-geom-extra', {'.pk.mdl': packed_simple(extra=b'\0')}))
    out.append(('packed-geom-4-bytes', {'.pk.mdl': P.packed_model(
        geometry=u32(38), skeleton=P.skeleton_pair()[0], textures=['t0'])}))
    out.append(('packed-no-sequences', {'.pk.mdl': packed_simple(
        skeleton=P.skeleton_pair(sequences=[])[0])}))
    # 256 records in list 3, whose count is an 8-bit field of the expanded header.
    out.append(('packed-list3-256', {'.pk.mdl': packed_simple(
        skeleton=P.skeleton_pair(list3=[(i, []) for i in range(256)])[0])}))
    # Times 10, 20, 30 code as 0x4A, 0x40, 0x40; a third byte 0x0F instead
    # gives 20 + 10 - 15 = 15, below 20.
    skel = P.skeleton_pair(bones=[P.packed_bone(
        bytes(16), p=[(10, (0, 0, 0)), (20, (0, 0, 0)), (30, (0, 0, 0))])])[0]
    assert skel.count(b'\x4a\x40\x40') == 1
    out.append(('packed-time-backwards', {'.pk.mdl': packed_simple(
        skeleton=skel.replace(b'\x4a\x40\x40', b'\x4a\x40\x0f'))}))
    # Combining: A (0x3001) names B (0x3002) and C (0x3003); B names A back (a
    # cycle) and D (0x3004); C's signature differs. Sequence ids: A 5 (2 tags),
    # 8 (1 tag); B 5 (1 tag), 6 (3 tags); D 4 (1 tag), 6 (1 tag).
    out.append(('combine-a', {'.pk.mdl': packed_simple(
        skeleton=combine_skeleton(0x1234, [(5, 2), (8, 1)], 0),
        combine=[archive_name(0x3002), archive_name(0x3003)])}))
    out.append(('combine-b', {'.pk.mdl': packed_simple(
        skeleton=combine_skeleton(0x1234, [(5, 1), (6, 3)], 10),
        combine=[archive_name(0x3001), archive_name(0x3004)])}))
    out.append(('combine-c', {'.pk.mdl': packed_simple(
        skeleton=combine_skeleton(0x9999, [(1, 0)]))}))
    out.append(('combine-d', {'.pk.mdl': packed_simple(
        skeleton=combine_skeleton(0x1234, [(4, 1), (6, 1)], 20))}))
    # 200 + 100 tags after combining do not fit the 8-bit tag positions.
    out.append(('combine-many-a', {'.pk.mdl': packed_simple(
        skeleton=combine_skeleton(0x1234, [(1, 200)]), combine=[archive_name(0x3012)])}))
    out.append(('combine-many-b', {'.pk.mdl': packed_simple(
        skeleton=combine_skeleton(0x1234, [(2, 100)]))}))
    return out


# ---- The benchmark's model -------------------------------------------------------

def bench_model(columns=100, rows=100, bones=32):
    """A grid of columns x rows quads (2 x 100 x 100 = 20,000 triangles) in 8
    meshes with two bone groups each, and a skeleton of bones with keys."""
    meshes = []
    strips = 8
    per = rows // strips
    for s in range(strips):
        pts = []
        for y in range(per + 1):
            for x in range(columns + 1):
                pts.append((x * 0.1, (s * per + y) * 0.1, math.sin(x * 0.3) * 0.2,
                            x / columns, y / per))
        verts = b''
        half = len(pts) // 2
        for k, (x, y, z, u, v) in enumerate(pts):
            verts += f32(x) + f32(y) + f32(z) + u32(0 if k < half else 1) + f32(0) + f32(0) + \
                f32(-1) + f32(u) + f32(v)
        ix = []
        for y in range(per):
            for x in range(columns):
                a = y * (columns + 1) + x
                ix += [a, a + 1, a + columns + 2, a, a + columns + 2, a + columns + 1]
        meshes.append(mesh(ix, verts, fvf=0x17, material=0, lod1=ix[:len(ix) // 2],
                           lod2=ix[:len(ix) // 4], groups=[1, 1], bones=[s % bones, (s + 1) % bones]))
    geom = geometry(materials=[one_stage_material()], meshes=meshes)
    skel = skeleton(bones=[bone(p=10, r=10, s=2) for _ in range(bones)],
                    sequences=[sequence(anim_id=i) for i in range(8)])
    return model(geom=geom, skel=skel, textures=['bench.tex'])


def bench_packed_model(columns=100, rows=100, bones=32):
    """The benchmark's model as it arrives (stream 0), for the expansion: the
    same grid, meshes and bone groups, packed, with a packed skeleton of as
    many bones with keys."""
    import mdlpack as P
    meshes = []
    strips = 8
    per = rows // strips
    for s in range(strips):
        pts, normals, uvs = [], [], []
        for y in range(per + 1):
            for x in range(columns + 1):
                pts.append((x * 0.1, (s * per + y) * 0.1, math.sin(x * 0.3) * 0.2))
                normals.append((0x7FFF, 0x3FFF))
                u, v = x / columns, y / per
                uvs.append(((int(u), int((u % 1) * 65535)), (int(v), int((v % 1) * 65535))))
        ix = []
        for y in range(per):
            for x in range(columns):
                a = y * (columns + 1) + x
                ix += [a, a + 1, a + columns + 2, a, a + columns + 2, a + columns + 1]
        half = len(pts) // 2
        meshes.append(P.packed_mesh(pts, normals, [uvs], ix, groups=[half, len(pts) - half],
                                    group_bones=[1, 1], bones=[s % bones, (s + 1) % bones]))
    geom = P.geometry_pair(meshes=meshes)[0]
    keys = [(t * 10, (t * 0.1, 0.0, 0.0)) for t in range(10)]
    turns = [(t * 10, (0x7FFF + t * 100, 0x7FFF, 0x7FFF)) for t in range(10)]
    sizes = [(0, (1.0, 1.0, 1.0)), (90, (1.0, 1.0, 1.0))]
    skel = P.skeleton_pair(bones=[P.packed_bone(bytes(16), p=keys, r=turns, s=sizes)
                                  for _ in range(bones)],
                           sequences=[(i, 0, 100, 0, 0, 0, 0) for i in range(8)])[0]
    return P.packed_model(geometry=geom, skeleton=skel, textures=['bench.tex'])


# ---- Fuzz seeds ----------------------------------------------------------------

def write_seeds(folder):
    """Seeds of the model fuzz targets: whole riffs, the two chunks alone
    (the geometry chunk after a control byte) and name lists."""
    full_geom = full_geometry()
    full_skel = full_skeleton()
    seeds = {
        'MdlFileFuzz': [('basic', basic_model()),
                        ('full', model(geom=full_geom, skel=full_skel, textures=['t'] * 6,
                                       materials=['m0', 'm1']))],
        # One control byte first: the number of texture names.
        'MdlGeomFuzz': [('basic', u8(1) + basic_geometry()), ('full', u8(6) + full_geom)],
        'MdlAnimFuzz': [('basic', skeleton()), ('full', full_skel)],
        'MdlNameListFuzz': [('two', name_list(['abc', 'd'])), ('empty', name_list([])),
                            ('archive', name_list([archive_name(0x1234)]))],
    }
    # The packed chunks of the expansion's targets, and whole packed models
    # for the download dispatch's.
    import mdlpack as P
    packed, _, _, _ = packed_full()
    full_pk_geom = P.geometry_pair(meshes=[P.packed_mesh(
        [(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (0.0, 1.0, 0.0)], [(0x7FFF, 0x3FFF)] * 3,
        [[((0, 1), (1, 2))] * 3], [0, 1, 2])], rec28=[bytes(28)],
        pos_geometry=[([0, 1, 2], [(0, 0, 0), (1, 0, 0), (0, 1, 0)])],
        indexed=[(1, [0, 1, 2], [(0, 0, 0), (1, 0, 0), (0, 1, 0)])],
        bounds=([bound_record(0)], [bytes(84)]), vis=[[(0, 0)]],
        clouds=(1, 1, 0, bytes(168)))[0]
    full_pk_skel = P.skeleton_pair(
        bones=[P.packed_bone(bytes(16), p=[(0, (1.0, 2.0, 3.0)), (10, (0.0, 0.0, 0.0))],
                             r=[(0, (0x7FFF, 0x1234, 0x8000)), (99, (0, 0xFFFF, 0x4000))])],
        sequences=[(1, 0, 10, 0, 1, 0, 0), (2, 0, 10, 1, 2, 0, 0)], tags=[(1, 1), (2, 2)],
        links=[bytes(24)], sounds=[(1, 2, 0, 1, 2, 3, 4, 5, 1)], sound_targets=[bytes(12)],
        pairs=[(1, 2, 3)], list3=[(1, [bytes(8)])],
        tex_anims=(5, [(bytes(20), [(0, (1.0, 1.0, 1.0))], [])]))[0]
    seeds.update({
        'MdlBloatGeomFuzz': [('mesh', full_pk_geom), ('short', u32(38))],
        'MdlBloatSkelFuzz': [('full', full_pk_skel), ('one-bone', P.skeleton_pair()[0])],
        'MdlBloatCollisionFuzz': [('two', u32(2) + u32(2) + bytes(32))],
        'MdlBloatNamesFuzz': [('two', u32(1) + name_list(['a', 'bc']))],
        'MdlBloatCollisionRecordsFuzz': [('one', u32(1) + u32(1) + u32(0) + u32(1) + bytes(16))],
        'MdlBloatCombineFuzz': [('two', u32(1) + u32(2) + P.names16(
            [archive_name(0x102), archive_name(0x103)])), ('self', u32(1) + u32(1) + P.names16(
                [archive_name(0x101)]))],
        'MdlBloatImpostorFuzz': [('odd', b'\x01impostor'), ('even', b'\x02impostor')],
        'DnBloatFuzz': [('riff-model', packed), ('riff-model-type5', packed_simple(
            rtype=5, impostor=b'i', impostor2=b'j'))],
    })
    for target, items in seeds.items():
        d = os.path.join(folder, target)
        os.makedirs(d, exist_ok=True)
        for name, data in items:
            with open(os.path.join(d, name), 'wb') as f:
                f.write(data)


# ---- The pregame scene of the local world ----------------------------------------

# Texture files of the scene (archive ids) and their colours (a, r, g, b).
SCENE_TEXTURES = {
    'scene-gold.tga': (0x3410, (255, 240, 200, 120)),
    'scene-slate.tga': (0x3411, (255, 90, 110, 170)),
    'scene-moss.tga': (0x3412, (255, 80, 120, 70)),
}


def solid_tga(argb, size=8):
    """An uncompressed 32-bit top-left TGA of one colour."""
    a, r, g, b = argb
    head = (u8(0) + u8(0) + u8(2) + bytes(5) + u16(0) + u16(0) + u16(size) + u16(size) +
            u8(32) + u8(0x28))
    return head + bytes([b, g, r, a]) * (size * size)


def scene_quad(corners, normal, texture_id):
    """A one-quad model over four (x, y, z) corners in order around the quad,
    with one bounding sphere large enough for the whole scene."""
    uv = [(0, 1), (1, 1), (1, 0), (0, 0)]
    verts = vertices_pnt([(x, y, z, u, v) for (x, y, z), (u, v) in zip(corners, uv)], normal)
    geom = basic_geometry(meshes=[mesh(QUAD_INDICES, verts)])
    return model(geom=geom, skel=skeleton(bounds=[(0, 2000.0, 1000.0, -1000.0)]),
                 textures=[archive_name(texture_id)])


def scene_quad_packed(corners, normal, texture_id):
    """The same quad packed as the file servers send models. A packed normal
    is two halves: a = (x + 1) * 32767.5, b = (y + 1) * 32767 / 2 with bit 15
    for a negative z."""
    import mdlpack as P
    x, y, z = normal
    a = int(round((x + 1) * 32767.5))
    b = int(round((y + 1) * 32767 / 2)) | (0x8000 if z < 0 else 0)
    uv = [((0, 0), (1, 0)), ((1, 0), (1, 0)), ((1, 0), (0, 0)), ((0, 0), (0, 0))]
    m = P.packed_mesh(positions=[tuple(float(c) for c in p) for p in corners],
                      normals=[(a, b)] * 4, uv_sets=[uv], indices=QUAD_INDICES)
    geom = P.geometry_pair(meshes=[m], materials=((0, 0, 0, 0, [(0x1, 0, 0, 0, 0)]),))[0]
    skel = P.skeleton_pair(bounds=((0, 2000.0, 1000.0, -1000.0),))[0]
    return P.packed_model(geometry=geom, skeleton=skel, textures=[archive_name(texture_id)])


def wall_corners(x0, x1, y, z_top, z_bottom):
    """An upright quad facing +y (z grows downward in the scene)."""
    return [(x0, y, z_bottom), (x1, y, z_bottom), (x1, y, z_top), (x0, y, z_top)]


def scene_parts():
    """The pregame scene seen from its start pose (eye (0, 50, -75) looking
    along -y): a gold wall at y = -300 (x -100 to 100, z -175 to 25), slate
    pillars either side of it (x 130 to 170 at y = -250), a moss floor at
    z = 25; the other scene models are unit quads at the origin, out of that
    view. name -> (corners, normal, texture id)."""
    gold, slate, moss = (SCENE_TEXTURES[n][0] for n in
                         ('scene-gold.tga', 'scene-slate.tga', 'scene-moss.tga'))
    facing, up = (0.0, 1.0, 0.0), (0.0, 0.0, -1.0)
    small = ([(-1, -1, 0), (1, -1, 0), (1, 1, 0), (-1, 1, 0)], up, gold)
    floor = ([(-300, -50, 25), (300, -50, 25), (300, -400, 25), (-300, -400, 25)], up, moss)
    return {
        'scene-base': (wall_corners(-100, 100, -300, -175, 25), facing, gold),
        'scene-left': (wall_corners(-170, -130, -250, -200, 25), facing, slate),
        'scene-right': (wall_corners(130, 170, -250, -200, 25), facing, slate),
        # The two variants of the floor: the plain one and the one for
        # devices with shader programs.
        'scene-floor': floor,
        'scene-floor-lit': floor,
        'scene-marker': small,
        'scene-glow': small,
        'scene-stand': small,
        'scene-sky': small,
    }


def scene_models():
    """Every scene model as '<part>.mdl' (expanded) and '<part>-packed.mdl'."""
    out = {}
    for name, (corners, normal, texture_id) in scene_parts().items():
        out[name + '.mdl'] = scene_quad(corners, normal, texture_id)
        out[name + '-packed.mdl'] = scene_quad_packed(corners, normal, texture_id)
    return out



# ---- Item models ---------------------------------------------------------------------
# The local world's items: each a small packed quad whose user-interface
# picture (chunk 4003) is its icon, drawn here: 64 x 64, 32-bit TGA, the
# shape on a transparent ground. name -> (shape, colour ARGB).
ITEM_ICONS = {
    'item-iron-axe': ('axe', (255, 150, 150, 160)),
    'item-round-shield': ('round-shield', (255, 150, 95, 40)),
    'item-leather-vest': ('vest', (255, 140, 90, 50)),
    'item-leather-leggings': ('leggings', (255, 130, 85, 45)),
    'item-leather-cap': ('cap', (255, 150, 100, 55)),
    'item-leather-boots': ('boots', (255, 110, 70, 40)),
    'item-leather-gloves': ('gloves', (255, 160, 110, 60)),
    'item-steel-axe': ('axe', (255, 200, 210, 225)),
    'item-tower-shield': ('tower-shield', (255, 90, 110, 170)),
    'item-iron-ingot': ('ingot', (255, 120, 120, 130)),
    'item-healing-draught': ('potion', (255, 210, 40, 50)),
    'item-wood-plank': ('plank', (255, 170, 120, 60)),
    'item-cloth-bolt': ('cloth', (255, 90, 140, 200)),
    'item-belt-pouch': ('pouch', (255, 120, 80, 40)),
}


def item_shape(shape, x, y):
    """Whether pixel (x, y) of a 64 x 64 icon (y down) lies in the shape."""
    cx, cy = x - 32, y - 32
    if shape == 'axe':
        handle = 29 <= x <= 34 and 8 <= y <= 58
        blade = 34 < x <= 58 and 6 <= y <= 36 and (x - 34) <= 10 + abs(y - 21) * 14 // 15
        return handle or blade
    if shape == 'round-shield':
        return cx * cx + cy * cy <= 26 * 26
    if shape == 'tower-shield':
        return 14 <= x <= 50 and 6 <= y <= 46 or (14 <= x <= 50 and 46 < y <= 60 and
                                                 abs(cx) <= 18 - (y - 46))
    if shape == 'vest':
        neck = abs(cx) < 7 and y < 22
        body = 16 <= x <= 48 and 12 <= y <= 58
        sleeves = 6 <= x <= 58 and 12 <= y <= 32
        return (body or sleeves) and not neck
    if shape == 'leggings':
        return 16 <= x <= 48 and 6 <= y <= 18 or (16 <= x <= 30 or 34 <= x <= 48) and 18 < y <= 60
    if shape == 'cap':
        return (cx * cx + (cy + 2) * (cy + 2) <= 22 * 22 and y <= 34) or (8 <= x <= 56 and
                                                                          34 < y <= 40)
    if shape == 'boots':
        return 18 <= x <= 34 and 6 <= y <= 50 or 18 <= x <= 52 and 44 <= y <= 58
    if shape == 'gloves':
        palm = 16 <= x <= 46 and 26 <= y <= 58
        fingers = 16 <= x <= 46 and 8 <= y < 26 and (x - 16) % 8 < 6
        thumb = 46 < x <= 56 and 30 <= y <= 42
        return palm or fingers or thumb
    if shape == 'ingot':
        return 20 <= y <= 44 and 8 + (44 - y) // 2 <= x <= 56 - (44 - y) // 2
    if shape == 'potion':
        return cx * cx + (y - 40) * (y - 40) <= 18 * 18 or abs(cx) <= 5 and 8 <= y <= 24
    if shape == 'plank':
        return 6 <= x <= 58 and 22 <= y <= 42 and not (y == 32 and x % 10 < 6)
    if shape == 'cloth':
        return 8 <= x <= 56 and 14 <= y <= 50 and (y - 14) % 9 != 0
    if shape == 'pouch':
        return cx * cx + (y - 38) * (y - 38) <= 20 * 20 or 22 <= x <= 42 and 10 <= y <= 20
    raise ValueError(shape)


def item_icon_tga(shape, argb, size=64):
    """The icon: the shape in its colour with a darker rim, on transparent black."""
    a, r, g, b = argb
    head = (u8(0) + u8(0) + u8(2) + bytes(5) + u16(0) + u16(0) + u16(size) + u16(size) +
            u8(32) + u8(0x28))
    pixels = bytearray()
    for y in range(size):
        for x in range(size):
            if not item_shape(shape, x, y):
                pixels += bytes(4)
            elif all(item_shape(shape, x + dx, y + dy)
                     for dx, dy in ((2, 0), (-2, 0), (0, 2), (0, -2))):
                pixels += bytes([b, g, r, a])
            else:
                pixels += bytes([b // 2, g // 2, r // 2, a])
    return head + bytes(pixels)


def item_model_packed(name):
    """The packed item model '<name>-packed.mdl': a small quad with the gold
    scene texture, and its icon as the user-interface picture."""
    import mdlpack as P
    shape, argb = ITEM_ICONS[name]
    corners = [(-10, -10, 0), (10, -10, 0), (10, 10, 0), (-10, 10, 0)]
    uv = [((0, 0), (1, 0)), ((1, 0), (1, 0)), ((1, 0), (0, 0)), ((0, 0), (0, 0))]
    m = P.packed_mesh(positions=[tuple(float(c) for c in p) for p in corners],
                      normals=[(32768, 16383 | 0x8000)] * 4, uv_sets=[uv], indices=QUAD_INDICES)
    geom = P.geometry_pair(meshes=[m], materials=((0, 0, 0, 0, [(0x1, 0, 0, 0, 0)]),))[0]
    skel = P.skeleton_pair(bounds=((0, 20.0, 10.0, -10.0),))[0]
    return P.packed_model(geometry=geom, skeleton=skel,
                          textures=[archive_name(SCENE_TEXTURES['scene-gold.tga'][0])],
                          impostor=item_icon_tga(shape, argb))


def main(argv):
    if len(argv) >= 3 and argv[1] == 'scene':
        name = os.path.basename(argv[2])
        if name in SCENE_TEXTURES:
            data = solid_tga(SCENE_TEXTURES[name][1])
        else:
            data = scene_models()[name]
        with open(argv[2], 'wb') as f:
            f.write(data)
        return 0
    if len(argv) >= 3 and argv[1] == 'item':
        name = os.path.basename(argv[2])
        with open(argv[2], 'wb') as f:
            f.write(item_model_packed(name[:-len('-packed.mdl')]))
        return 0
    if len(argv) >= 3 and argv[1] in ('bench', 'bench-packed', 'world', 'world-packed'):
        makers = {'bench': bench_model, 'bench-packed': bench_packed_model, 'world': basic_model,
                  'world-packed': lambda: packed_simple(textures=['quad.tex'])}
        with open(argv[2], 'wb') as f:
            f.write(makers[argv[1]]())
        return 0
    if len(argv) < 2:
        print(__doc__)
        return 2
    os.makedirs(argv[1], exist_ok=True)
    for name, data in test_models():
        with open(os.path.join(argv[1], name + '.mdl'), 'wb') as f:
            f.write(data)
    for name, files in packed_models():
        for suffix, data in files.items():
            with open(os.path.join(argv[1], name + suffix), 'wb') as f:
                f.write(data)
    if len(argv) >= 3:
        write_seeds(argv[2])
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
