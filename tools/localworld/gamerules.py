#!/usr/bin/env python3
"""Builds the local world's game-rule table file: the rows the interface reads
at start, with the file ids taken from the manifest.

  TLNG  every language's 99 text file ids: file r holds the text ids
        1024 * r on; a range with texts names the manifest's
        "texts:text-<r>.bin", the others "texts:text-empty.bin"; every
        language repeats the English files.
  FONT  per font row {set, size class, index, flag word, cell width, cell
        height, range count, then per range (up to four) {first code, end
        code, range file id}}; a row with cell height 0 is empty. The range
        files are the manifest's "fonts:sans-<point size>.bin"; their cells
        come from the builder's "sans-<point size>.expect" files.
  TSTY  per text style {font index, run flags, red, green, blue, alpha, 0};
        alpha 0 leaves the style undefined.
  SKIL  3410 skill rows of 40 words: rows 1-24 are the local world's skills
        (SKILLS below; the game server's sheets, tools/testserver
        TsSvcChar.cpp, use the same numbers): their pictures (word 35) the
        manifest's "uicontent:skill_<n>.tga", names and descriptions texts
        6200 + n and 6230 + n; no row names a related skill (word 11 is
        3410); row 25 the fight's dart (FIGHT_SKILL below); the rest are empty.
  EFCT  2077 effect rows {id, model file, word, word}: FIGHT_EFFECT names
        the dart's projectile, the manifest's "worlds:effect-dart-packed.mdl";
        the others "worlds:effect-none-packed.mdl", a speck too small to see.
  ATTR  51 attribute rows {name, description, profession}: attributes 0-19
        belong to profession a / 2 + 1, named by texts 6260 + a.
  TITL  48 title rows of 4 words: titles 0 and 1 named by texts 6290 + t.
  CNTY  the two-letter codes of the 196 countries (tools/accountbuild
        worldcountries.py; their names are texts 203 on).
  CPEM, CADJ  the cape emblems' pictures (the manifest's
        "uicontent:emblem_<n>.dds" in turn) and the cape colours' adjustments.
  CPSH  the nine cape shapes: each the manifest's "characters:char-cape.dds"
        as its base picture, no trim.
  OPTG, OPTV  the creation options of race sets 1 and 2 (hair style, hair
        colour, skin) for every profession and sex: the composite data's
        hair styles with their own indexes as values, one colour and skin of
        value 0.
  PROF  the professions' name and short name texts: 6000 + p and 6020 + p
        for professions 1-10 (texts/english.txt), none for profession 0.
  CHAP  the campaigns' label and card texts: 6040 + c and 6050 + c.
  EULA  the end-user agreement of each territory 0-6: {territory, version,
        11 text files}, every language naming the manifest's
        "content/agreement-<t>.txt" (the program fixes the versions itself).
  WRLD, WIMR, WIMG  world 0's map: a grid of 2 x 2 high-detail tiles of 512
        map units, one middle and one overview cell, content 0..1024 square;
        its tiles are the manifest's "maptiles:tile-<x>-<y>.tga", row-major,
        its middle and overview pictures "maptiles:middle.tga" and "overview.tga".
  KEYD, KEYN, KEYH  the default key map and the names and descriptions of
        keys and input actions (keytable.py); the build stops when
        texts/english.txt lacks one of their texts.
  MAPS  877 map rows of 31 words; rows 1 and 2 are the local world's two maps
        (MAP_ROWS below), the others empty.
  WMAP, WMID  world 0 lists both maps (its location tags).
  FORM, FMAT, MATL, DYEN  the crafting formulas (FORMULAS below; the game
        server's rows, tools/testserver TsCraft.cpp, are the same), the three
        crafting materials named by texts 60400-60402, and the dye colours'
        names, texts 60410 + colour.

Usage: gamerules.py manifest.txt built-folder out.bin
"""
import json
import math
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "consttable"))
import build_consttable  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "accountbuild"))
import worldcountries  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import keytable  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "textbuild"))
import textbuild  # noqa: E402

TEXT_FILES = 99
# The agreement versions of territories 0-6, as the program fixes them.
EULA_VERSIONS = (17, 1, 23, 10, 0, 0, 0)
STRINGS_PER_FILE = 1024
LANGUAGES = 18
FIRST_CODE, END_CODE = 33, 127  # the codes of fontbuild.py's range files

