#!/usr/bin/env python3
"""Test models for animation and collision, written with the model writer's
field helpers (mdlbuild.py); every key track and chunk is laid out here
from the format's description, field by field.

  anim-tracks      a skeleton of three keyed bones, a texture animation and
                   one track in each of the key-track lists 3 to 6:
                     bone 0  pivot (1, 2, 3); translation (0,0,0) at 0 and
                             (10, 20, 30) at 100000; rotation identity at 0
                             and 90 degrees about z at 100000; scale (1,1,1)
                             at 0 and (3, 3, 3) at 50000
                     bone 1  one translation key (4, 5, 6) at 500 and one
                             rotation key (90 degrees about x) at 500
                     bone 2  translation keys at 0, 10, 10, 20 with values
                             (0,0,0), (1,1,1), (5,5,5), (9,9,9); rotation q at
                             0 and -q at 100 (q = 90 degrees about y)
                     bone 3  flags 0x40000001 (a billboard, sibling), one
                             translation key (1, 2, 3) at 0
                     texture animation 77: offset (0.25, 0.5, 0), flags
                             0x8000000; translation (0,0,0) at 0 and (1,0,0)
                             at 1000; scale (1,1,1) at 0 and (2,2,1) at 1000
                     list 3 track 7 (colour with alpha): bytes (0,0,0,0) at
                             0 and (200,100,50,255) at 1000
                     list 4 track 8 (scalar): 1.0 at 0 and 3.0 at 100
                     list 5 track 9 (byte): 10 at 0 and 20 at 10
                     list 6 track 10 (vector4): (0,0,0,0) at 0 and (1,2,3,4)
                             at 10
  collide          two collision shapes (position-only geometry, both
                   windings of each triangle): shape 1 the square x, y in
                   [-10, 10] at z = -10, shape 2 the square x, y in [20, 40]
                   at z = -50
  collide.s11      its collision stream (riff type 2): chunk 4012 {1, b 0x22,
                   a 0x11}, 4004 {2, 2 records}, 4007 {1, 1 record}, 4011 {1,
                   6 groups: kinds 0, 1, 2, 3, 4 with 1, 0, 2, 1, 1 records,
                   then kind 9 with 1 record}; the records' bytes count up
  collide-bad.s11  every chunk damaged: 4012 of version 2, 4004 whose count
                   0x10000001 times 16 wraps 32 bits to 16, 4007 of count 0,
                   4011 whose second group runs past the chunk
  collide-type5.s11  the chunks of collide.s11 in a riff of type 5
  overlay.s11      a collision stream for the overlay models: chunk 4011 of
                   two hulls, kind 0 the box x, y, z in [-10, 10] and kind 1
                   the box [-2, 2] (six planes each: n, d with n . p + d <= 0
                   inside); chunk 4004 of six path records {byte 1 flags,
                   byte 2 kind, f32 x, y, z}: (0, 0, 0) kind 0, (100, 0, 0)
                   kind 0, (100, 100, 0) flags 2, (5, 5, 5) flags 1,
                   (0, 0, 10) kind 1, (0, 50, 10) flags 2
  seq              six sequences (animation id: start..end, loop start):
                   10: 0..100000; 20: 100000..150000; 20: 150000..160000;
                   30: 200000..200000 (still); 40: 300000..320000 loop start
                   20000 (nothing to loop); 50: 400000..500000 loop start 50000.
                   One bone whose x runs from 0 at 0 to 500 at 500000; link
                   locations 36543 and 5; deformer groups (10, 0) = {2, 1} and
                   (50, 1) = {1}
  wine-seq         the quad on one bone whose translation runs (-1, 0, 0) at 0,
                   (1, 0, 0) at 100000, (0, -1, 0) at 200000 and (0, 1, 0) at
                   300000; sequences 1: 0..100000 and 2: 200000..300000
  lit-seq          wine-seq with a lit stage (file stage flags 0x0A: the
                   texture modulated by the vertex lighting)
  seq-sound        the rows of seq with sound events: row 0 at 1000 (twice,
                   'step.wav' and 'hit.wav'), at 2000 naming sound 7 (past
                   the two names) and at 5000; row 1 at 0. Visibility
                   switches {depend bit, keys, off state}: 0 = {0, none, 1}
                   (always off) hiding link slot 0, 1 = {1, one key at 50, 0},
                   2 = {0, keys 10, 20, 30, 0} hiding main part 0
  colour-anim      two quads whose materials name colour track 7 (list 3:
                   bytes (0,0,0,0) at 0 and (200,100,50,255) at 1000): the
                   first on the sequence time (blend 0x10), the second on the
                   model clock; one sequence 0..100000
  imp-R-H          the quad with an impostor allowed and first extent radius
                   R, top H, bottom 0, for (R, H) = (50, 20), (10, 100), (30, 80)
  imp-wine         an upright two-sided quad filling the extent box of radius
                   30 and top 80, unlit with slot texture 0, the archive file
                   0x4302, in two meshes so that instances keep their impostor
                   (impostor captures and billboards)
  const-anim       the quad in a named material with two animated constants
                   on the sequence time: 'mdlAnimConstA' on vector4 track 10
                   (list 6: (0,0,0,0) at 0, (1,2,3,4) at 10) and
                   'mdlAnimConstB' on scalar track 8 (list 4: 1 at 0, 3 at 100)
  light-anim       the quad with a directional light (colour (10, 20, 30),
                   intensity 1) whose track set (light 1) runs its colour
                   from (0, 0, 0) at 0 s to (200, 100, 50) at 1 s and its
                   intensity from 1 to 2 over the same second
  lightning        the quad and one lightning (mdlbuild's fx_lightning) with
                   three starts on link slots 0, 1, 2 (period 0.01 s, aiming
                   at end 0) and one end on slot 3; link locations 1 to 4 at
                   x = 1, 2, 3 and 10 on bone 0
  cloth-step       the quad and five cloths over one triangle (vertex 0 at the
                   origin locked, 1 at (1, 0, 0) and 2 at (0, 1, 0) free, one
                   constraint 0-1 of rest length 1) with (iterations, weight):
                   (3, 2.0), (0, 1.0), (32, 1.0), (31, 1.0), (1, 0.0)
  cloth-coarse     the quad and one cloth of four vertices (0 locked) whose
                   reduced mesh is the triangle of vertices 0 to 2, vertex 3
                   bound to it with weights (-1, 1, 1); 1 iteration, weight 1
  streak-step      bone 0 (still) and its child bone 1 turned 180 degrees about
                   z and moved to (5, 0, 0); link locations 1, 2, 3 at (1, 0, 0),
                   (2, 0, 0), (0, 3, 0) on bone 0 and 4 on bone 7, which the
                   skeleton lacks; streak 0 on bone 1, streak 1
                   on no bone (the default bone 0); attachments {flags, streak,
                   point, slot a, slot b, vector a, vector b, colour track}:
                   {8, 0, 0, 0, 1, (1, 0, 0), (0, 0, 2), 7},
                   {0, 1, 0, 2, 0, (0, 1, 0), 0, 7}, {0, 1, 1, 0, 9 (past the
                   slots), 0, 0, none}, {0, 0, 1, 0, 3 (never placed), 0, 0,
                   none}; colour track 7 as in colour-anim
  spawn-self       the quad whose spawn list (chunk 4014) names its own archive
                   file 0x5101, spawned when it is built (event time 0x7FFFFFFF)
  spawn-a, spawn-b the same in two files, 0x5102 spawning 0x5103 and 0x5103
                   spawning 0x5102: a cycle of two
  escape-drive, escape-up, escape-share
                   spawn-self with C:\\Windows\\win.ini, ..\\..\\x and
                   \\\\127.0.0.1\\share\\x as its spawn name (chunk 4014) and its
                   one sound name (chunk 4006): names that leave the content folders
  cluster-grass    a cluster model: one quad in one material (no culling,
                   one stage of operation 4 (run-time 7)) naming 'grass.tex',
                   model flags 0x1000
  cluster-grass2   the same naming 'GRASS.tex'
  cluster-rock     the same naming 'rock.tex', model flags 0
  cluster-culled   the same naming 'moss.tex' with culling left on
  cluster-two      two quads: no cluster model

Run as a script it writes them into a folder, and with a second folder the
seeds of the collision chunk and key-track fuzz targets:

  tools/mdlbuild/animmodels.py build/fixtures/models fuzz/seeds
"""

