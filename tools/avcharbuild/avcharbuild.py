#!/usr/bin/env python3
"""Models for the character view tests, written with the model writer's
field helpers (tools/mdlbuild). Animation ids with a weapon letter are
worked out here from the letter scheme: 0x30000000 plus a base-23 number
whose first (least significant) digit is the letter; prefixing a letter to
an id gives 23 x id + digit - 0x20000000 (mod 2^32).

  char-anim.mdl     a quad with sequences for the animation set tests:
                    idle (state 2) only with "s", three run-forward
                    sequences (state 24) with "u", one walk (state 17) with
                    "u" of 1 s with footstep events 2 and 6 at 0.25 and
                    0.75 s, an idle emote, the two streak link points and
                    the default, main-hand and off-hand attach points
  char-act.mdl      a quad for the action tests: idle, attack (hit event 1 at
                    0.3 s of 1 s), wind-up, short, medium and long casts (event 1
                    halfway), cast preparation, knockdown fall (0.8 s) and
                    getting up (0.6 s), all with "u", and the idle emote (3 s)
  act-rules.bin     a game-rule table file for the action tests: effect 7's
                    model is file 0x4300 (char-act.mdl there); skill 3 an attack
                    skill (type 14) with hit count 3, skill 4 a cast of 0.668 s
  many-groups.mdl   a quad with 65536 sequences of distinct ids: the idle with
                    "s", then ids 0xF0000000 to 0xF000FFFE (more animation groups
                    than a set keeps)
  gadget-quad.mdl   the quad from (-1, -1) to (1, 1) wound to face a camera
                    looking down the z axis (a gadget's model)
  walk-skeleton.mdl the composite test skeleton (tools/cpsbuild's drawn
                    player) with idle, run and attack sequences with "u" and
                    the streak link points
  streaks.bin       a game-rule table file with the streak kinds as shipped
  wine-rules.bin    tools/cpsbuild's composite rule tables with those streaks
  wine.cps, cps-face.mdl, cps-nothing.mdl, face.dds, face-mask.dds
                    tools/cpsbuild's drawn player, whose skeleton is
                    walk-skeleton.mdl here
  fx-own.mdl, fx-none.mdl
                    effect models whose own link location is the off hand
                    (0x932b878) and none
  model-rules.bin   a game-rule table file: map 1 with row flags 0x40000 and
                    word 2 = 3, map 2 with neither, glow 4, team colours and
                    the bang marker files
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


def sequences(rows, tags=None):
    """rows: (anim id, seconds); written sorted by id, laid end to end.
    tags: {anim id: (first tag, end tag)} of the skeleton's tag table."""
    out, start = [], 0
    for anim_id, seconds in sorted(rows):
        end = start + int(seconds * TICKS)
        first, last = (tags or {}).get(anim_id, (0, 0))
        out.append(mb.sequence(anim_id=anim_id, start=start, end=end, first_tag=first,
                               end_tag=last))
        start = end
    return out


# Streak points: base at the origin, tip one unit along the model's x axis
# (across the direction a character faces).
STREAK_LINKS = [(STREAK_LINK, 0.0, 0.0, 0.0, 0, 0), (STREAK_LINK, 1.0, 0.0, 0.0, 0, 0)]

# Attach points of the character model: the default, the main hand and the
# off hand (not the map-type point 0x9a20 nor the second off hand 0x2ae38f).
LINK_DEFAULT, LINK_MAIN, LINK_OFF = 0x8ebf, 0x5f19ea9b, 0x932b878
ATTACH_LINKS = [(LINK_DEFAULT, 0.0, 0.0, 2.0, 0, 0), (LINK_MAIN, 0.5, 0.0, 1.0, 0, 0),
                (LINK_OFF, -0.5, 0.0, 1.0, 0, 0)]

# The walk's events (ticks, event id): 2 at 0.25 s and 6 at 0.75 s, the two
# footsteps.
WALK_EVENTS = [(25000, 2), (75000, 6)]

ANIM_ROWS = [(IDLE_S, 2.0), (RUN_U, 0.5), (RUN_U, 0.5), (RUN_U, 0.5), (WALK_U, 1.0),
             (EMOTE, 3.0)]


