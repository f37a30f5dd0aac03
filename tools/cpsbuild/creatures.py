#!/usr/bin/env python3
"""The local world's monsters and its NPC: plain models (one packed file with
the geometry, the skeleton and its sequences) whose parts are closed shapes
skinned to their bones, in one texture atlas each.

  creature-wolf.mdl    a grey wolf on four legs: 18 bones (body, chest,
                       neck, head, jaw, tail, three per leg), 50 units to
                       the top of its head
  creature-golem.mdl   a stone golem on the characters' 17-bone skeleton,
                       1.5 times a character's size, bulky and rough
  npc-merchant.mdl     a robed merchant on the characters' skeleton at a
                       character's size, with a hat
  creature-*.tga, npc-*.tga   their atlases: four columns of 16 x 32 pixels

Every model has the sequences of the characters' motions (cpsbuild.py's
CHARACTER_MOTIONS: standing, walking, running, turning, attacking,
casting) under the same ids, posed for its own body, and the hit reaction
(the flinch overlays' two ids). The figures face +y,
up is -z, their soles at z 0. Bone words are stack pops (a plain model's
bones are not combined): the number of ancestors to leave before the bone.

Usage: creatures.py <out-file>   (the file's name says which one)
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "mdlbuild"))
sys.path.insert(0, os.path.join(HERE, "..", "mapbuild"))
import cpsbuild as C  # noqa: E402
import mdlbuild as mb  # noqa: E402
import mdlpack as P  # noqa: E402
import worldart as art  # noqa: E402

# File ids of the models and their atlases (the manifest's rows).
FILES = {
    "creature-wolf.mdl": 0x3440, "creature-golem.mdl": 0x3441, "npc-merchant.mdl": 0x3442,
    "creature-wolf.tga": 0x3448, "creature-golem.tga": 0x3449, "npc-merchant.tga": 0x344A,
}
SIG = 0x6C79

# ---- The wolf ------------------------------------------------------------------------

WOLF_BONES = [
    ("body", None, (0, -6, -32)), ("chest", 0, (0, 12, -32)), ("neck", 1, (0, 20, -36)),
    ("head", 2, (0, 26, -42)), ("jaw", 3, (0, 32, -39)),
    ("fleg.l", 1, (-6, 16, -26)), ("fshin.l", 5, (-6, 16, -14)), ("fpaw.l", 6, (-6, 16, -3)),
    ("fleg.r", 1, (6, 16, -26)), ("fshin.r", 8, (6, 16, -14)), ("fpaw.r", 9, (6, 16, -3)),
    ("tail", 0, (0, -26, -35)),
    ("hleg.l", 0, (-6, -20, -26)), ("hshin.l", 12, (-6, -20, -14)),
    ("hpaw.l", 13, (-6, -20, -3)),
    ("hleg.r", 0, (6, -20, -26)), ("hshin.r", 15, (6, -20, -14)), ("hpaw.r", 16, (6, -20, -3)),
]
# (bone, atlas column, shape): column 0 fur, 1 pale fur, 2 dark fur, 3 nose.
WOLF_PARTS = [
    ("body", 0, ("box", -8, 8, -28, 8, -24, -38)),
    ("chest", 0, ("box", -9, 9, 6, 22, -22, -40)),
    ("neck", 0, ("prism", 0, 22, 5, 4, -34, -44, 6)),
    ("head", 0, ("box", -6, 6, 24, 34, -38, -48)),
    ("head", 3, ("box", -3, 3, 34, 40, -40, -45)),
    ("head", 2, ("prism", -4, 27, 2, 0.2, -47, -53, 4)),
    ("head", 2, ("prism", 4, 27, 2, 0.2, -47, -53, 4)),
    ("jaw", 1, ("box", -3.5, 3.5, 30, 39, -36, -39)),
    ("tail", 2, ("box", -2.5, 2.5, -44, -26, -31, -37)),
]
for side, x in (("l", -6), ("r", 6)):
    for leg, y in (("f", 16), ("h", -20)):
        WOLF_PARTS += [
            (leg + "leg." + side, 0, ("prism", x, y, 3, 4, -14, -28, 6)),
            (leg + "shin." + side, 1, ("prism", x, y, 2, 2.8, -3, -14, 6)),
            (leg + "paw." + side, 2, ("box", x - 3, x + 3, y - 2, y + 5, 0, -3)),
        ]


# The hit reaction (the views' flinch overlays, states 53 and 54): the
# figures recoil from a blow and come back, on top of the characters' motions.
HIT = 100
# The fall of a death (the views' dying state, played once; the dead state
# shows its last frame): the figure rolls onto its side and sinks to the ground.
DIE = 101
CREATURE_MOTIONS = C.CHARACTER_MOTIONS + [(0x338019B5, 0.4, HIT), (0x36738A6D, 0.4, HIT),
                                          (0x30213BC4, 1.0, DIE)]


def with_death(pose_of, root, sink):
    """A pose function that answers DIE with the root rolled 90 degrees about
    the forward axis and lowered by sink (z grows downward) as it falls, over
    the first 60 percent of the phase, and every other motion as pose_of does."""
    def pose(motion, phase):
        if motion != DIE:
            return pose_of(motion, phase)
        f = min(1.0, phase / 0.6)
        f = f * f * (3 - 2 * f)
        return {root: (0, 90 * f, 0), "@shift": (0.0, 0.0, sink * f)}
    return pose


def with_hit(pose_of, recoil):
    """A pose function that answers HIT with the recoil's bones at the
    phase's sine (0 at both ends) and every other motion as pose_of does."""
    def pose(motion, phase):
        if motion != HIT:
            return pose_of(motion, phase)
        lift = math.sin(math.pi * phase)
        return {bone: tuple(a * lift for a in angles) for bone, angles in recoil.items()}
    return pose