import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mdlbuild as M  # noqa: E402
from mdlbuild import u8, u16, u32, f32  # noqa: E402


def i32(v):
    return struct.pack('<i', v)


def vec_track(keys):
    """Times (i32) then values (three f32) of (time, (x, y, z)) keys."""
    return b''.join(i32(t) for t, _ in keys) + b''.join(f32(c) for _, v in keys for c in v)


def quat_track(keys):
    return b''.join(i32(t) for t, _ in keys) + b''.join(f32(c) for _, q in keys for c in q)


def bone_keys(trans=(), rot=(), scale=()):
    return (u16(len(trans)) + u16(len(rot)) + u16(len(scale)) + vec_track(trans) +
            quat_track(rot) + vec_track(scale))


def bone_file(pivot, flags=0):
    return b''.join(f32(c) for c in pivot) + u32(flags)


def list_track(track_id, keys, value):
    """A key-track list entry as the skeleton writer takes it: (id, items)
    whose bytes are the times and then the values; value(v) gives one
    value's bytes."""
    body = b''.join(i32(t) for t, _ in keys) + b''.join(value(v) for _, v in keys)
    size = len(body) // len(keys)
    return (track_id, [body[i * size:(i + 1) * size] for i in range(len(keys))])


S = math.sqrt(0.5)


