#!/usr/bin/env python3
"""Writer of composite data files (archive file 13290) from fields.

Layout: u8 race count; per race 11 professions x 20 lists, each list a u16
count and that many u16 composite ids; then composite entries up to the end:
a u32 header (bits 0-10 say which of the 11 values follow, lowest first;
bits 18-21 profession, 22-31 kind) and one u32 per set bit. Little-endian.

  cpsbuild.py world <out>      the local world's composite data file
  cpsbuild.py character <out>  the named model or texture of the local world's
                               characters (char-skeleton.mdl, char-face.mdl, ...,
                               char-cape.mdl, char-skin.tga, ..., char-cape.dds)
  cpsbuild.py tests <folder>   the composite tests' files and CpsFixtures.inc
                               (the offsets the tests cut at)
  cpsbuild.py seeds <folder>   seeds of the composite data fuzz target
"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "consttable"))
import build_consttable  # noqa: E402  (the game-rule table writer)

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "mdlbuild"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "mapbuild"))

PROFESSIONS = 11
LISTS = 20


def header(kind=0, profession=0, values=(), force_tint_b=False, keep_base=False, dev=False):
    h = 0
    for position in values:
        h |= 1 << position
    if force_tint_b:
        h |= 1 << 11
    if keep_base:
        h |= 1 << 14
    if dev:
        h |= 1 << 17
    return h | (profession & 0xF) << 18 | (kind & 0x3FF) << 22


def write(races, composites, trailing=b""):
    """races: a list of dicts {(profession, list): [ids]}; composites: a list
    of (fields of header(), {position: file id}); entry 0 comes first.
    Returns the bytes and the offset of each composite entry."""
    out = bytearray([len(races)])
    for lists in races:
        for p in range(PROFESSIONS):
            for n in range(LISTS):
                ids = lists.get((p, n), [])
                out += struct.pack("<H", len(ids))
                out += b"".join(struct.pack("<H", i) for i in ids)
    offsets = []
    for fields, values in composites:
        offsets.append(len(out))
        out += struct.pack("<I", header(values=sorted(values), **fields))
        for position in sorted(values):
            out += struct.pack("<I", values[position])
    return bytes(out) + trailing, offsets


def world(items=(), empty_races=(), files=None):
    """Three races, every profession: one skeleton, faces, hair and four body
    parts per sex, with the given geometry files {"skeleton", "face",
    "hair", "parts": [four]} (by default all the local world's quad model),
    and, when files names them, the further choices of "more faces" and
    "more hair" after the first;
    then the given item composites (header fields, values); then, when files
    names a "cape" geometry, the cape composite of list 9. Races in
    empty_races have no lists."""
    quad = 0x3400
    files = files or {"skeleton": quad, "face": quad, "hair": quad, "parts": [quad] * 4}
    composites = [({}, {})]  # entry 0 is not a usable composite
    def add(kind, values):
        composites.append(({"kind": kind}, values))
        return len(composites) - 1
    def both(f):
        return {0: f, 5: f}  # sex 0's and sex 1's geometry
    skeleton = add(0, both(files["skeleton"]))
    # The creation screen's face and hair choices: the lists' entries in turn
    # (the appearance word's face and hair style fields index them).
    faces = [add(1, both(f)) for f in [files["face"]] + list(files.get("more faces", ()))]
    hairs = [add(2, both(f)) for f in [files["hair"]] + list(files.get("more hair", ()))]
    parts = [add(3 + k, both(f)) for k, f in enumerate(files["parts"])]
    lists = {}
    for p in range(PROFESSIONS):
        lists[(p, 1)] = [skeleton]
        lists[(p, 2)] = [skeleton]
        for k, n in enumerate((3, 4, 5, 6)):
            lists[(p, n)] = [parts[k]]
        for n in (10, 11):
            lists[(p, n)] = faces
        for n in (12, 13):
            lists[(p, n)] = hairs
    composites += list(items)
    if files.get("cape"):
        cape = add(CAPE_KIND, both(files["cape"]))
        for p in range(PROFESSIONS):
            lists[(p, 9)] = [cape]
    if files.get("armour"):
        composites += armour_composites(len(composites), files["armour"])
    data, _ = write([{} if r in empty_races else lists for r in range(3)], composites)
    return data


# The kind of the cape composites (a base part: kinds below 14 are not items).
CAPE_KIND = 7

# The local world's armour on the figure: item composites (kinds 14 and up)
# from ARMOUR_FIRST on, one per profession p and piece k at
# ARMOUR_FIRST + 5 p + k, in the order of ARMOUR_PIECES {name, kind (the
# component slot it takes: 15 chest, 16 legs, 17 head, 18 feet, 14 arms),
# keeps the base part under it}. The game server's armour items name these
# ids (tools/testserver TsCraftDress).
ARMOUR_FIRST = 200
ARMOUR_PIECES = [("char-armour-vest.mdl", 15, False), ("char-armour-leggings.mdl", 16, False),
                 ("char-armour-cap.mdl", 17, True), ("char-armour-boots.mdl", 18, False),
                 ("char-armour-gloves.mdl", 14, True)]


def armour_composites(count, geometry):
    """Empty entries up to ARMOUR_FIRST, then the armour pieces of every
    profession with the geometry files {name: file id}."""
    if count > ARMOUR_FIRST:
        raise ValueError("%d composites come before the armour's first id %d" %
                         (count, ARMOUR_FIRST))
    out = [({}, {}) for _ in range(ARMOUR_FIRST - count)]
    for p in range(PROFESSIONS):
        for name, kind, keep in ARMOUR_PIECES:
            f = geometry[name]
            out.append(({"kind": kind, "profession": p, "keep_base": keep}, {0: f, 5: f}))
    return out


def tga(width, height, pixel):
    """An uncompressed 32-bit TGA, rows from the top; pixel(x, y) gives 0xAARRGGBB."""
    out = bytearray(struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 32, 0x28))
    for y in range(height):
        for x in range(width):
            out += struct.pack("<I", pixel(x, y))
    return bytes(out)


def dxt5_dds(width, height, block_colour):
    """A one-level DXT5 DDS file of solid 4 x 4 blocks; block_colour(bx, by)
    gives the block's 0xAARRGGBB, whose colour must be a 5-6-5 value."""
    blocks = bytearray()
    for by in range(height // 4):
        for bx in range(width // 4):
            c = block_colour(bx, by)
            a, r, g, b = c >> 24, c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF
            rgb565 = (r >> 3) << 11 | (g >> 2) << 5 | b >> 3
            blocks += struct.pack("<BB6s", a, a, b"\0" * 6)
            blocks += struct.pack("<HHI", rgb565, rgb565, 0)
    header = struct.pack("<4sIIIIIII", b"DDS ", 124, 0x81007, height, width, len(blocks), 0, 1)
    header += b"\0" * 44
    header += struct.pack("<II4sIIIII", 32, 4, b"DXT5", 0, 0, 0, 0, 0)
    header += struct.pack("<IIIII", 0x1000, 0, 0, 0, 0)
    return header + bytes(blocks)


def tests(folder):
    os.makedirs(folder, exist_ok=True)
    files = {}
    # Composite textures: a half-resolution 8 x 4 file and its 16 x 8 full file.
    files["tex-half.tga"] = tga(8, 4, lambda x, y: 0xFF000000 | x << 20 | y << 12 | 0x40)
    files["tex-full.tga"] = tga(16, 8, lambda x, y: 0xFF000000 | x << 16 | y << 8 | 0x80)
    files["one-zero.cps"] = b"\x00"
    # Race 0: profession 1 lists 1 = [1] and 11 = [2, 3]; race 1: profession 7
    # list 11 = [4]; race 2: nothing. Composites 1-5 after entry 0.
    races = [{(1, 1): [1], (1, 11): [2, 3]}, {(7, 11): [4]}, {}]
    composites = [
        ({}, {}),
        ({"kind": 1}, {0: 100, 1: 200}),
        ({}, {}),
        ({"kind": 14, "profession": 1}, {0: 300, 1: 400, 10: 500}),
        ({"kind": 13, "profession": 3, "keep_base": True}, {5: 600, 9: 700}),
        ({"kind": 20, "dev": True}, {0: 800}),
    ]
    main, offsets = write(races, composites)
    files["main.cps"] = main
    files["main-tail1.cps"] = main + b"\x01"
    files["main-tail3.cps"] = main + b"\x01\x02\x03"
    # A value with the top bit set (it would collide with the cache's
    # half-resolution key) and a sane one.
    files["top-bit.cps"], _ = write([], [({}, {}), ({"kind": 1}, {0: 0x80000010, 1: 0x20})])
    # 65535 ids fill the 16-bit pool positions; one more does not fit.
    files["pool-full.cps"], _ = write([{(0, 0): [1] * 65535}], [({}, {})])
    files["pool-over.cps"], _ = write([{(0, 0): [1] * 65535, (0, 1): [2]}], [({}, {})])
    # Components: 1 a face (not an item) with textures 0 and 2 at 0x5000 and
    # 0x5100; 2 an item with textures 0 and 1 (tint A only); 3 an item whose
    # header forces tint B; 4 a base part kept under items, sex 1 values only.
    files["comp.cps"], _ = write([], [
        ({}, {}),
        ({"kind": 1}, {0: 100, 1: 0x5000, 3: 0x5100}),
        ({"kind": 14, "profession": 1}, {0: 300, 1: 0x6000, 2: 0x6100}),
        ({"kind": 15, "profession": 1, "force_tint_b": True}, {0: 310}),
        ({"kind": 13, "keep_base": True}, {5: 600, 9: 700}),
    ])
    files["rules.bin"] = rules()
    # Cape textures (DXT5, as the game's are) in colours that DXT keeps
    # exactly (5-6-5 values).
    files["cape-base.dds"] = dxt5_dds(256, 128, lambda x, y: 0xFF214163)
    files["cape-emblem.dds"] = dxt5_dds(64, 64, lambda x, y: 0xFFE7C384)
    # The world with items of profession 0 after its 7 composites: 8 a
    # kind-14 item (component slot 6) kept over its base part, 9 one that
    # replaces it, both with geometry 0x3410 for sex 0.
    files["player.cps"] = world(items=[
        ({"kind": 14, "keep_base": True}, {0: 0x3410}),
        ({"kind": 14}, {0: 0x3410}),
    ])
    files["wine.cps"] = wine_data()
    files["cape.cps"] = cape_data()
    files["cape-rules.bin"] = rules({"CADJ": CAPE_ADJUST})
    # The world without lists for race 0 (the drawn player substitutes race
    # 1), and without any lists.
    files["no-race0.cps"] = world(empty_races=(0,))
    files["no-races.cps"] = world(empty_races=(0, 1, 2))
    files.update(wine_models())
    # The face texture and its mask: opaque where u < 0.5 (x below 256).
    files["face.dds"] = dxt5_dds(512, 512, lambda x, y: WINE_FACE_COLOR)
    files["face-mask.dds"] = dxt5_dds(512, 512, lambda x, y: 0xFF000000 if x < 64 else 0)
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    lists_end = offsets[0]
    with open(os.path.join(folder, "CpsFixtures.inc"), "w") as f:
        f.write("// Written by tools/cpsbuild/cpsbuild.py.\n")
        f.write("constexpr uint32_t kMainSize = %d;\n" % len(main))
        f.write("constexpr uint32_t kMainListsEnd = %d;\n" % lists_end)
        f.write("constexpr uint32_t kMainEntry[] = {%s};\n" % ", ".join(str(o) for o in offsets))


# Blit rectangles of the tests, by (profession, sex, blit, slot).
RECTS = {
    (1, 0, 1, 0): [(100, 50, 301, 151)],
    (1, 0, 1, 3): [(0, 0, 16, 8), (32, 8, 48, 16)],
    (1, 0, 0, 3): [(0, 0, 100, 30)],
    (1, 0, 1, 4): [(500, 0, 600, 10), (0, 0, 8, 8)],  # the first lies outside the 512 texels
    (1, 0, 1, 5): [(8, 4, 24, 12)],
    (2, 0, 1, 0): [(0, 0, 512, 512)],  # the drawn player's face covers its whole texture
}
CAPE_BASE, CAPE_TRIM, CAPE_EMBLEM = 0x7000, 0x7010, 0x7020
BODY_COSTUME_PARTS = (12, 11, 13, 10)


def f32(x):
    return {"f32": x}


def rules(extra_tables=None):
    """Game-rule tables of the composite tests (and the extra tables given): the blit rectangles above;
    one neutral skin and hair colour for every group (brightness byte 128,
    contrast 64, hue 0, saturation 64, value 128); team colour 1 with tint
    brightness 0.25 and otherwise neutral; hair colours brightening by
    64 / 255; guild colour 0 neutral; cape shape
    0 and emblem 0 with their texture files; body costume 1."""
    groups = [[0, 0] for _ in range(1056)]
    pool = []
    for (p, sex, blit, slot), rects in sorted(RECTS.items()):
        groups[((p * 2 + sex) * 6 + blit) * 8 + slot] = [len(rects), len(pool)]
        pool += [list(r) for r in rects]
    neutral = [128 | 64 << 8 | 0 << 16 | 64 << 24, 128, 1]
    # The hair colour brightens by (192 - 128) / 255: 64 on each channel.
    bright = [192 | 64 << 8 | 0 << 16 | 64 << 24, 128, 1]
    team = [[0] * 7 for _ in range(8)]
    team[1] = [0xFF0000FF, 0xFF8080FF, f32(0.25), f32(1.0), f32(0.0), f32(1.0), f32(1.0)]
    adjust = [[f32(0.0), f32(0.0), f32(1.0), f32(0.0), f32(1.0), f32(1.0)] for _ in range(16)]
    shapes = [[CAPE_BASE, CAPE_TRIM] for _ in range(9)]
    emblems = [[CAPE_EMBLEM]] + [[0] for _ in range(173)]
    # Body costume 1 for profession index 0: parts 0-3 (word part x 11) are
    # composites 12, 11, 13 and 10; part 3 is the costume's own id.
    costumes = [[0] * 44 for _ in range(23)]
    for part, composite in enumerate(BODY_COSTUME_PARTS):
        costumes[0][part * 11] = composite
    return build_consttable.build({"revision": 7, "tables": {
        "CBRG": groups, "CBRR": pool,
        "HCLG": [[1, 0] for _ in range(88)], "SCLG": [[1, 0] for _ in range(88)],
        "HCLR": [bright for _ in range(243)], "SCLR": [neutral for _ in range(161)],
        "TCOL": team, "CADJ": adjust, "CPSH": shapes, "CPEM": emblems,
        "CPPT": [[0] for _ in range(32)],
        "CSTB": costumes,
        **(extra_tables or {}),
    }})


# The drawn player (profession 2, race 0, sex 0): skeleton, face, hair and
# body part composites, the face textured through its mask.
WINE_SKELETON, WINE_FACE, WINE_NOTHING = 0x3000, 0x3100, 0x3120
WINE_FACE_TEX, WINE_FACE_MASK = 0x5200, 0x5210
WINE_FACE_COLOR = 0xFF214163


def wine_data():
    composites = [
        ({}, {}),
        ({"kind": 0}, {0: WINE_SKELETON}),
        ({"kind": 1}, {0: WINE_FACE, 1: WINE_FACE_TEX, 2: WINE_FACE_MASK}),
        ({"kind": 2}, {}),
        ({"kind": 3}, {0: WINE_NOTHING}),
    ]
    lists = {(2, 1): [1], (2, 11): [2], (2, 13): [3]}
    for n in (3, 4, 5, 6):
        lists[(2, n)] = [4]
    data, _ = write([lists], composites)
    return data


# The tabard designer's drawn player: the drawn player's skeleton with an
# empty face and body parts, no hair, and the cape of list 9, whose part is an
# upright panel that draws the cape's composite texture.
# Every race and profession lists them.
WINE_CAPE = 0x3140


def cape_data():
    composites = [
        ({}, {}),
        ({"kind": 0}, {0: WINE_SKELETON, 5: WINE_SKELETON}),
        ({"kind": 1}, {0: WINE_NOTHING, 5: WINE_NOTHING}),
        ({"kind": 2}, {}),
        ({"kind": 3}, {0: WINE_NOTHING, 5: WINE_NOTHING}),
        ({"kind": CAPE_KIND}, {0: WINE_CAPE, 5: WINE_CAPE}),
    ]
    lists = {}
    for p in range(PROFESSIONS):
        for n, ids in ((1, [1]), (2, [1]), (10, [2]), (11, [2]), (12, [3]), (13, [3]),
                       (3, [4]), (4, [4]), (5, [4]), (6, [4]), (9, [5])):
            lists[(p, n)] = ids
    data, _ = write([lists] * 3, composites)
    return data


# Guild colour adjustments {brightness at shade 0, at shade 15, contrast,
# hue, saturation, value} of cape-rules.bin: colour 3 brightens by up to a
# quarter (shade 15: +64 on every channel), colour 9 by a half at every shade
# (+128); the others are neutral.
CAPE_ADJUST = [[f32(0.0), f32(0.0), f32(1.0), f32(0.0), f32(1.0), f32(1.0)] for _ in range(16)]
CAPE_ADJUST[3][1] = f32(0.25)
CAPE_ADJUST[9][0] = CAPE_ADJUST[9][1] = f32(0.5)


def wine_models():
    """The skeleton marked for composites and parts skinned to its bone C:
    a face strip x -1..1, y 0..1 (u 0..1 left to right) whose one stage
    draws the instance's texture slot 1 (the face composite texture), a
    strip with all corners at one point, which draws nothing, an upright
    character-sized panel with the face's texture and a smaller one with the
    cape's (texture slot 2)."""
    import combinemodels as cm
    import mdlbuild as mb
    skeleton = dict(cm.combine_models())["cmb-composite-base"]

    # Stage type 2 is instance texture slot 1 (the face), 3 slot 2 (the cape).
    def strip(points, vertices=cm.skinned_vertices, indices=cm.STRIP_INDICES, stype=2):
        material = mb.stage_material(blend=0x01, stages=[mb.stage(flags=0, ref=0, stype=stype)])
        geom = mb.geometry(model_sig=cm.SIG_MODEL, vis_sig=cm.SIG_VIS, materials=[material],
                           switch=1,
                           meshes=[mb.mesh(indices, vertices(points),
                                           fvf=cm.FVF_SKINNED, bones=[2])],
                           vis=[[(0, 0)]])
        return mb.model(geom=geom, textures=["face.tex"])

    face = strip([(-1, 0, 0, 1), (1, 0, 1, 1), (1, 1, 1, 0), (-1, 1, 0, 0)])
    nothing = strip([(0, 0, 0, 0)] * 4)
    # A character-sized upright panel with the face's texture: 60 units wide
    # (x -30..30) from the feet at z 0 to the head at z -180, both sides drawn.
    both_sides = cm.STRIP_INDICES + [0, 2, 1, 0, 3, 2]
    standing = strip([(-30, 0, 0, 1), (30, 0, 1, 1), (30, -180, 1, 0), (-30, -180, 0, 0)],
                     cm.standing_vertices, both_sides)
    # The cape: an upright panel 30 units wide and 40 high from the feet, which
    # the doll's free view shows whole; the texture's first row at its top.
    cape = strip([(-15, 0, 0, 1), (15, 0, 1, 1), (15, -40, 1, 0), (-15, -40, 0, 0)],
                 cm.standing_vertices, both_sides, stype=3)
    return {"cps-skeleton.mdl": skeleton, "cps-face.mdl": face, "cps-nothing.mdl": nothing,
            "cps-standing.mdl": standing, "cps-cape.mdl": cape}


# The local world's characters: a skeleton marked for composites with the
# character model view's idle animations and the attachment point over the
# head, and upright parts on it, each in a solid texture of its own. Sizes in
# world units, up is -z; the parts face +y, where the cameras stand, and
# are drawn from both sides.
CHARACTER_MODELS = {
    "char-skeleton.mdl": 0x3420, "char-face.mdl": 0x3421, "char-hair.mdl": 0x3422,
    "char-chest.mdl": 0x3423, "char-arms.mdl": 0x3424, "char-legs.mdl": 0x3425,
    "char-feet.mdl": 0x3426, "char-cape.mdl": 0x3427,
    # The armour pieces (ARMOUR_PIECES).
    "char-armour-vest.mdl": 0x3428, "char-armour-leggings.mdl": 0x3429,
    "char-armour-cap.mdl": 0x342A, "char-armour-boots.mdl": 0x342B,
    "char-armour-gloves.mdl": 0x342C,
}
# Texture file id and colour (a, r, g, b); the skin is also the arms'.
CHARACTER_TEXTURES = {
    "char-skin.tga": (0x3430, (255, 230, 180, 140)),
    "char-hair.tga": (0x3431, (255, 90, 60, 30)),
    "char-tunic.tga": (0x3432, (255, 170, 40, 40)),
    "char-trousers.tga": (0x3433, (255, 110, 80, 50)),
    "char-boots.tga": (0x3434, (255, 50, 40, 30)),
    "char-leather.tga": (0x343B, (255, 150, 105, 55)),  # the armour's
}
# The cape's base picture (the game rules' cape shapes name it): middle grey
# (a 5-6-5 colour) over the whole cape texture, 256 x 128 in DXT5 as the cape
# is, so that the guild colours tint it.
CAPE_BASE_PICTURE = ("char-cape.dds", 0x3435, 0xFF848284)
# The cape hangs behind the body from the shoulders to the calves: a panel
# just behind the torso (toward -y), drawn from both sides, that shows the
# cape's composite texture (instance texture slot 2); its texture's first row
# at the shoulders.
CAPE_PANEL = (-18.0, 18.0, -110.0, -20.0)
CAPE_DEPTH = -11.0
# The animation ids the character model view plays (its default lists).
CHARACTER_ANIMATIONS = (0x8985FC38, 0x7F6FAA22, 0xC2420D5A, 0xD0EB63A4, 0x372E7A83)
# The model and visibility signatures the parts share with the skeleton.
CHARACTER_SIG = 0x6C77
# The head's attachment point: the scene's marker and the portraits' camera.
HEAD_LINK, HEAD_Z = 39456, -118.0
# The figure is drawn in design units below, 131 from the soles to the top of
# the hair, and stored at FIGURE_SCALE of them: 72 units tall, the size the
# pregame scene frames (its default size 70 fills a view 100 units away).
FIGURE_SCALE = 0.55
# The skeleton: 17 bones {name, parent, pivot (x, y, z)}; the figure faces +y,
# up is -z, its soles at z 0 and the top of its hair at z -131.
BONES = [
    ("pelvis", None, (0, 0, -62)), ("spine", 0, (0, 0, -70)), ("chest", 1, (0, 0, -88)),
    ("neck", 2, (0, 0, -108)), ("head", 3, (0, 0, -112)),
    ("arm.l", 2, (-23, 0, -104)), ("forearm.l", 5, (-23, 0, -84)), ("hand.l", 6, (-23, 0, -64)),
    ("arm.r", 2, (23, 0, -104)), ("forearm.r", 8, (23, 0, -84)), ("hand.r", 9, (23, 0, -64)),
    ("thigh.l", 0, (-9, 0, -62)), ("shin.l", 11, (-9, 0, -38)), ("foot.l", 12, (-9, 0, -10)),
    ("thigh.r", 0, (9, 0, -62)), ("shin.r", 14, (9, 0, -38)), ("foot.r", 15, (9, 0, -10)),
]
BONE = {b[0]: k for k, b in enumerate(BONES)}
# Part: (texture, [(bone, shape)]); a shape is ("box", x0, x1, y0, y1, z_bottom,
# z_top) or ("prism", cx, cy, r_bottom, r_top, z_bottom, z_top, sides). A
# card's portrait, about 17 units square around the head's point, shows the
# hair over the face.
CHARACTER_PARTS = {
    "char-face.mdl": ("char-skin.tga", [("neck", ("prism", 0, 0, 4, 4, -106, -112, 6)),
                                        ("head", ("box", -5.5, 5.5, -6, 6, -111, -125))]),
    "char-hair.mdl": ("char-hair.tga", [("head", ("box", -6.5, 6.5, -7.5, 5, -123, -131)),
                                        ("head", ("box", -6.5, 6.5, -7.5, -5, -112, -124))]),
    "char-chest.mdl": ("char-tunic.tga", [("spine", ("box", -16, 16, -9, 9, -60, -86)),
                                          ("chest", ("box", -20, 20, -10, 10, -86, -108))]),
    "char-arms.mdl": ("char-skin.tga", [
        ("arm.l", ("prism", -23, 0, 4.5, 5.5, -84, -106, 6)),
        ("forearm.l", ("prism", -23, 0, 3.5, 4.5, -64, -84, 6)),
        ("hand.l", ("box", -26, -20, -3, 3, -56, -64)),
        ("arm.r", ("prism", 23, 0, 4.5, 5.5, -84, -106, 6)),
        ("forearm.r", ("prism", 23, 0, 3.5, 4.5, -64, -84, 6)),
        ("hand.r", ("box", 20, 26, -3, 3, -56, -64))]),
    "char-legs.mdl": ("char-trousers.tga", [
        ("thigh.l", ("prism", -9, 0, 5.5, 7.5, -38, -62, 6)),
        ("shin.l", ("prism", -9, 0, 4.5, 5.5, -12, -38, 6)),
        ("thigh.r", ("prism", 9, 0, 5.5, 7.5, -38, -62, 6)),
        ("shin.r", ("prism", 9, 0, 4.5, 5.5, -12, -38, 6))]),
    "char-feet.mdl": ("char-boots.tga", [("foot.l", ("box", -15, -3, -5, 11, 0, -12)),
                                         ("foot.r", ("box", 3, 15, -5, 11, 0, -12))]),
}
# The armour's parts: a little larger than the body's parts they cover, in
# leather; each with the icon of its item (tools/mdlbuild ITEM_ICONS shapes).
ARMOUR_PARTS = {
    "char-armour-vest.mdl": ("vest", [("spine", ("box", -18, 18, -11, 11, -58, -87)),
                                      ("chest", ("box", -22, 22, -12, 12, -86, -110)),
                                      ("arm.l", ("prism", -23, 0, 6.5, 7, -94, -108, 6)),
                                      ("arm.r", ("prism", 23, 0, 6.5, 7, -94, -108, 6))]),
    "char-armour-leggings.mdl": ("leggings", [
        ("pelvis", ("box", -17, 17, -9, 9, -54, -64)),
        ("thigh.l", ("prism", -9, 0, 6.5, 8.5, -37, -62, 6)),
        ("shin.l", ("prism", -9, 0, 5.5, 6.5, -13, -38, 6)),
        ("thigh.r", ("prism", 9, 0, 6.5, 8.5, -37, -62, 6)),
        ("shin.r", ("prism", 9, 0, 5.5, 6.5, -13, -38, 6))]),
    "char-armour-cap.mdl": ("cap", [("head", ("box", -7.5, 7.5, -8.5, 6.5, -121, -133)),
                                    ("head", ("box", -8.5, 8.5, -9.5, 7.5, -120, -123))]),
    "char-armour-boots.mdl": ("boots", [("foot.l", ("box", -16, -2, -6, 12, 0, -18)),
                                        ("foot.r", ("box", 2, 16, -6, 12, 0, -18))]),
    "char-armour-gloves.mdl": ("gloves", [("hand.l", ("box", -27, -19, -4, 4, -55, -66)),
                                          ("hand.r", ("box", 19, 27, -4, 4, -55, -66))]),
}


def armour_part(name):
    """An armour piece's packed part, its item's icon as its picture."""
    import mdlbuild as mb
    shape, pieces = ARMOUR_PARTS[name]
    icon = mb.item_icon_tga(shape, CHARACTER_TEXTURES["char-leather.tga"][1])
    return shaped_part(CHARACTER_TEXTURES["char-leather.tga"][0], pieces, impostor=icon)


# The creation screen's further faces and hair styles, each a head part of its
# own on the head bone (the first of each is char-face.mdl and char-hair.mdl):
# a rounder face with a nose, a long narrow face with ears; short cropped hair,
# long hair down to the shoulders, a tail tied at the back. None reaches
# above the first hair's top (z -131), so the figure keeps its stored height.
FACE_VARIANTS = {
    "char-face-1.mdl": ("char-skin.tga", [
        ("neck", ("prism", 0, 0, 4, 4, -106, -112, 6)),
        ("head", ("prism", 0, 0, 7.5, 6.5, -111, -125, 8)),
        ("head", ("box", -1.5, 1.5, 6, 9, -115, -120))]),
    "char-face-2.mdl": ("char-skin.tga", [
        ("neck", ("prism", 0, 0, 3.5, 3.5, -105, -112, 6)),
        ("head", ("box", -4.5, 4.5, -5.5, 5.5, -109, -127)),
        ("head", ("box", -6.5, -4.5, -1, 1, -116, -121)),
        ("head", ("box", 4.5, 6.5, -1, 1, -116, -121))]),
}
HAIR_VARIANTS = {
    "char-hair-1.mdl": ("char-hair.tga", [("head", ("box", -6, 6, -7, 4, -124, -128))]),
    "char-hair-2.mdl": ("char-hair.tga", [
        ("head", ("box", -6.5, 6.5, -7.5, 5, -123, -131)),
        ("head", ("box", -7, 7, -8, -5, -100, -124)),
        ("head", ("box", -7.5, -5.5, -6, 3, -104, -123)),
        ("head", ("box", 5.5, 7.5, -6, 3, -104, -123))]),
    "char-hair-3.mdl": ("char-hair.tga", [
        ("head", ("box", -6.5, 6.5, -7.5, 5, -123, -130)),
        ("head", ("box", -2, 2, -12, -7, -112, -126)),
        ("head", ("box", -1.5, 1.5, -13, -10, -98, -113))]),
}
APPEARANCE_PARTS = {**FACE_VARIANTS, **HAIR_VARIANTS}
APPEARANCE_MODELS = {"char-face-1.mdl": 0x3436, "char-face-2.mdl": 0x3437,
                     "char-hair-1.mdl": 0x3438, "char-hair-2.mdl": 0x3439, "char-hair-3.mdl": 0x343A}


def figure_extents():
    """The stored figure's reach from its axis and its height above the soles,
    over the shapes of its parts."""
    reach = top = 0.0
    for _, pieces in CHARACTER_PARTS.values():
        for _, shape in pieces:
            if shape[0] == "box":
                _, x0, x1, y0, y1, z0, z1 = shape
                r = max(math.hypot(x, y) for x in (x0, x1) for y in (y0, y1))
            else:
                _, cx, cy, r0, r1, z0, z1, _ = shape
                r = math.hypot(cx, cy) + max(r0, r1)
            reach, top = max(reach, r), max(top, -z0, -z1)
    return reach * FIGURE_SCALE, top * FIGURE_SCALE


def character_picture(name):
    """A 32 x 32 picture of a character texture: its colour under a pattern
    of its material (soft mottling for skin, strands for hair, a weave for
    cloth, creases for leather)."""
    import worldart as art
    _, (a, r, g, b) = CHARACTER_TEXTURES[name]
    kind = name[len("char-"):-len(".tga")]

    def pixel(x, y):
        if kind == "skin":
            f = 0.92 + 0.12 * art.fbm(x / 6.0, y / 6.0, 71, 3, 5)
        elif kind == "hair":
            f = 0.7 + 0.5 * art.value_noise(x / 1.5, y / 12.0, 73, 21)
        elif kind == "boots":
            f = 0.8 + 0.3 * art.fbm(x / 4.0, y / 2.0, 79, 2, 8)
        else:  # tunic, trousers: a weave of threads over and under
            thread = (x + y) % 4 < 2 if (x // 2 + y // 2) % 2 else (x - y) % 4 < 2
            f = (1.0 if thread else 0.82) * (0.92 + 0.12 * art.hash2(x, y, 83))
        return (art.clamp(r * f), art.clamp(g * f), art.clamp(b * f), a)
    return art.tga(32, 32, pixel)


def pAnimId(base, letter="u"):
    """The sequence id of an animation base id for a weapon letter: 23 x base +
    the letter's digit (a..z without k, v and the two after y), modulo 2^32,
    less 0x20000000."""
    c = ord(letter)
    digit = c - 97 - (4 if c == ord("v") else 0) - (1 if c >= ord("z") else 0) - \
        (1 if c == ord("z") else 0) - (1 if c >= ord("v") else 0) - (1 if c >= ord("k") else 0)
    return (23 * base + digit - 0x20000000) & 0xFFFFFFFF


# The character's motions: (animation base id, seconds, motion), each stored
# under the base id's sequence id for the weapon letter "u" (the letter every
# search falls back on). The game view's states name the base ids (idle,
# combat idle, walk, backward, run, fast run, the turning runs, attack,
# casts); the character model view's default lists play five of them as
# they are: 0x8985FC38 idle, 0x7F6FAA22 backward, 0xC2420D5A run and the
# flourish pair 0xD0EB63A4 and 0x372E7A83.
STAND, WALK, RUN, BACK, TURN_L, TURN_R, ATTACK, CAST = range(8)
CHARACTER_MOTIONS = [
    (0x33E46F23, 2.0, STAND), (0x3712868A, 2.0, STAND),
    (0x365BE353, 1.0, WALK), (0x337428C9, 1.0, BACK),
    (0x365BEA51, 0.6, RUN), (0x37316AC3, 0.5, RUN),
    (0x371386DC, 0.6, TURN_L), (0x372D25A2, 0.6, TURN_R),
    (0x337C96C1, 0.8, ATTACK), (0x3001DCFE, 0.5, ATTACK),
    (0x305009BE, 1.2, CAST), (0x3176ABA3, 1.2, CAST),
    (0x30321B82, 1.0, CAST), (0x3158BD67, 1.0, CAST),
    (0x36FF1A97, 1.5, CAST), (0x304FEF10, 1.5, ATTACK),
]
assert set(CHARACTER_ANIMATIONS) <= {pAnimId(b) for b, _, _ in CHARACTER_MOTIONS}


def pPose(motion, phase):
    """Bone angles {bone: (about x, about y, about z) in degrees} of a motion
    at a phase in [0, 1): limbs swing about x, a negative angle carrying
    their far end forward (+y) and up."""
    import math
    s = math.sin(2 * math.pi * phase)
    c = math.cos(2 * math.pi * phase)
    pose = {}
    if motion == STAND:
        pose["chest"] = (2 * s, 0, 0)
        pose["arm.l"] = (0, -6, 0)
        pose["arm.r"] = (0, 6, 0)
        return pose
    swing = {WALK: 26, BACK: -22, RUN: 42, TURN_L: 30, TURN_R: 30}.get(motion)
    if swing is not None:
        pose["thigh.l"] = (swing * s, 0, 0)
        pose["thigh.r"] = (-swing * s, 0, 0)
        # A knee bends (the foot toward -y) while its leg passes forward.
        pose["shin.l"] = (abs(swing) * max(0.0, -c) * 1.2, 0, 0)
        pose["shin.r"] = (abs(swing) * max(0.0, c) * 1.2, 0, 0)
        pose["arm.l"] = (-0.7 * swing * s, -6, 0)
        pose["arm.r"] = (0.7 * swing * s, 6, 0)
        pose["forearm.l"] = pose["forearm.r"] = (20 if motion == RUN else 8, 0, 0)
        if motion in (TURN_L, TURN_R):
            pose["pelvis"] = (0, 0, (20 if motion == TURN_L else -20) * s)
        return pose
    if motion == ATTACK:
        lift = math.sin(math.pi * phase)
        pose["arm.r"] = (-150 * lift, 10, 0)
        pose["forearm.r"] = (-30 * lift, 0, 0)
        pose["chest"] = (0, 0, 15 * lift)
        return pose
    lift = math.sin(math.pi * phase)
    pose["arm.l"] = (-100 * lift, -20 * lift, 0)
    pose["arm.r"] = (-100 * lift, 20 * lift, 0)
    pose["forearm.l"] = pose["forearm.r"] = (-25 * lift, 0, 0)
    pose["head"] = (-10 * lift, 0, 0)
    return pose


def pAngleWord(degrees):
    """A rotation key's angle word: a = w x 2 pi / 65535 - pi."""
    import math
    return int(round((math.radians(degrees) + math.pi) * 65535 / (2 * math.pi))) & 0xFFFF


def character_sequences(bones=None, pose_of=None, motions=None, held=(), shifts=None):
    """A skeleton's sequences {id, start, end} in ascending id order, one
    after another with a gap of 1000 ticks, and per bone its rotation keys
    (time, angle words): eight keys across each sequence, the last at its
    end equal to the first, except for a motion in held, whose last key is
    its pose at phase 1 (a fall that ends lying). By default the characters'
    bones, poses and motions. With a list for shifts, the root's offsets
    (time, (x, y, z)) at the same times go there: a pose's "@shift" entry,
    else none."""
    bones = bones or BONES
    pose_of = pose_of or pPose
    motions = motions or CHARACTER_MOTIONS
    ticks = 100000  # a second
    seqs, keys = [], {k: [] for k in range(len(bones))}
    at = 0
    for anim, seconds, motion in sorted((pAnimId(b), t, m) for b, t, m in motions):
        length = int(seconds * ticks)
        seqs.append((anim, at, at + length, 0, 0, 0, 0))
        for step in range(9):
            pose = pose_of(motion, step / 8.0 if motion in held else (step % 8) / 8.0)
            for k, (name, _, _) in enumerate(bones):
                ax, ay, az = pose.get(name, (0, 0, 0))
                keys[k].append((at + step * length // 8,
                                (pAngleWord(ax), pAngleWord(ay), pAngleWord(az))))
            if shifts is not None:
                shifts.append((at + step * length // 8, pose.get("@shift", (0.0, 0.0, 0.0))))
        at += length + 1000
    return seqs, keys


def pShapeTris(shape):
    import worldart as art
    tris = []
    if shape[0] == "box":
        _, x0, x1, y0, y1, zb, zt = shape
        art.box(tris, x0, x1, y0, y1, zb, zt)
        # The bottom face too: parts are seen from below as they swing.
        art.quad(tris, (x0, y1, zb), (x1, y1, zb), (x1, y0, zb), (x0, y0, zb))
    else:
        _, cx, cy, rb, rt, zb, zt, sides = shape
        art.prism(tris, rb, rt, zb, zt, sides, 0.0, 1.0, cap=True, cx=cx, cy=cy)
    return tris


def character_files():
    """The composite geometry of the local world's characters (world()'s files)."""
    m = CHARACTER_MODELS
    return {"skeleton": m["char-skeleton.mdl"], "face": m["char-face.mdl"],
            "hair": m["char-hair.mdl"],
            "parts": [m[n] for n in ("char-chest.mdl", "char-arms.mdl", "char-legs.mdl",
                                     "char-feet.mdl")],
            "cape": m["char-cape.mdl"],
            "armour": {name: m[name] for name, _, _ in ARMOUR_PIECES},
            "more faces": [APPEARANCE_MODELS[n] for n in sorted(FACE_VARIANTS)],
            "more hair": [APPEARANCE_MODELS[n] for n in sorted(HAIR_VARIANTS)]}


def character(name):
    """The bytes of one of the local world's character files; models packed,
    as the file servers send them."""
    import combinemodels as cm
    import mdlbuild as mb
    import mdlpack as P
    if name in CHARACTER_TEXTURES:
        return character_picture(name)
    if name == CAPE_BASE_PICTURE[0]:
        return dxt5_dds(256, 128, lambda x, y: CAPE_BASE_PICTURE[2])
    if name == "char-skeleton.mdl":
        seqs, keys = character_sequences()
        bones = []
        for k, (_, parent, pivot) in enumerate(BONES):
            # The hierarchy word of a composite's base skeleton: the parent's
            # index + 1 (0 for the root); the combine turns it into stack pops.
            word = 0 if parent is None else parent + 1
            file_bytes = b"".join(P.f32(c * FIGURE_SCALE) for c in pivot) + P.u32(word)
            bones.append(P.packed_bone(file_bytes, r=keys[k]))
        # Link locations are relative to their bone's pivot: the head's.
        head = BONES[BONE["head"]][2]
        link = (P.u32(HEAD_LINK) + P.f32(0) + P.f32(0) +
                P.f32((HEAD_Z - head[2]) * FIGURE_SCALE) +
                P.u32(BONE["head"]) + P.u32(0))
        # One visibility switch (flag 0x80, after the sequences): the parts'
        # slot; its single key never switches them off.
        switches = P.u32(1) + P.u32(0) + P.u32(1) + P.u32(0) + P.u32(0)
        # The figure's own extents (radius, top, bottom): the character views
        # take its height from them (the camera's aim, overhead texts, shadow).
        reach, top = figure_extents()
        skel = bytearray(P.skeleton_pair(bones=bones, sequences=seqs, links=[link],
                                         bounds=((0, reach, top, 0.0),),
                                         sig=CHARACTER_SIG, extra=switches)[0])
        skel[8] |= 0x80 | 0x1  # the switches; marked for composites
        return P.packed_model(skeleton=bytes(skel))
    if name == "char-cape.mdl":
        # Stage type 3: the stage draws instance texture slot 2, the cape's.
        return packed_part(CAPE_BASE_PICTURE[1], [CAPE_PANEL], CAPE_DEPTH, stage_types=[3])
    if name in ARMOUR_PARTS:
        return armour_part(name)
    texture, pieces = CHARACTER_PARTS.get(name) or APPEARANCE_PARTS[name]
    return shaped_part(CHARACTER_TEXTURES[texture][0], pieces)


def shaped_part(texture_id, pieces, impostor=None):
    """A packed part of the local world's characters: closed shapes, each
    skinned to its bone (one vertex group a shape, flat normals), drawn from
    both sides with the texture file."""
    import mdlbuild as mb
    import mdlpack as P
    import worldart as art
    positions, normals, uvs, indices, groups, bones = [], [], [], [], [], []
    for bone_name, shape in pieces:
        first = len(positions)
        for pts, tuv in pShapeTris(shape):
            n = art.pack_normal(art.normal_of(*pts))
            base = len(positions)
            for p, t in zip(pts, tuv):
                positions.append(tuple(c * FIGURE_SCALE for c in p))
                normals.append(n)
                uvs.append((art.uv_word(t[0]), art.uv_word(t[1])))
            indices += [base, base + 1, base + 2, base, base + 2, base + 1]
        groups.append(len(positions) - first)
        bones.append(BONE[bone_name])
    mesh = P.packed_mesh(positions, normals, [uvs], indices, groups=groups,
                         group_bones=[1] * len(groups), bones=bones)
    geom = P.geometry_pair(meshes=[mesh], sig=CHARACTER_SIG, header_flags=0x1,
                           materials=((0, 0, 0, 0, [(0x1, 0, 0, 0, 0)]),), vis=[[(0, 0)]])[0]
    return P.packed_model(geometry=geom, textures=[mb.archive_name(texture_id)],
                          impostor=impostor)


def packed_part(texture_id, panels, depth=0.0, stage_types=None):
    """A packed part of the local world's characters: upright panels
    (x0, x1, z_top, z_bottom) at y = depth on bone 2, drawn from both sides
    with the texture file (or the stage types' instance slots)."""
    import combinemodels as cm
    import mdlbuild as mb
    import mdlpack as P
    positions, uvs, indices = [], [], []
    for x0, x1, top, bottom in panels:
        n = len(positions)
        corners = [(x0, depth, bottom), (x1, depth, bottom), (x1, depth, top), (x0, depth, top)]
        positions += [tuple(c * FIGURE_SCALE for c in p) for p in corners]
        uvs += [((0, 0), (1, 0)), ((1, 0), (1, 0)), ((1, 0), (0, 0)), ((0, 0), (0, 0))]
        indices += [n + i for i in cm.STRIP_INDICES + [0, 2, 1, 0, 3, 2]]
    # Normal (0, 1, 0) packed: a = (x + 1) * 32767.5, b = (y + 1) * 32767 / 2.
    normal = (int(round(32767.5)), 32767)
    mesh = P.packed_mesh(positions, [normal] * len(positions), [uvs], indices,
                         group_bones=(1,), bones=(2,))
    geom = P.geometry_pair(meshes=[mesh], sig=CHARACTER_SIG, header_flags=0x1,
                           materials=((0, 0, 0, 0, [(0x1, 0, 0, 0, 0)]),), vis=[[(0, 0)]],
                           stage_types=stage_types)[0]
    return P.packed_model(geometry=geom, textures=[mb.archive_name(texture_id)])


def seeds(folder):
    os.makedirs(folder, exist_ok=True)
    main, _ = write([{(1, 1): [1], (1, 11): [2, 3]}], [({}, {}), ({"kind": 14}, {0: 5, 1: 6})],
                    b"\x01")
    for name, data in (("one-zero", b"\x00"), ("main", main), ("world", world())):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("world", "character", "tests", "seeds"):
        sys.exit(__doc__)
    if sys.argv[1] in ("world", "character"):
        os.makedirs(os.path.dirname(os.path.abspath(sys.argv[2])), exist_ok=True)
        data = (world(files=character_files()) if sys.argv[1] == "world" else
                character(os.path.basename(sys.argv[2])))
        with open(sys.argv[2], "wb") as f:
            f.write(data)
    elif sys.argv[1] == "tests":
        tests(sys.argv[2])
    else:
        seeds(sys.argv[2])


if __name__ == "__main__":
    main()