def wolf_pose(motion, phase):
    """A trot: the diagonal legs together (front left with hind right)."""
    s = math.sin(2 * math.pi * phase)
    c = math.cos(2 * math.pi * phase)
    pose = {}
    if motion == C.STAND:
        pose["chest"] = (1.5 * s, 0, 0)
        pose["tail"] = (0, 0, 12 * s)
        return pose
    swing = {C.WALK: 24, C.BACK: -20, C.RUN: 38, C.TURN_L: 28, C.TURN_R: 28}.get(motion)
    if swing is not None:
        for leg, sign in (("fleg.l", 1), ("hleg.r", 1), ("fleg.r", -1), ("hleg.l", -1)):
            pose[leg] = (sign * swing * s, 0, 0)
            shin = leg.replace("leg", "shin")
            pose[shin] = (abs(swing) * max(0.0, -sign * c), 0, 0)
        pose["tail"] = (-10, 0, 10 * s)
        pose["neck"] = (4 * c, 0, 0)
        if motion in (C.TURN_L, C.TURN_R):
            pose["body"] = (0, 0, (15 if motion == C.TURN_L else -15) * s)
        return pose
    lift = math.sin(math.pi * phase)
    if motion == C.ATTACK:  # a lunge and a bite
        pose["neck"] = (25 * lift, 0, 0)
        pose["jaw"] = (35 * lift, 0, 0)
        pose["fleg.l"] = pose["fleg.r"] = (-20 * lift, 0, 0)
        return pose
    pose["neck"] = (-45 * lift, 0, 0)  # a howl: the head up, the mouth open
    pose["jaw"] = (25 * lift, 0, 0)
    pose["tail"] = (-20 * lift, 0, 0)
    return pose


# ---- The golem and the merchant: the characters' skeleton --------------------------