def anim_tracks_model():
    bones = [
        M.bone(bone_file((1.0, 2.0, 3.0)), keys=bone_keys(
            trans=[(0, (0.0, 0.0, 0.0)), (100000, (10.0, 20.0, 30.0))],
            rot=[(0, (0.0, 0.0, 0.0, 1.0)), (100000, (0.0, 0.0, S, S))],
            scale=[(0, (1.0, 1.0, 1.0)), (50000, (3.0, 3.0, 3.0))])),
        M.bone(bone_file((0.0, 0.0, 0.0), 1), keys=bone_keys(
            trans=[(500, (4.0, 5.0, 6.0))], rot=[(500, (S, 0.0, 0.0, S))])),
        M.bone(bone_file((0.0, 0.0, 0.0), 1), keys=bone_keys(
            trans=[(0, (0.0, 0.0, 0.0)), (10, (1.0, 1.0, 1.0)), (10, (5.0, 5.0, 5.0)),
                   (20, (9.0, 9.0, 9.0))],
            rot=[(0, (0.0, S, 0.0, S)), (100, (0.0, -S, 0.0, -S))])),
        M.bone(bone_file((0.0, 0.0, 0.0), 0x40000001), keys=bone_keys(
            trans=[(0, (1.0, 2.0, 3.0))])),
    ]
    tex_keys = (u16(2) + u16(2) + vec_track([(0, (0.0, 0.0, 0.0)), (1000, (1.0, 0.0, 0.0))]) +
                vec_track([(0, (1.0, 1.0, 1.0)), (1000, (2.0, 2.0, 1.0))]))
    tex = (f32(0.25) + f32(0.5) + f32(0.0) + u32(0x8000000) + u32(77), tex_keys)
    skel = M.skeleton(
        bones=bones, tex_anims=[tex],
        list3=[list_track(7, [(0, (0, 0, 0, 0)), (1000, (200, 100, 50, 255))], bytes)],
        list4=[list_track(8, [(0, 1.0), (100, 3.0)], f32)],
        list5=[list_track(9, [(0, 10), (10, 20)], lambda v: bytes([v]))],
        list6=[list_track(10, [(0, (0.0, 0.0, 0.0, 0.0)), (10, (1.0, 2.0, 3.0, 4.0))],
                          lambda v: b''.join(f32(c) for c in v))])
    return M.model(geom=M.basic_geometry(), skel=skel, textures=['quad.tex'])


def square(x0, y0, x1, y1, z):
    """Both windings of the two triangles of a square."""
    pts = [(x0, y0, z), (x1, y0, z), (x1, y1, z), (x0, y1, z)]
    ix = [0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2]
    return ix, pts


def collide_model():
    geom = M.basic_geometry(pos_geometry=[square(-10.0, -10.0, 10.0, 10.0, -10.0),
                                          square(20.0, 20.0, 40.0, 40.0, -50.0)])
    return M.model(geom=geom, skel=M.skeleton(), textures=['quad.tex'])


def counting(n, base):
    """n 16-byte records whose bytes count up from base."""
    return [bytes((base + 16 * k + i) & 0xFF for i in range(16)) for k in range(n)]