# Action states' base ids (the animation state table) with "u".
ATTACK_U = prefix(0x337c96c1, 'u')     # state 41
WINDUP_U = prefix(0x3712868a, 'u')     # state 35 (and the combat idle 3)
CAST_SHORT_U = prefix(0x37306e37, 'u')  # state 52
CAST_MEDIUM_U = prefix(0x305009be, 'u')  # state 50
CAST_LONG_U = prefix(0x30398267, 'u')   # state 48
PREP_U = prefix(0x30321b82, 'u')       # state 36
FALL_U = prefix(0x3001eff5, 'u')       # state 56
GETUP_U = prefix(0x33d7112b, 'u')      # state 58

# (anim id, seconds, [(event seconds, event id)])
ACT_ROWS = [(IDLE_S, 2.0, []), (ATTACK_U, 1.0, [(0.3, 1)]), (WINDUP_U, 1.0, []),
            (CAST_SHORT_U, 1.0, [(0.5, 1)]), (CAST_MEDIUM_U, 1.0, [(0.5, 1)]),
            (CAST_LONG_U, 2.0, [(1.0, 1)]), (PREP_U, 1.0, []), (FALL_U, 0.8, []),
            (GETUP_U, 0.6, []), (EMOTE, 3.0, [])]


def event_sequences(rows):
    """rows: (anim id, seconds, [(event seconds, event id)]); written sorted by
    id, laid end to end, each owning its events (seconds from its start)."""
    seqs, tags, start = [], [], 0
    for anim_id, seconds, events in sorted(rows):
        end = start + int(seconds * TICKS)
        first = len(tags)
        tags += [(int(t * TICKS), v) for t, v in events]
        seqs.append(mb.sequence(anim_id=anim_id, start=start, end=end, first_tag=first,
                                end_tag=len(tags)))
        start = end
    return seqs, tags


def char_act():
    seqs, tags = event_sequences(ACT_ROWS)
    return mb.basic_model(skel=mb.skeleton(sequences=seqs, tags=tags, links=STREAK_LINKS))


def char_anim():
    # Its own link id (a ghost's attach point): 0x8ebf.
    return mb.basic_model(skel=mb.skeleton(sequences=sequences(ANIM_ROWS, {WALK_U: (0, 2)}),
                                           tags=WALK_EVENTS, links=STREAK_LINKS + ATTACH_LINKS,
                                           word_c=0x8ebf))


def many_groups():
    rows = [mb.sequence(anim_id=IDLE_S, start=0, end=TICKS)]
    rows += [mb.sequence(anim_id=0xF0000000 + i, start=0, end=TICKS) for i in range(65535)]
    return mb.basic_model(skel=mb.skeleton(sequences=rows))


def fx_model(own_link):
    return mb.basic_model(skel=mb.skeleton(sequences=sequences([(IDLE_U, 1.0)]), word_c=own_link))


# Game rules for the model tests. Map rows: 31 words, word 2 the map type
# word and word 4 the row flags.
MAP_ROWS, MAP_WORDS = 877, 31
TEAM_MAP, PLAIN_MAP = 1, 2
GLOW = 4
GLOW_RGB = (0x20, 0x80, 0xF0)
TEAM = 3
TEAM_ARGB = 0xC0336699
BANG_FILES = (0x5101, 0x5102, 0x5103)  # second, third, fourth file of row 2
BANG_ROW = 2


def model_rules():
    maps = [[0] * MAP_WORDS for _ in range(MAP_ROWS)]
    maps[TEAM_MAP][2] = 3
    maps[TEAM_MAP][4] = 0x40000
    glow = [[0, 0] for _ in range(11)]
    glow[GLOW] = [7, GLOW_RGB[0] | GLOW_RGB[1] << 8 | GLOW_RGB[2] << 16]
    tcol = [[0] * 7 for _ in range(8)]
    for i in range(1, 8):
        tcol[i] = [0xFF000000 | i, 0xFF000000 | i, {"f32": 0.0}, {"f32": 1.0}, {"f32": 1.0},
                   {"f32": 1.0}, {"f32": 1.0}]
    tcol[TEAM][0] = TEAM_ARGB
    bang = [[0, 0, 0, 0] for _ in range(8)]
    bang[BANG_ROW] = [0] + list(BANG_FILES)
    return ct.build({"revision": 2, "tables": {"MAPS": maps, "GLOW": glow, "TCOL": tcol,
                                                "NPCB": bang, "STRK": streak_rows()}})