# index: (name, point size); set 0, size class 0.
FONTS = {
    0: ("BODY", 13), 1: ("BODY_EMPHASIS", 13), 2: ("TITLEBAR", 13), 3: ("HEADER_1", 17),
    4: ("HEADER_2", 13), 5: ("CINECAPTION", 17), 6: ("BANNER_SUB", 13), 7: ("BANNER", 17),
    8: ("CONTROL", 13), 9: ("SMALL", 11),
}
# index: (font, run flags, red, green, blue)
STYLES = {
    0: (0, 0, 240, 240, 240),   # BODY
    1: (1, 0, 255, 255, 255),   # BODY_EMPHASIS
    2: (0, 0, 160, 160, 160),   # BODY_DEEMPHASIS
    3: (8, 0, 240, 240, 240),   # CONTROL
    4: (8, 0, 128, 128, 128),   # CONTROL_DISABLED
    5: (8, 0, 184, 234, 255),   # CONTROL_HIGHLIGHT
    6: (2, 0, 255, 255, 255),   # TITLEBAR
    7: (3, 0, 255, 230, 160),   # HEADER_1
    8: (4, 0, 255, 230, 160),   # HEADER_2
    9: (6, 0, 255, 255, 255),   # BANNER_SUB
    10: (7, 0, 255, 255, 255),  # BANNER
    11: (5, 0, 255, 255, 255),  # CINECAPTION
}


def manifest_built(path):
    """{(builder, name): file id} of the manifest's built files."""
    out = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.split()
            if not fields or fields[0].startswith("#") or len(fields) not in (4, 5):
                continue
            if ":" in fields[3]:
                builder, name = fields[3].split(":", 1)
                out[(builder, name)] = int(fields[0], 0)
            else:
                out[("", fields[3])] = int(fields[0], 0)  # a committed file
    return out


# The local world's skills, n = 1-24: {name, profession, attribute (51
# none), energy, recharge s, effect duration s (0: maintained, an upkeep),
# elite}. Skills 1-8 are common, 9-16 profession 1's, 17-24 profession 2's.
SKILLS = [
    ("Quick Step", 0, 51, 5, 4, 3, False), ("Steady Hand", 0, 51, 10, 10, 15, False),
    ("Watchful Stance", 0, 51, 5, 8, 0, False), ("Deep Breath", 0, 51, 0, 2, 5, False),
    ("Stone Skin", 0, 51, 10, 20, 20, False), ("Second Wind", 0, 51, 15, 30, 12, False),
    ("Keen Eye", 0, 51, 5, 6, 6, False), ("Lantern Ward", 0, 51, 10, 12, 0, False),
    ("Shield Oath", 1, 0, 5, 4, 3, False), ("Iron Resolve", 1, 1, 10, 10, 15, False),
    ("Guarding Cry", 1, 0, 5, 8, 10, False), ("Bulwark", 1, 1, 0, 2, 5, False),
    ("Vigil Flame", 1, 0, 10, 20, 0, False), ("Rallying Step", 1, 1, 15, 30, 12, False),
    ("Hold the Line", 1, 0, 5, 6, 6, False), ("Warden's Oath", 1, 1, 10, 12, 10, True),
    ("Trail Sense", 2, 2, 5, 4, 3, False), ("Wind Mark", 2, 3, 10, 10, 15, False),
    ("Far Sight", 2, 2, 5, 8, 10, False), ("Path Finder", 2, 3, 0, 2, 5, False),
    ("Wayfarer's Cloak", 2, 2, 10, 20, 0, False), ("Swift Return", 2, 3, 15, 30, 12, False),
    ("Stone Stride", 2, 2, 5, 6, 6, False), ("Horizon Call", 2, 3, 10, 12, 10, True),
]
SKILL_TYPE = 5  # a spell: used with message 0x4d, type line text 946 (947 elite)
ENERGY_COSTS = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 25, 40, 60, 90, 135, 200]