def collision_chunks():
    groups = [(0, 1), (1, 0), (2, 2), (3, 1), (4, 1), (9, 1)]
    g = u32(1) + u32(len(groups))
    base = 0x40
    for kind, n in groups:
        g += u32(kind) + u32(n) + b''.join(counting(n, base))
        base += 16 * n
    return [(4012, u32(1) + u32(0x22) + u32(0x11)),
            (4004, u32(2) + u32(2) + b''.join(counting(2, 0))),
            (4007, u32(1) + u32(1) + b''.join(counting(1, 0x20))),
            (4011, g)]


def collision_bad_chunks():
    return [(4012, u32(2) + u32(0x22) + u32(0x11)),
            (4004, u32(2) + u32(0x10000001) + bytes(16)),
            (4007, u32(1) + u32(0) + bytes(16)),
            (4011, u32(1) + u32(2) + u32(0) + u32(1) + bytes(16) + u32(1) + u32(3) + bytes(16))]


def box_planes(h):
    planes = []
    for axis in range(3):
        for sign in (1.0, -1.0):
            n = [0.0, 0.0, 0.0]
            n[axis] = sign
            planes.append(b''.join(f32(c) for c in n) + f32(-h))
    return planes


def path_record(flags, kind, p):
    return u8(0) + u8(flags) + u8(kind) + u8(0) + b''.join(f32(c) for c in p)


def overlay_chunks():
    hulls = [(0, box_planes(10.0)), (1, box_planes(2.0))]
    g = u32(1) + u32(len(hulls)) + b''.join(u32(k) + u32(len(p)) + b''.join(p) for k, p in hulls)
    records = [path_record(0, 0, (0, 0, 0)), path_record(0, 0, (100, 0, 0)),
               path_record(2, 1, (100, 100, 0)), path_record(1, 0, (5, 5, 5)),
               path_record(0, 1, (0, 0, 10)), path_record(2, 0, (0, 50, 10))]
    return [(4004, u32(2) + u32(len(records)) + b''.join(records)), (4011, g)]


def cluster_model(texture, blend=1, model_flags=0x1000, meshes=1):
    material = M.stage_material(blend=blend, stages=[M.stage(flags=0, op=4)])
    geom = M.basic_geometry(materials=[material], model_flags=model_flags,
                            meshes=[M.mesh(M.QUAD_INDICES, M.QUAD)] * meshes)
    return M.model(geom=geom, skel=M.skeleton(), textures=[texture])


def seq_model():
    rows = [(10, 0, 100000, 0), (20, 100000, 150000, 0), (20, 150000, 160000, 0),
            (30, 200000, 200000, 0), (40, 300000, 320000, 20000), (50, 400000, 500000, 50000)]
    sequences = [M.sequence(anim_id=i, start=a, end=b, word=w, flags=0x100 + k)
                 for k, (i, a, b, w) in enumerate(rows)]
    bones = [M.bone(bone_file((0.0, 0.0, 0.0)), keys=bone_keys(
        trans=[(0, (0.0, 0.0, 0.0)), (500000, (500.0, 0.0, 0.0))]))]
    groups = [(u32(10) + u32(0) + u32(0), [2, 1]), (u32(50) + u32(1) + u32(0), [1])]
    skel = M.skeleton(sequences=sequences, bones=bones, bone_lists=groups,
                      links=[(36543, 0.0, 0.0, 0.0, 0, 0), (5, 0.0, 0.0, 0.0, 0, 0)])
    return M.model(geom=M.basic_geometry(), skel=skel, textures=['quad.tex'])


def sound_events(events):
    """The skeleton's sound effects: (sequence index, time, name index,
    distance, x, y, z), sorted by sequence index; the indices first, then
    the 18-byte records, cut into the writer's 22-byte items."""
    body = b''.join(u32(e[0]) for e in events)
    for _, t, name, dist, x, y, z in events:
        body += i32(t) + u32(name) + f32(dist) + struct.pack('<hhh', x, y, z)
    return [body[22 * k:22 * (k + 1)] for k in range(len(events))]