def walk_skeleton():
    fields = cm.base_skeleton_fields()
    fields['links'] = list(fields['links']) + STREAK_LINKS
    # Its two switches hold a single key: they never switch a part off.
    fields['vis'] = [(0, [0], 0), (0, [0], 0)]
    # Idle and run, and for the action test an attack (hit event at 0.3 s).
    seqs, tags = event_sequences([(IDLE_U, 2.0, []), (RUN_U, 1.0, []),
                                  (ATTACK_U, 1.0, [(0.3, 1)])])
    return mb.model(skel=mb.skeleton(flags=0x1, sequences=seqs, tags=tags, **fields))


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


ACT_EFFECT, ACT_EFFECT_FILE = 7, 0x4300
ACT_ATTACK_SKILL, ACT_CAST_SKILL = 3, 4


def act_table():
    # Every effect names a model; only effect 7's file exists.
    effects = [[i, ACT_EFFECT_FILE if i == ACT_EFFECT else 1, 0, 0x64000000] for i in range(2077)]
    skills = []
    for i in range(3410):
        row = [0] * 40
        row[0] = i
        for w in range(30, 35):
            row[w] = 2077  # nothing to preload
        row[29] = 2077
        if i == ACT_ATTACK_SKILL:
            row[3] = 14
            row[12] = 3 << 16  # byte 50: hit count
        if i == ACT_CAST_SKILL:
            row[15] = {"f32": 0.668}
        skills.append(row)
    return ct.build({"revision": 1, "tables": {"EFCT": effects, "SKIL": skills}})


def streak_table():
    return ct.build({"revision": 1, "tables": {"STRK": streak_rows()}})


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    gadget = mb.basic_model(geom=mb.basic_geometry(meshes=[mb.mesh([0, 2, 1, 0, 3, 2], mb.QUAD)]))
    for name, data in (('char-anim.mdl', char_anim()), ('char-act.mdl', char_act()),
                       ('many-groups.mdl', many_groups()),
                       ('gadget-quad.mdl', gadget), ('walk-skeleton.mdl', walk_skeleton()),
                       ('streaks.bin', streak_table()), ('act-rules.bin', act_table()),
                       ('fx-own.mdl', fx_model(LINK_OFF)), ('fx-none.mdl', fx_model(0)),
                       ('model-rules.bin', model_rules()),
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
                            ('kWalkU', WALK_U), ('kEmote', EMOTE), ('kAttackU', ATTACK_U),
                            ('kWindupU', WINDUP_U), ('kCastShortU', CAST_SHORT_U),
                            ('kCastMediumU', CAST_MEDIUM_U), ('kCastLongU', CAST_LONG_U),
                            ('kPrepU', PREP_U), ('kFallU', FALL_U), ('kGetupU', GETUP_U)):
            f.write('constexpr uint32_t %s = 0x%08x;\n' % (name, value))
        for name, value in (('kIdleSFirst', first[IDLE_S]), ('kRunUFirst', first[RUN_U]),
                            ('kWalkUFirst', first[WALK_U]), ('kEmoteFirst', first[EMOTE])):
            f.write('constexpr int32_t %s = %d;\n' % (name, value))
        for name, value in (('kLinkDefault', LINK_DEFAULT), ('kLinkMain', LINK_MAIN),
                            ('kLinkOff', LINK_OFF), ('kTeamMap', TEAM_MAP),
                            ('kPlainMap', PLAIN_MAP), ('kGlow', GLOW), ('kTeam', TEAM),
                            ('kBangRow', BANG_ROW)) + tuple(
                                ('kBangFile%d' % (i + 2), v) for i, v in enumerate(BANG_FILES)):
            f.write('constexpr uint32_t %s = 0x%x;\n' % (name, value))
        # The tint the model takes: bytes / 255 (team colour ARGB; glow alpha 1).
        team = [(TEAM_ARGB >> 16) & 255, (TEAM_ARGB >> 8) & 255, TEAM_ARGB & 255,
                TEAM_ARGB >> 24]
        f.write('constexpr float kTeamRgba[4] = {%s};\n' %
                ', '.join('%.9ff' % (c / 255.0) for c in team))
        f.write('constexpr float kGlowRgba[4] = {%s};\n' %
                ', '.join('%.9ff' % c for c in [v / 255.0 for v in GLOW_RGB] + [1.0]))


if __name__ == '__main__':
    main()
