#!/usr/bin/env python3
"""Models for the character view tests, written with the model writer's
field helpers (tools/mdlbuild). Animation ids with a weapon letter are
worked out here from the letter scheme: 0x30000000 plus a base-23 number
whose first (least significant) digit is the letter; prefixing a letter to
an id gives 23 x id + digit - 0x20000000 (mod 2^32).

  char-anim.mdl     a quad with sequences for the animation set tests:
                    idle (state 2) only with "s", three run-forward
                    sequences (state 24) with "u", one walk (state 17) with
                    "u" of 1 s, an idle emote, and the two streak link points
  gadget-quad.mdl   the quad from (-1, -1) to (1, 1) wound to face a camera
                    looking down the z axis (a gadget's model)
  walk-skeleton.mdl the composite test skeleton (tools/cpsbuild's drawn
                    player) with idle and run sequences with "u" and the
                    streak link points
  streaks.bin       a game-rule table file with the streak kinds as shipped
  wine-rules.bin    tools/cpsbuild's composite rule tables with those streaks
  wine.cps, cps-face.mdl, cps-nothing.mdl, face.dds, face-mask.dds
                    tools/cpsbuild's drawn player, whose skeleton is
                    walk-skeleton.mdl here
  AvCharFixtures.inc the ids and durations above, for the tests

  tools/avcharbuild/avcharbuild.py <folder>
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'mdlbuild'))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'consttable'))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'cpsbuild'))
import build_consttable as ct  # noqa: E402
import cpsbuild  # noqa: E402
import combinemodels as cm  # noqa: E402
import mdlbuild as mb  # noqa: E402

TICKS = 100000  # ticks per second
STREAK_LINK = 1568802404


def digit(c):
    c = ord(c)
    return (c - 97 - (4 if c == ord('v') else 0) - (1 if c >= ord('z') else 0) -
            (1 if c == ord('z') else 0) - (1 if c >= ord('v') else 0) -
            (1 if c >= ord('k') else 0))


def prefix(anim_id, letter):
    return (23 * anim_id + digit(letter) - 0x20000000) % (1 << 32)


IDLE = 0x33e46f23        # state 2
RUN = 0x365bea51         # state 24
WALK = 0x365be353        # state 17
EMOTE = 0x3036F616       # an idle emote id (first letter 'e')

IDLE_S = prefix(IDLE, 's')
IDLE_U = prefix(IDLE, 'u')
RUN_U = prefix(RUN, 'u')
WALK_U = prefix(WALK, 'u')


def sequences(rows):
    """rows: (anim id, seconds); written sorted by id, laid end to end."""
    out, start = [], 0
    for anim_id, seconds in sorted(rows):
        end = start + int(seconds * TICKS)
        out.append(mb.sequence(anim_id=anim_id, start=start, end=end))
        start = end
    return out


# Streak points: base at the origin, tip one unit along the model's x axis
# (across the direction a character faces).
STREAK_LINKS = [(STREAK_LINK, 0.0, 0.0, 0.0, 0, 0), (STREAK_LINK, 1.0, 0.0, 0.0, 0, 0)]

ANIM_ROWS = [(IDLE_S, 2.0), (RUN_U, 0.5), (RUN_U, 0.5), (RUN_U, 0.5), (WALK_U, 1.0),
             (EMOTE, 3.0)]


def char_anim():
    # Its own link id (a ghost's attach point): 0x8ebf.
    return mb.basic_model(skel=mb.skeleton(sequences=sequences(ANIM_ROWS), links=STREAK_LINKS,
                                           word_c=0x8ebf))


def walk_skeleton():
    fields = cm.base_skeleton_fields()
    fields['links'] = list(fields['links']) + STREAK_LINKS
    # Its two switches hold a single key: they never switch a part off.
    fields['vis'] = [(0, [0], 0), (0, [0], 0)]
    return mb.model(skel=mb.skeleton(flags=0x1, sequences=sequences([(IDLE_U, 2.0), (RUN_U, 1.0)]),
                                     **fields))


# The streak kinds: segments, fade time, texture file, hue, saturation, value, alpha.
STREAKS = [
    (0, 0.0, 0, 0, 0, 0, 0), (128, 0.1, 0, 0, -100, 100, 32), (128, 0.1, 0, 0, -100, 100, 64),
    (128, 0.3, 0, 19, 0, -10, 128), (128, 0.3, 0, 6, 50, 10, 128),
    (128, 0.2, 9192, 35, 10, 30, 192), (128, 0.2, 9192, 0, 0, 0, 192),
    (128, 0.2, 85014, 91, 4, -7, 192), (128, 0.2, 85014, 39, 98, 0, 192),
    (128, 1.5, 9192, -120, -120, -120, 200), (128, 0.5, 0, 46, 20, 125, 100),
    (128, 1.0, 9192, -2, 120, 120, 128),
]


def streak_rows():
    rows = []
    for segments, fade, texture, h, s, v, a in STREAKS:
        packed = (h & 0xFF) | (s & 0xFF) << 8 | (v & 0xFF) << 16 | a << 24
        rows.append([segments, {"f32": fade}, texture, packed])
    return rows


def streak_table():
    return ct.build({"revision": 1, "tables": {"STRK": streak_rows()}})


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    gadget = mb.basic_model(geom=mb.basic_geometry(meshes=[mb.mesh([0, 2, 1, 0, 3, 2], mb.QUAD)]))
    for name, data in (('char-anim.mdl', char_anim()), ('gadget-quad.mdl', gadget),
                       ('walk-skeleton.mdl', walk_skeleton()),
                       ('streaks.bin', streak_table()),
                       ('wine-rules.bin', cpsbuild.rules({"STRK": streak_rows()})),
                       ('wine.cps', cpsbuild.wine_data()),
                       ('face.dds', cpsbuild.dxt5_dds(512, 512, lambda x, y: cpsbuild.WINE_FACE_COLOR)),
                       ('face-mask.dds', cpsbuild.dxt5_dds(
                           512, 512, lambda x, y: 0xFF000000 if x < 64 else 0))) + tuple(
                               (n, d) for n, d in cpsbuild.wine_models().items()
                               if n != 'cps-skeleton.mdl'):
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)
    rows = sorted(ANIM_ROWS)
    first = {}
    for i, (anim_id, _) in enumerate(rows):
        first.setdefault(anim_id, i)
    with open(os.path.join(folder, 'AvCharFixtures.inc'), 'w') as f:
        f.write('// Written by tools/avcharbuild/avcharbuild.py.\n')
        for name, value in (('kIdleS', IDLE_S), ('kIdleU', IDLE_U), ('kRunU', RUN_U),
                            ('kWalkU', WALK_U), ('kEmote', EMOTE)):
            f.write('constexpr uint32_t %s = 0x%08x;\n' % (name, value))
        for name, value in (('kIdleSFirst', first[IDLE_S]), ('kRunUFirst', first[RUN_U]),
                            ('kWalkUFirst', first[WALK_U]), ('kEmoteFirst', first[EMOTE])):
            f.write('constexpr int32_t %s = %d;\n' % (name, value))


if __name__ == '__main__':
    main()