def seq_sound_model():
    rows = [(10, 0, 100000, 0), (20, 100000, 150000, 0), (20, 150000, 160000, 0),
            (30, 200000, 200000, 0), (40, 300000, 320000, 20000), (50, 400000, 500000, 50000)]
    sequences = [M.sequence(anim_id=i, start=a, end=b, word=w) for i, a, b, w in rows]
    events = [(0, 1000, 0, 100.0, 1, 2, 3), (0, 1000, 1, 100.0, 0, 0, 0),
              (0, 2000, 7, 100.0, 0, 0, 0), (0, 5000, 0, 100.0, 0, 0, 0),
              (1, 0, 1, 100.0, 0, 0, 0)]
    skel = M.skeleton(sequences=sequences, sounds=sound_events(events),
                      vis=[(0, [], 1), (1, [50], 0), (0, [10, 20, 30], 0)],
                      links=[(5, 0.0, 0.0, 0.0, 0, 0)])
    geom = M.basic_geometry(vis=[[(3, 0)], [(3, 0)], [(0, 0)]])
    return M.model(geom=geom, skel=skel, textures=['quad.tex'],
                   names4006=['step.wav', 'hit.wav'])


def colour_anim_model():
    materials = [M.stage_material(blend=0x10, word=7, stages=[M.stage(flags=0x1)]),
                 M.stage_material(blend=0, word=7, stages=[M.stage(flags=0x1)])]
    geom = M.basic_geometry(materials=materials,
                            meshes=[M.mesh(M.QUAD_INDICES, M.QUAD, material=0),
                                    M.mesh(M.QUAD_INDICES, M.QUAD, material=1)])
    skel = M.skeleton(
        list3=[list_track(7, [(0, (0, 0, 0, 0)), (1000, (200, 100, 50, 255))], bytes)])
    return M.model(geom=geom, skel=skel, textures=['quad.tex'])


def const_anim_model():
    named = dict(materials=[(0x01, 0, 0, 1, 2, 0)], stages=[(0x1, 0, 0)],
                 consts=[(1, 10, 'mdlAnimConstA'), (3, 8, 'mdlAnimConstB')], refs=[])
    geom = M.basic_geometry(materials=[], named=named)
    skel = M.skeleton(
        list4=[list_track(8, [(0, 1.0), (100, 3.0)], f32)],
        list6=[list_track(10, [(0, (0.0, 0.0, 0.0, 0.0)), (10, (1.0, 2.0, 3.0, 4.0))],
                          lambda v: b''.join(f32(c) for c in v))])
    return M.model(geom=geom, skel=skel, textures=['quad.tex'], materials=['m0'])


def light_anim_model():
    light = (u8(1) + bytes([10, 20, 30]) + f32(1.0) + f32(0.0) + f32(0.0) + f32(0.0) +
             f32(0.0) + f32(1.0))
    track = (1, 0, [0.0, 1.0], [0.0, 1.0], [], [], [(0, 0, 0), (200, 100, 50)], [1.0, 2.0],
             [], [])
    geom = M.basic_geometry(rec28=[light], anim_records=[track])
    return M.model(geom=geom, skel=M.skeleton(), textures=['quad.tex'])


def lightning_model():
    starts = [u32(k) + u32(0) + f32(0.01) + f32(0.0) + f32(0.0) + u32(1) for k in range(3)]
    ends = [u32(3) + u32(0) + f32(0.0) + f32(0.0)]
    geom = M.basic_geometry(rec48=[(M.fx_lightning(0, 0), starts, ends)])
    links = [(k + 1, x, 0.0, 0.0, 0, 0) for k, x in enumerate((1.0, 2.0, 3.0, 10.0))]
    return M.model(geom=geom, skel=M.skeleton(links=links), textures=['quad.tex'])