GOLEM_PARTS = [
    ("pelvis", 2, ("box", -18, 18, -12, 12, -52, -68)),
    ("spine", 0, ("box", -20, 20, -13, 13, -66, -88)),
    ("chest", 0, ("box", -30, 30, -16, 16, -84, -112)),
    ("head", 1, ("box", -9, 9, -9, 9, -108, -128)),
    ("head", 3, ("box", -6, 6, 8.5, 10, -118, -122)),
    ("arm.l", 0, ("prism", -34, 0, 8, 10, -82, -110, 6)),
    ("forearm.l", 2, ("prism", -34, 0, 7, 8, -62, -84, 6)),
    ("hand.l", 1, ("box", -41, -27, -7, 7, -48, -64)),
    ("arm.r", 0, ("prism", 34, 0, 8, 10, -82, -110, 6)),
    ("forearm.r", 2, ("prism", 34, 0, 7, 8, -62, -84, 6)),
    ("hand.r", 1, ("box", 27, 41, -7, 7, -48, -64)),
    ("thigh.l", 0, ("prism", -10, 0, 8, 10, -36, -62, 6)),
    ("shin.l", 2, ("prism", -10, 0, 7, 8, -10, -38, 6)),
    ("foot.l", 1, ("box", -19, -1, -8, 14, 0, -12)),
    ("thigh.r", 0, ("prism", 10, 0, 8, 10, -36, -62, 6)),
    ("shin.r", 2, ("prism", 10, 0, 7, 8, -10, -38, 6)),
    ("foot.r", 1, ("box", 1, 19, -8, 14, 0, -12)),
]
# Columns: 0 skin, 1 robe, 2 hat, 3 boots.
MERCHANT_PARTS = [
    ("pelvis", 1, ("prism", 0, 0, 19, 14, -14, -64, 8)),
    ("spine", 1, ("box", -15, 15, -9, 9, -60, -88)),
    ("chest", 1, ("box", -19, 19, -10, 10, -86, -108)),
    ("neck", 0, ("prism", 0, 0, 4, 4, -106, -112, 6)),
    ("head", 0, ("box", -5.5, 5.5, -6, 6, -111, -125)),
    ("head", 2, ("prism", 0, 0, 11, 11, -123, -126, 8)),
    ("head", 2, ("prism", 0, 0, 6.5, 5, -125, -136, 8)),
    ("arm.l", 1, ("prism", -23, 0, 5.5, 6.5, -84, -106, 6)),
    ("forearm.l", 1, ("prism", -23, 0, 5, 6, -64, -84, 6)),
    ("hand.l", 0, ("box", -26, -20, -3, 3, -56, -64)),
    ("arm.r", 1, ("prism", 23, 0, 5.5, 6.5, -84, -106, 6)),
    ("forearm.r", 1, ("prism", 23, 0, 5, 6, -64, -84, 6)),
    ("hand.r", 0, ("box", 20, 26, -3, 3, -56, -64)),
    ("shin.l", 3, ("prism", -9, 0, 4.5, 5, -10, -20, 6)),
    ("foot.l", 3, ("box", -15, -3, -5, 11, 0, -12)),
    ("shin.r", 3, ("prism", 9, 0, 4.5, 5, -10, -20, 6)),
    ("foot.r", 3, ("box", 3, 15, -5, 11, 0, -12)),
]

# name: (bones, parts, pose, scale, atlas columns' (colour, pattern)).
# A figure on the characters' skeleton leans back, its head and arms thrown.
HUMANOID_RECOIL = {"spine": (12, 0, 0), "chest": (10, 0, 0), "head": (15, 0, 0),
                   "arm.l": (-20, 0, 0), "arm.r": (-20, 0, 0)}
# Fallen on its side, a figure on that skeleton rests on an arm 23 units out
# from its pelvis, 62 units up.
HUMANOID_SINK = 62 - 23
# The golem's arms stand 34 out.
GOLEM_SINK = 62 - 34

FIGURES = {
    "creature-wolf": (WOLF_BONES, WOLF_PARTS,
                      with_death(with_hit(wolf_pose, {"neck": (-25, 0, 0), "chest": (-8, 0, 0),
                                                      "tail": (30, 0, 0)}), "body", 23), 1.0,
                      [((120, 112, 104), "fur"), ((176, 168, 156), "fur"),
                       ((64, 58, 54), "fur"), ((24, 20, 20), "plain")]),
    "creature-golem": (C.BONES, GOLEM_PARTS,
                       with_death(with_hit(C.pPose, HUMANOID_RECOIL), "pelvis", GOLEM_SINK),
                       0.825,
                       [((128, 120, 108), "stone"), ((100, 94, 86), "stone"),
                        ((78, 74, 68), "stone"), ((255, 190, 60), "plain")]),
    "npc-merchant": (C.BONES, MERCHANT_PARTS,
                     with_death(with_hit(C.pPose, HUMANOID_RECOIL), "pelvis", HUMANOID_SINK),
                     C.FIGURE_SCALE,
                     [((230, 180, 140), "skin"), ((40, 90, 150), "cloth"),
                      ((120, 30, 40), "cloth"), ((60, 44, 30), "fur")]),
}


