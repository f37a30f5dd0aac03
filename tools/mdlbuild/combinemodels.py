#!/usr/bin/env python3
"""Test models for combining composite characters, written with the model
writer's field helpers (mdlbuild.py).

A skeleton model ('cmb-base') carries five bones: A (root), B (child of A),
C (child of B), D (child of A) and E (child of A). Part models share its
model and vis signatures and skin a unit-wide strip each:

  cmb-head        y from 0 to 1, skinned to C; its bottom edge carries seam
                  keys (1, 100) at x = -1 and (1, 101) at x = +1
  cmb-body        y from -1 to 0, skinned to D; its top edge, 0.002 higher
                  than the head's bottom, carries the same seam keys with
                  texture coordinates 0.001 away (welded into one vertex)
  cmb-body-far    as cmb-body with texture coordinates 0.01 away (two
                  vertices at one position)
  cmb-body-low    as cmb-body with its top edge at y = -0.25 (a gap that only
                  the welding closes)
  cmb-glove       cmb-body's shape in another material (another texture)
  cmb-stranger    cmb-head with another model signature (left out)
  cmb-cloud       cmb-head with a cloud on bone C in its material, owning two
                  attachment records (on B, key 4, and on D, key 7) and one
                  auxiliary record
  cmb-fx-cloud    cmb-head with a cloud and an emitter that the graphics engine
                  accepts
  cmb-cloth       cmb-head with a cloth object in its material: one bone set
                  {B, D} and an anchor on A
  cmb-named-a     cmb-head in a named material "Leather" (name index 0)
  cmb-named-b     cmb-body in the same material named "leather" at index 1
  cmb-named-c     cmb-body in a named material "Cloth"
  cmb-hidden      cmb-body shown by no slot, its table holding one entry of
                  the unsupported kind 1
  cmb-slot-head   cmb-head sampling the instance's texture slot 2 ('a.tga')
  cmb-slot-body   cmb-body sampling the instance's texture slot 2 ('b.tga')

'cmb-base-wide' carries 257 root bones; 'cmb-groups-256' and 'cmb-groups-257'
give each of their vertices a group of its own bone (256 or 257 groups).

Run as a script it writes them into a folder:

  tools/mdlbuild/combinemodels.py build/fixtures/models
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import clothhmet  # noqa: E402
import mdlbuild as mb  # noqa: E402

SIG_MODEL = 0x5A5A
SIG_VIS = 0x7777
FVF_SKINNED = 0x17  # position, matrix index, normal, one texture set

# Bone file bytes: words 0-2 tag the bone, word 3 is parent index + 1.
BONE_PARENTS = [0, 1, 2, 1, 1]


def bone_bytes(index, parent):
    return mb.u32(0x100 + index) + mb.u32(0x200 + index) + mb.u32(0x300 + index) + \
        mb.u32(parent | (0x40000000 if index == 0 else 0))


def skinned_vertices(points, groups=None):
    """Vertices of format 0x17 from (x, y, u, v), normal (0, 0, -1), in the
    given groups (all 0 by default)."""
    out = b''
    for k, (x, y, u, v) in enumerate(points):
        group = groups[k] if groups else 0
        out += mb.f32(x) + mb.f32(y) + mb.f32(0) + mb.u32(group) + mb.f32(0) + mb.f32(0) + \
            mb.f32(-1) + mb.f32(u) + mb.f32(v)
    return out


def standing_vertices(points, groups=None):
    """Vertices of format 0x17 from (x, z, u, v) in the upright x-z plane
    (world up is -z), normal (0, 1, 0) toward a camera on +y."""
    out = b''
    for k, (x, z, u, v) in enumerate(points):
        group = groups[k] if groups else 0
        out += mb.f32(x) + mb.f32(0) + mb.f32(z) + mb.u32(group) + mb.f32(0) + mb.f32(1) + \
            mb.f32(0) + mb.f32(u) + mb.f32(v)
    return out


def many_groups(n):
    """n vertices, each in a group of its own bone k."""
    points = [(k / n, 0, 0, 0) for k in range(n)]
    geom = mb.geometry(model_sig=SIG_MODEL, vis_sig=SIG_VIS,
                       materials=[mb.stage_material(stages=[mb.stage(flags=0x1)])],
                       meshes=[mb.mesh([0, 1, 2], skinned_vertices(points, list(range(n))),
                                       fvf=FVF_SKINNED, groups=[1] * n, bones=list(range(n)))])
    return mb.model(geom=geom, textures=['t.tga'])


STRIP_INDICES = [0, 1, 2, 0, 2, 3]


def attachment(bone, key, tag):
    """An 80-byte attachment record: bone, position, link index (the loader
    orders by its low byte), a tag word, zeros."""
    return mb.u32(bone) + mb.f32(0.5) + mb.f32(1.5) + mb.f32(2.5) + mb.u32(key) + mb.u32(tag) + \
        bytes(56)


def part(points, bone, seams, texture, model_sig=SIG_MODEL, anim=0, stage_type=None,
         clouds=None, cloths=None, named=None, material_names=None, vis=None):
    """A part model: one stage material with one texture, one mesh of a strip
    skinned to one bone, shown by visibility slot 1. A stage type byte (file
    code; 3 is the instance's texture slot 2) gives the stages their types."""
    material = mb.stage_material(stages=[mb.stage(flags=0x41 if anim else 0x1, anim=anim,
                                                  stype=stage_type or 0)])
    geom = mb.geometry(model_sig=model_sig, vis_sig=SIG_VIS,
                       materials=[] if named else [material], named=named,
                       switch=1 if stage_type is not None else 0,
                       meshes=[mb.mesh(STRIP_INDICES, skinned_vertices(points), fvf=FVF_SKINNED,
                                       bones=[bone], seams=seams)],
                       vis=vis if vis is not None else
                       [[(0, 0)] + ([(2, 0)] if clouds else []) + ([(4, 0)] if cloths else [])],
                       clouds=clouds, cloths=cloths)
    return mb.model(geom=geom, textures=[texture], materials=material_names)


def named_material(name_index):
    """One named material: a stage on texture 0, a constant and a reference
    to stage record id 5."""
    return dict(materials=[(0, name_index, 7, 1, 1, 1)], stages=[(0x1, 0, 0)],
                consts=[(11, 21, 'cmbConst')], refs=[(31, 5)])


def body_points(dv, top=0.002):
    return [(-1, -1, 0, 2), (1, -1, 1, 2), (1, top, 1, 1 + dv), (-1, top, 0, 1 + dv)]


def base_skeleton_fields():
    """The skeleton fields that every part model's signatures match."""
    bones = [mb.bone(bone_bytes(i, p)) for i, p in enumerate(BONE_PARENTS)]
    return dict(
        model_sig=SIG_MODEL, vis_sig=SIG_VIS, bones=bones, bone_word=0x1200,
        # A link location on B in slot 1, one with id 0 on A.
        links=[(11, 0.5, 0.25, 0.125, 1, 1), (0, 0, 0, 0, 0, 2)],
        vis=[(0, [], 0), (0, [], 0)],
        # Stage records with ids 5 and 6 (id at byte 16).
        tex_anims=[(bytes(16) + mb.u32(5), 0, 0), (bytes(16) + mb.u32(6), 1, 0)],
        # Bone numbers (index + 1): E and C; then D.
        bone_lists=[(bytes(12), [5, 3]), (bytes(12), [4])])


def combine_models():
    head_points = [(-1, 0, 0, 1), (1, 0, 1, 1), (1, 1, 1, 0), (-1, 1, 0, 0)]
    head_seams = [(0, 1, 100), (1, 1, 101)]
    body_seams = [(2, 1, 101), (3, 1, 100)]
    base_skeleton = base_skeleton_fields()
    base = mb.model(skel=mb.skeleton(**base_skeleton))
    # The same skeleton marked for composite characters (header flag bit 0),
    # which a composition of an instance needs.
    composite_base = mb.model(skel=mb.skeleton(flags=0x1, **base_skeleton))
    return [
        ('cmb-base', base),
        ('cmb-composite-base', composite_base),
        ('cmb-head', part(head_points, 2, head_seams, 'Skin.tga', anim=6)),
        ('cmb-body', part(body_points(0.001), 3, body_seams, 'skin.TGA', anim=6)),
        ('cmb-body-far', part(body_points(0.01), 3, body_seams, 'skin.tga', anim=6)),
        ('cmb-body-low', part(body_points(0.001, -0.25), 3, body_seams, 'skin.tga', anim=6)),
        ('cmb-glove', part(body_points(0.001), 3, body_seams, 'glove.tga')),
        ('cmb-stranger', part(head_points, 2, head_seams, 'Skin.tga', model_sig=0x1234)),
        ('cmb-cloud', part(head_points, 2, head_seams, 'Skin.tga', anim=6, clouds=dict(
            clouds=[mb.cloud_record(2, 0, 2, 1, seed=0x40)],
            attachments=[attachment(3, 7, 0xA7), attachment(1, 4, 0xB4)],
            aux=[(bytes(range(16)), mb.u32(0x11223344), 2)]))),
        # A cloud the engine accepts (the effect writer's record and emitter).
        ('cmb-fx-cloud', part(head_points, 2, head_seams, 'Skin.tga', anim=6, clouds=dict(
            clouds=[mb.fx_cloud(0, 1)], attachments=[mb.fx_emitter(1, 0)], aux=[]))),
        ('cmb-cloth', part(head_points, 2, head_seams, 'Skin.tga', anim=6, cloths=[
            clothhmet.expanded_cloth([(0, 0, 0), (1, 0, 0), (0, 1, 0)], [0, 1, 2], 1,
                                     bone_sets=(2,), bones=(1, 3),
                                     anchors=[(0, 1, 2, 3, 4, 5, 6, 7, 8)])])),
        ('cmb-named-a', part(head_points, 2, head_seams, 'belt.tga', named=named_material(0),
                             material_names=['Leather'])),
        ('cmb-named-b', part(body_points(0.001), 3, body_seams, 'Belt.tga',
                             named=named_material(1), material_names=['Other', 'leather'])),
        ('cmb-named-c', part(body_points(0.001), 3, body_seams, 'belt.tga',
                             named=named_material(0), material_names=['Cloth'])),
        ('cmb-hidden', part(body_points(0.001), 3, body_seams, 'skin.tga', anim=6,
                            vis=[[(1, 0)]])),
        ('cmb-slot-head', part(head_points, 2, head_seams, 'a.tga', stage_type=3)),
        ('cmb-slot-body', part(body_points(0.001), 3, body_seams, 'b.tga', stage_type=3)),
        ('cmb-base-wide', mb.model(skel=mb.skeleton(
            model_sig=SIG_MODEL, vis_sig=SIG_VIS,
            bones=[mb.bone(bone_bytes(i, 0)) for i in range(257)]))),
        ('cmb-groups-256', many_groups(256)),
        ('cmb-groups-257', many_groups(257)),
    ]


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    os.makedirs(argv[1], exist_ok=True)
    for name, data in combine_models():
        with open(os.path.join(argv[1], name + '.mdl'), 'wb') as f:
            f.write(data)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