def cloth_step_model():
    tri = [(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (0.0, 1.0, 0.0)]
    cloths = [M.cloth_record(tri, [0, 1, 2], 1, t=1, weight=w, iterations=n,
                             edges=[(0, 1, 1.0)])
              for n, w in ((3, 2.0), (0, 1.0), (32, 1.0), (31, 1.0), (1, 0.0))]
    return M.model(geom=M.basic_geometry(cloths=cloths), skel=M.skeleton(),
                   textures=['quad.tex'])


def cloth_coarse_model():
    square4 = [(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (1.0, 1.0, 0.0)]
    cloth = M.cloth_record(square4, [0, 1, 2, 1, 3, 2], 1, t=1, weight=1.0, iterations=1,
                           coarse=(3, [0, 1, 2], [((-1.0, 1.0, 1.0), (0, 1, 2))]))
    return M.model(geom=M.basic_geometry(cloths=[cloth]), skel=M.skeleton(),
                   textures=['quad.tex'])


def streak_attachment(flags, streak, point, slot_a, slot_b, va, vb, track,
                      duration=1.0, interval=0.1, u_scale=1.0):
    """84 bytes: flags, streak, point (the streak's trail), slots a and b,
    vectors a and b (words 5-10), zeros, duration, interval, u scale
    (words 17-19) and the colour track id (word 20)."""
    r = (u32(flags) + u32(streak) + u32(point) + u32(slot_a) + u32(slot_b) +
         b''.join(f32(c) for c in va) + b''.join(f32(c) for c in vb) + bytes(24) +
         f32(duration) + f32(interval) + f32(u_scale) + u32(track))
    assert len(r) == 84
    return r


def streak_step_model():
    turned = (0.0, 0.0, 1.0, 0.0)  # 180 degrees about z
    bones = [M.bone(bone_file((0.0, 0.0, 0.0))),
             M.bone(bone_file((0.0, 0.0, 0.0)), keys=bone_keys(
                 trans=[(0, (5.0, 0.0, 0.0)), (100000, (5.0, 0.0, 0.0))],
                 rot=[(0, turned), (100000, turned)]))]
    links = [(1, 1.0, 0.0, 0.0, 0, 0), (2, 2.0, 0.0, 0.0, 0, 0), (3, 0.0, 3.0, 0.0, 0, 0),
             (4, 0.0, 0.0, 0.0, 7, 0)]
    skel = M.skeleton(
        bones=bones, links=links,
        list3=[list_track(7, [(0, (0, 0, 0, 0)), (1000, (200, 100, 50, 255))], bytes)])
    streaks = [u32(0) + u32(0) + u32(1) + u32(0), u32(0) + u32(0) + u32(0xFFFFFFFF) + u32(0)]
    attachments = [
        streak_attachment(0x8, 0, 0, 0, 1, (1.0, 0.0, 0.0), (0.0, 0.0, 2.0), 7),
        streak_attachment(0x0, 1, 0, 2, 0, (0.0, 1.0, 0.0), (0.0, 0.0, 0.0), 7),
        streak_attachment(0x0, 1, 1, 0, 9, (0.0, 0.0, 0.0), (0.0, 0.0, 0.0), 0),
        streak_attachment(0x0, 0, 1, 0, 3, (0.0, 0.0, 0.0), (0.0, 0.0, 0.0), 0)]
    geom = M.basic_geometry(bounds=streaks, bound_targets=attachments)
    return M.model(geom=geom, skel=skel, textures=['quad.tex'])


def wine_seq_bones():
    return [M.bone(bone_file((0.0, 0.0, 0.0)), keys=bone_keys(
        trans=[(0, (-1.0, 0.0, 0.0)), (100000, (1.0, 0.0, 0.0)), (200000, (0.0, -1.0, 0.0)),
               (300000, (0.0, 1.0, 0.0))]))]


def wine_seq_sequences():
    return [M.sequence(anim_id=1, start=0, end=100000),
            M.sequence(anim_id=2, start=200000, end=300000)]


def wine_seq_model():
    skel = M.skeleton(bones=wine_seq_bones(), sequences=wine_seq_sequences())
    return M.model(geom=M.basic_geometry(), skel=skel, textures=['quad.tex'])


def lit_seq_model():
    skel = M.skeleton(bones=wine_seq_bones(), sequences=wine_seq_sequences())
    geom = M.basic_geometry(materials=[M.one_stage_material(flags=0x0A)])
    return M.model(geom=geom, skel=skel, textures=['quad.tex'])


def impostor_models():
    return [('imp-%d-%d.mdl' % (r, h),
             M.model(geom=M.basic_geometry(),
                     skel=M.skeleton(flags=0x2, bounds=[(0, float(r), float(h), 0.0)]),
                     textures=['quad.tex']))
            for r, h in ((50, 20), (10, 100), (30, 80))] + [('imp-wine.mdl', impostor_wine_model())]


def impostor_wine_model():
    """An upright quad filling its extent box (radius 30, height 80) in the
    x-z plane, drawn unlit with slot texture 0, twice (two meshes): the
    picture of an impostor capture on the real device."""
    quad = M.vertices_pnt([(-30, 0, 0, 0, 1), (30, 0, 0, 1, 1), (30, 0, -80, 1, 0),
                           (-30, 0, -80, 0, 0)], normal=(0.0, -1.0, 0.0))
    # Two meshes of the same quad: a model of one small mesh loses its
    # impostor when loaded, and an instance of this one keeps it.
    indices = [0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2]
    geom = M.basic_geometry(materials=[M.stage_material(blend=0x01, stages=[
        M.stage(flags=0, ref=0, stype=1)])], meshes=[M.mesh(indices, quad), M.mesh(indices, quad)],
        switch=1)
    return M.model(geom=geom, skel=M.skeleton(flags=0x2, bounds=[(0, 30.0, 80.0, 0.0)]),
                   textures=[M.archive_name(0x4302)])


def spawn_model(child_id):
    """The quad spawning the model of the archive file child_id at build time."""
    skel = M.skeleton(pairs=[(0x7FFFFFFF, M.u32(0) + M.u32(0))])
    return M.model(geom=M.basic_geometry(), skel=skel, textures=['quad.tex'],
                   names4014=[M.archive_name(child_id)])


ESCAPE_NAMES = {'escape-drive': 'C:\\Windows\\win.ini', 'escape-up': '..\\..\\x',
                'escape-share': '\\\\127.0.0.1\\share\\x'}


def escape_model(name):
    """spawn-self with a spawn and a sound name outside the content folders."""
    skel = M.skeleton(pairs=[(0x7FFFFFFF, M.u32(0) + M.u32(0))])
    return M.model(geom=M.basic_geometry(), skel=skel, textures=['quad.tex'],
                   names4014=[name], names4006=[name])


def models():
    return impostor_models() + [('lightning.mdl', lightning_model()),
                                ('cloth-step.mdl', cloth_step_model()),
                                ('cloth-coarse.mdl', cloth_coarse_model()),
                                ('streak-step.mdl', streak_step_model()),
                                ('light-anim.mdl', light_anim_model()),
                                ('const-anim.mdl', const_anim_model()),
                                ('colour-anim.mdl', colour_anim_model()),
            ('seq-sound.mdl', seq_sound_model()),
            ('spawn-self.mdl', spawn_model(0x5101)),
            ('spawn-a.mdl', spawn_model(0x5103)),
            ('spawn-b.mdl', spawn_model(0x5102)),
            ] + [(f + '.mdl', escape_model(n)) for f, n in ESCAPE_NAMES.items()] + [
            ('wine-seq.mdl', wine_seq_model()),
            ('lit-seq.mdl', lit_seq_model()),
            ('seq.mdl', seq_model()),
            ('cluster-grass.mdl', cluster_model('grass.tex')),
            ('cluster-grass2.mdl', cluster_model('GRASS.tex')),
            ('cluster-rock.mdl', cluster_model('rock.tex', model_flags=0)),
            ('cluster-culled.mdl', cluster_model('moss.tex', blend=0)),
            ('cluster-two.mdl', cluster_model('grass.tex', meshes=2)),
            ('anim-tracks.mdl', anim_tracks_model()),
            ('collide.mdl', collide_model()),
            ('collide.s11.mdl', M.riff(2, collision_chunks())),
            ('collide-bad.s11.mdl', M.riff(2, collision_bad_chunks())),
            ('collide-type5.s11.mdl', M.riff(5, collision_chunks())),
            ('overlay.s11.mdl', M.riff(2, overlay_chunks()))]


def write_seeds(folder):
    seeds = {
        # The collision stream's riff.
        'MdlCollideChunkFuzz': [('good', M.riff(2, collision_chunks())),
                                ('bad', M.riff(2, collision_bad_chunks()))],
        # One control byte (the kind table, 0 to 4), then the track bytes
        # {id, count, times, values}.
        'MdlTrackFuzz': [('vector', b'\0' + u32(1) + u32(2) +
                          vec_track([(0, (0.0, 0.0, 0.0)), (10, (1.0, 2.0, 3.0))])),
                         ('rotation', b'\1' + u32(1) + u32(2) +
                          quat_track([(0, (0.0, 0.0, 0.0, 1.0)), (10, (0.0, 0.0, S, S))])),
                         ('byte', b'\3' + u32(1) + u32(3) + i32(0) + i32(5) + i32(5) +
                          bytes([1, 2, 3]))],
    }
    for target, items in seeds.items():
        d = os.path.join(folder, target)
        os.makedirs(d, exist_ok=True)
        for name, data in items:
            with open(os.path.join(d, name), 'wb') as f:
                f.write(data)


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    os.makedirs(argv[1], exist_ok=True)
    for name, data in models():
        with open(os.path.join(argv[1], name), 'wb') as f:
            f.write(data)
    if len(argv) >= 3:
        write_seeds(argv[2])
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