def skill_row(n, picture):
    """Skill n's 40 words: type, flags (bit 2 elite), no target, recharge
    (word 19), the first scaled value its duration at every level (words 22
    and 23), picture, name and descriptions, profession, attribute and no
    title (bytes 40-42), may stand in a template (byte 51), energy cost index
    (byte 53)."""
    _, profession, attribute, energy, recharge, duration, elite = SKILLS[n - 1]
    row = [0] * 40
    row[0] = n
    row[3] = SKILL_TYPE
    row[4] = 1 << 2 if elite else 0
    row[11] = 3410
    row[19] = recharge
    row[22] = row[23] = duration
    row[35] = picture
    row[37] = 6200 + n
    row[38] = row[39] = 6230 + n
    row[10] = profession | attribute << 8 | 48 << 16
    row[12] = 1 << 24
    row[13] = ENERGY_COSTS.index(energy) << 8
    return row


# ---- The fight's skill -----------------------------------------------------------
# Skill 25, cast at a foe (the game server's fight, tools/testserver TsFight.h,
# and its character sheets' rule): a spell of 2 s whose projectile, effect
# FIGHT_EFFECT, flies to the target. Energy 10, recharge 5 s, no effect on the
# user (words 22 and 23 stay 0); target kind 5 a foe (byte 49).
FIGHT_SKILL = 25
FIGHT_EFFECT = 100
FIGHT_ACTIVATION_S = 2.0


def fight_skill_row(picture):
    import struct
    row = [0] * 40
    row[0] = FIGHT_SKILL
    row[3] = SKILL_TYPE
    row[11] = 3410
    row[15] = struct.unpack('<I', struct.pack('<f', FIGHT_ACTIVATION_S))[0]
    row[19] = 5
    row[29] = 2077  # no effect of its own
    row[30:35] = [FIGHT_EFFECT, 2077, 2077, 2077, 2077]  # the projectile's model, preloaded
    row[35] = picture
    row[37] = 6200 + FIGHT_SKILL
    row[38] = row[39] = 6230 + FIGHT_SKILL
    row[10] = 0 | 51 << 8 | 48 << 16
    row[12] = 1 << 24 | 5 << 8
    row[13] = ENERGY_COSTS.index(10) << 8
    return row


def fight_effect_rows(files):
    """Every effect row names its own id and a model: the dart's for
    FIGHT_EFFECT, an empty speck for the others (nothing else draws one)."""
    models = {}
    for name in ("effect-dart-packed.mdl", "effect-none-packed.mdl"):
        models[name] = files.get(("worlds", name))
        if models[name] is None:
            raise ValueError("the manifest names no worlds:" + name)
    rows = [[r, models["effect-none-packed.mdl"], 0, 0] for r in range(2077)]
    rows[FIGHT_EFFECT][1] = models["effect-dart-packed.mdl"]
    return rows


FEAT_BOARDS = [(3, 100267, 10), (272, 32475, 50), (230, 32476, 50), (273, 32474, 50),
               (234, 32477, 50), (274, 32473, 50), (545, 40966, 50), (554, 40968, 50),
               (555, 40970, 50), (467, 58567, 100), (467, 58567, 100), (37, 62388, 50),
               (868, 97484, 100)]