def pops(bones):
    """Each bone's stack pops before it: the ancestors of the bone before it
    that are not its own."""
    depth, out, stack = [], [], []
    for k, (_, parent, _) in enumerate(bones):
        depth.append(0 if parent is None else depth[parent] + 1)
        # Bones come in depth-first order: a parent is still on the stack.
        while stack and stack[-1] != parent:
            stack.pop()
        assert parent is None or stack, "bone %d comes after its parent's subtree" % k
        stack.append(k)
        if k == 0:
            out.append(0)
        else:
            out.append(depth[k - 1] + 1 - (0 if parent is None else depth[parent] + 1))
    return out


def atlas(columns):
    def pixel(x, y):
        (r, g, b), pattern = columns[min(x // 16, 3)]
        if pattern == "fur":
            f = 0.75 + 0.45 * art.value_noise(x / 1.5, y / 6.0, 91, 21)
        elif pattern == "stone":
            f = 0.7 + 0.5 * art.fbm(x / 4.0, y / 4.0, 93, 3, 8)
            if abs(art.value_noise(x / 5.0, y / 5.0, 95, 7) - 0.5) < 0.04:
                f *= 0.5  # cracks
        elif pattern == "skin":
            f = 0.92 + 0.12 * art.fbm(x / 6.0, y / 6.0, 71, 3, 5)
        elif pattern == "cloth":
            f = (1.0 if (x + y) % 4 < 2 else 0.84) * (0.92 + 0.12 * art.hash2(x, y, 97))
        else:
            f = 1.0
        return (art.clamp(r * f), art.clamp(g * f), art.clamp(b * f), 255)
    return art.tga(64, 32, pixel)


def model(name):
    bones, parts, pose_of, scale, _ = FIGURES[name]
    index = {b[0]: k for k, b in enumerate(bones)}
    positions, normals, uvs, indices, groups, group_bones = [], [], [], [], [], []
    for bone_name, column, shape in parts:
        first = len(positions)
        for pts, tuv in C.pShapeTris(shape):
            n = art.pack_normal(art.normal_of(*pts))
            base = len(positions)
            for p, t in zip(pts, tuv):
                positions.append(tuple(c * scale for c in p))
                normals.append(n)
                uvs.append((art.uv_word((column + min(max(t[0], 0.02), 0.98)) / 4.0),
                            art.uv_word(t[1])))
            # Both sides: the shapes are seen from below as they swing.
            indices += [base, base + 1, base + 2, base, base + 2, base + 1]
        groups.append(len(positions) - first)
        group_bones.append(index[bone_name])
    mesh = P.packed_mesh(positions, normals, [uvs], indices, groups=groups,
                         group_bones=[1] * len(groups), bones=group_bones)
    geom = P.geometry_pair(meshes=[mesh], sig=SIG, header_flags=0x1,
                           materials=((0, 0, 0, 0, [(0x1, 0, 0, 0, 0)]),), vis=[[(0, 0)]])[0]
    shifts = []
    seqs, keys = C.character_sequences(bones, pose_of, CREATURE_MOTIONS, held=(DIE,),
                                       shifts=shifts)
    root_shift = [(t, tuple(c * scale for c in v)) for t, v in shifts]
    packed_bones = []
    for k, ((_, _, pivot), pop) in enumerate(zip(bones, pops(bones))):
        file_bytes = b"".join(P.f32(c * scale) for c in pivot) + P.u32(pop)
        packed_bones.append(P.packed_bone(file_bytes, p=root_shift if k == 0 else (),
                                          r=keys[k]))
    top = max(-p[2] for p in positions)
    reach = max(math.hypot(p[0], p[1]) for p in positions)
    switches = P.u32(1) + P.u32(0) + P.u32(1) + P.u32(0) + P.u32(0)
    skel = bytearray(P.skeleton_pair(bones=packed_bones, sequences=seqs,
                                     bounds=((0, float(reach), float(top), 0.0),),
                                     sig=SIG, extra=switches)[0])
    skel[8] |= 0x80  # the visibility switch after the sequences
    return P.packed_model(geometry=geom, skeleton=bytes(skel),
                          textures=[mb.archive_name(FILES[name + ".tga"])])


def build(file_name):
    stem, ext = os.path.splitext(file_name)
    if stem not in FIGURES:
        raise ValueError("no figure %s" % file_name)
    return atlas(FIGURES[stem][4]) if ext == ".tga" else model(stem)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    data = build(os.path.basename(out))
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