def tables(manifest, built):
    files = manifest_built(manifest)
    empty = files.get(("texts", "text-empty.bin"))
    if empty is None:
        raise ValueError("the manifest names no texts:text-empty.bin")
    row = [files.get(("texts", "text-%02d.bin" % r), empty) for r in range(TEXT_FILES - 1)]
    # The last word stays 0: 98 files cover every text id up to 100351.
    tlng = [row + [0] for _ in range(LANGUAGES)]

    font_rows = [[0] * 19 for _ in range(120)]
    for index, (_, points) in FONTS.items():
        name = "sans-%d" % points
        file_id = files.get(("fonts", name + ".bin"))
        if file_id is None:
            raise ValueError("the manifest names no fonts:%s.bin" % name)
        with open(os.path.join(built, name + ".expect")) as f:
            m = re.match(r"cell (\d+) (\d+)", f.readline())
        width, height = int(m.group(1)), int(m.group(2))
        font_rows[index] = [0, 0, index, 0, width, height, 1, FIRST_CODE, END_CODE, file_id] + [0] * 9

    style_rows = [[0] * 7 for _ in range(15)]
    for index, (font, flags, r, g, b) in STYLES.items():
        style_rows[index] = [font, flags, r, g, b, 255, 0]
    skill_rows = [[0] * 40 for _ in range(3410)]
    for row in skill_rows:
        row[11] = 3410  # no related skill
    for n in range(1, len(SKILLS) + 1):
        picture = files.get(("uicontent", "skill_%d.tga" % n))
        if picture is None:
            raise ValueError("the manifest names no uicontent:skill_%d.tga" % n)
        skill_rows[n] = skill_row(n, picture)
    picture = files.get(("uicontent", "skill_%d.tga" % FIGHT_SKILL))
    if picture is None:
        raise ValueError("the manifest names no uicontent:skill_%d.tga" % FIGHT_SKILL)
    skill_rows[FIGHT_SKILL] = fight_skill_row(picture)
    attributes = [[0, 0, 0] for _ in range(51)]
    for a in range(20):
        attributes[a] = [6260 + a, 0, a // 2 + 1]
    titles = [[0] * 4 for _ in range(48)]
    for t in range(2):
        titles[t] = [t, 6290 + t, 0, 0]
    countries = [[code] for code, _ in worldcountries.COUNTRIES]
    # One neutral skin and hair colour (brightness byte 128, contrast 64, hue
    # 0, saturation 64; byte 4 128; flag 1) for every race, sex and
    # profession group, so that player composites can be made.
    neutral = [128 | 64 << 8 | 0 << 16 | 64 << 24, 128, 1]
    colours = {"HCLG": [[1, 0] for _ in range(88)], "SCLG": [[1, 0] for _ in range(88)],
               "HCLR": [neutral for _ in range(243)], "SCLR": [neutral for _ in range(161)]}
    # The creation options of race sets 1 and 2 (race set 0's options are
    # their own values): the hair styles (kind 0) are the composite data's
    # hair choices, char-hair.mdl and char-hair-<n>.mdl of the manifest, option
    # i storing value i; hair colour and skin (kinds 1 and 2) one option of
    # value 0; every profession and sex.
    styles = 1 + sum(1 for builder, name in files
                     if builder == "characters" and re.match(r"char-hair-\d+\.mdl$", name))
    option_groups = [[0, 0] for _ in range(3 * 3 * 11 * 2)]
    for kind in range(3):
        for race_set in (1, 2):
            for profession in range(11):
                for sex in range(2):
                    option_groups[((kind * 3 + race_set) * 11 + profession) * 2 + sex] = \
                        [styles, 0] if kind == 0 else [1, 0]
    option_values = [[v] for v in range(styles)]
    # The feat boards: {index, word, title text, word}.
    feats = [[i, a, title, b] for i, (a, title, b) in enumerate(FEAT_BOARDS)]
    emblems, adjust = emblem_rows(files)
    cape = files.get(("characters", "char-cape.dds"))
    if cape is None:
        raise ValueError("the manifest names no characters:char-cape.dds")
    shapes = [[cape, 0] for _ in range(9)]
    worlds, image_sets, images = world_rows(files)
    professions = [[0, 0]] + [[6000 + p, 6020 + p] for p in range(1, 11)]
    chapters = [[6040 + c, 6050 + c] for c in range(6)]
    agreements = []
    for t in range(7):
        text = files.get(("", "content/agreement-%d.txt" % t))
        if text is None:
            raise ValueError("the manifest names no content/agreement-%d.txt" % t)
        agreements.append([t, EULA_VERSIONS[t]] + [text] * 11)
    return {"revision": 1, "tables": {"WRLD": worlds, "WIMR": image_sets, "WIMG": images,
                                      "TLNG": tlng, "FONT": font_rows, "TSTY": style_rows,
                                      "CNTY": countries, "STOR": store_rows(), "SKIL": skill_rows,
                                      "EFCT": fight_effect_rows(files),
                                      "FEAT": feats, "CPEM": emblems, "CADJ": adjust,
                                      "CPSH": shapes,
                                      "OPTG": option_groups, "OPTV": option_values,
                                      "PROF": professions, "CHAP": chapters, "EULA": agreements,
                                      "ATTR": attributes, "TITL": titles,
                                      **key_tables(manifest),
                                      "MAPS": map_rows(files),
                                      "WMAP": [[len(MAP_ROWS), 0]] + [[0, 0]] * 5,
                                      "WMID": [[m] for m in sorted(MAP_ROWS)],
                                      **promotion_tables(),
                                      **craft_tables(),
                                      **colours}}


# The promotion panel's account constants: the offer rows {text, number}
# (row 0 is the outposts' sale) and the product text of each promotion id
# (131: an account without any of the advertised features).
def promotion_tables():
    rows = [[0, 0] for _ in range(10)]
    rows[0] = [99030, 25]
    products = [[0] for _ in range(256)]
    products[131] = [99031]
    return {"ACCT": rows, "ACPR": products}


# The crafting formulas by constant item row: {gold a unit, [(material,
# quantity a unit)]}. Materials: 0 iron ingot, 1 wood plank, 2 bolt of cloth.
FORMULAS = {
    1: (100, [(2, 4), (0, 2)]),  # the reinforced vest
    2: (50, [(1, 10)]),          # shields
    3: (20, [(2, 4)]),           # the leather pieces
    4: (40, [(0, 6), (1, 2)]),   # axes
}
MATERIALS = 3
DYE_COLOURS = 14


def craft_tables():
    formulas = [[0, 0, 0, 0, 0] for _ in range(1513)]
    pool = []
    for index, (gold, materials) in sorted(FORMULAS.items()):
        formulas[index] = [0, gold, 0, len(materials), len(pool)]
        pool += [[m, q, 0, 0] for m, q in materials]
    materials = [[0, 0, 41] for _ in range(41)]
    for m in range(MATERIALS):
        materials[m] = [60400 + m, 0, 41]
    dyes = [[60410 + c if c else 0] for c in range(DYE_COLOURS)]
    return {"FORM": formulas, "FMAT": pool, "MATL": materials, "DYEN": dyes}


def key_tables(manifest):
    """The key tables, once their texts are checked against the English source."""
    english = os.path.join(os.path.dirname(os.path.abspath(manifest)), "texts", "english.txt")
    keytable.check(textbuild.read_source(english))
    return {"KEYD": keytable.default_bindings(), "KEYN": keytable.name_rows(),
            "KEYH": keytable.help_rows()}


def emblem_rows(files):
    """The 174 cape emblems, naming the manifest's eight "uicontent:emblem_<n>.dds"
    in turn, and the 16 cape colours' adjustments {brightness at shade 0 and
    15, contrast, hue, saturation, value}: colours 0 and 15 grey, 1-14 round
    the hue circle; shades run from dark (-0.4) to light (+0.4)."""
    pictures = []
    for n in range(8):
        picture = files.get(("uicontent", "emblem_%d.dds" % n))
        if picture is None:
            raise ValueError("the manifest names no uicontent:emblem_%d.dds" % n)
        pictures.append(picture)
    emblems = [[pictures[e % 8]] for e in range(174)]
    adjust = []
    for c in range(16):
        grey = c in (0, 15)
        hue = 0.0 if grey else (c - 1) * 2 * math.pi / 14
        adjust.append([{"f32": -0.4}, {"f32": 0.4}, {"f32": 1.0}, {"f32": hue},
                       {"f32": 0.0 if grey else 1.0}, {"f32": 1.0}])
    return emblems, adjust


def world_rows(files):
    """World 0's row and the table of its tile pictures (level 0 of world 0)."""
    worlds = [[0] * 12 for _ in range(8)]
    # word 0, tiles 2 x 2, middle 1 x 1 of 512 texels, overview 1 x 1, content rectangle.
    worlds[0] = [0, 2, 2, 1, 1, 512, 1, 1, 0, 0, 1024, 1024]
    images = []
    for y in range(2):
        for x in range(2):
            file_id = files.get(("maptiles", "tile-%d-%d.tga" % (x, y)))
            if file_id is None:
                raise ValueError("the manifest names no maptiles:tile-%d-%d.tga" % (x, y))
            images.append([file_id])
    image_sets = [[0, 0] for _ in range(24)]
    image_sets[0] = [len(images), 0]
    # Level 1 (middle) and level 2 (overview) of world 0: one picture each.
    for level, name in ((1, "middle.tga"), (2, "overview.tga")):
        file_id = files.get(("maptiles", name))
        if file_id is None:
            raise ValueError("the manifest names no maptiles:%s" % name)
        image_sets[level] = [1, len(images)]
        images.append([file_id])
    return worlds, image_sets, images


# The local world's maps (tools/mapbuild/worldmaps.py builds them; the manifest's
# "worlds:outpost-packed.map" and "worlds:area-packed.map").
#   map 1  Larkhaven Outpost  instance type 0, map type 0, file 0x3A00,
#          64 x 64 cells (-3072..3072), start (0, 600) facing 90 degrees (north, to the gate)
#   map 2  Thornmere Vale     instance type 1, map type 2 (explorable area),
#          file 0x3A01, 128 x 128 cells (-6144..6144), start (-4300, 4300)
#          facing 315 degrees; the ruined gate at (-5200, 5200), radius 300,
#          leads back to map 1
# Row words: 1 world (0), 2 region (0..26: the character cards' region picture
# and the loading screen's image; the manifest has both of regions 0 and 7), 3 map type (the
# outpost's 1 has the world map's outpost icon, file 175147), 4 flags
# (none: flag 0x10000 would make a map a port, shown and travelled to only
# from a port list; the game server unlocks both maps instead, 0x212), 16-17 the point on world 0's map (map
# units), 5 the map's picture (the world map's info pane), 18-21 and 22-25 the map's rectangles on it (map units) of instance type 0 and of the
# others, 7 and 9 the party's size and player limits, 29 name text, 30 description text. The map file itself is sent by
# the game server with the instance (map id and file id).
MAP_ROWS = {
    1: {"file": ("worlds", "outpost-packed.map"), "type": 1, "region": 0, "point": (310, 640),
        "cells": 64, "name": 6100, "description": 6110,
        "picture": ("maptiles", "picture-outpost.tga")},
    2: {"file": ("worlds", "area-packed.map"), "type": 2, "region": 7, "point": (620, 380),
        "cells": 128, "name": 6101, "description": 6111,
        "picture": ("maptiles", "picture-area.tga")},
}


PARTY_LIMIT = 8  # the game server's limit too (TsParty.h)


def map_rows(files):
    rows = [[0] * 31 for _ in range(877)]
    for map_id, m in MAP_ROWS.items():
        if files.get(m["file"]) is None:
            raise ValueError("the manifest names no %s:%s" % m["file"])
        row = rows[map_id]
        row[1] = 0
        row[2] = m["region"]
        row[3] = m["type"]
        row[4] = 0
        if files.get(m["picture"]) is None:
            raise ValueError("the manifest names no %s:%s" % m["picture"])
        row[5] = files[m["picture"]]
        row[16], row[17] = m["point"]
        # The map's rectangle on world 0's map, centred on its point: its
        # side in world units over 96 (the map window's units), one unit a cell.
        x, y, half = m["point"][0], m["point"][1], m["cells"] // 2
        row[18:22] = [x - half, y - half, x + half, y + half]
        row[22:26] = [x - half, y - half, x + half, y + half]
        row[29] = m["name"]
        row[30] = m["description"]
        # The party's size limit (players, heroes and henchmen) and its players'.
        row[7] = row[9] = PARTY_LIMIT
    return rows


# The store's 100 product rows (product id = row index): group, limit and
# region as the store's rules read them. The loader wants the rows in group
# order, so ids 0-49 are group 0 and 50-99 group 1. The products of the
# local world's catalogue carry their own names (texts 99001 and up); no row
# names a tile picture (files 0x3900-0x3904).
STORE_NAMES = {8: 99001, 31: 99002, 19: 99003, 50: 99004, 58: 99005}
# Their descriptions (row word 6) and tile pictures (row word 7).
STORE_DESCRIPTIONS = {8: 99011, 31: 99012, 19: 99013, 50: 99014, 58: 99015}
STORE_PICTURES = {8: 0x3900, 31: 0x3901, 19: 0x3902, 50: 0x3903, 58: 0x3904}


def store_rows():
    def limit(p):
        return {19: 26, 58: 250, 59: 250, 60: 250, 61: 4, 87: 8, 88: 8, 89: 8}.get(p, 1)

    def region(p):
        for first in (0, 7, 31, 37, 43):
            if first <= p < first + 6:
                return p - first + 1
        return 0

    rows = []
    for p in range(100):
        group = 0 if p < 50 else 1
        name = STORE_NAMES.get(p, 0)
        rows.append([p, group | (limit(p) << 8), region(p), name, 0, 0, STORE_DESCRIPTIONS.get(p, 0),
                     STORE_PICTURES.get(p, 0), 0, 0, 0])
    return rows


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    data = build_consttable.build(tables(argv[1], argv[2]))
    with open(argv[3], "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
