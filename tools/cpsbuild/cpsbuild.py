#!/usr/bin/env python3
"""Writer of composite data files (archive file 13290) from fields.

Layout: u8 race count; per race 11 professions x 20 lists, each list a u16
count and that many u16 composite ids; then composite entries up to the end:
a u32 header (bits 0-10 say which of the 11 values follow, lowest first;
bits 18-21 profession, 22-31 kind) and one u32 per set bit. Little-endian.

  cpsbuild.py world <out>      the local world's composite data file
  cpsbuild.py tests <folder>   the composite tests' files and CpsFixtures.inc
                               (the offsets the tests cut at)
  cpsbuild.py seeds <folder>   seeds of the composite data fuzz target
"""
import os
import struct
import sys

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


def world():
    """Three races, every profession: one skeleton, faces, hair and four body
    parts per sex, all with the local world's quad model as geometry."""
    quad = 0x3400
    composites = [({}, {})]  # entry 0 is not a usable composite
    def add(kind, values):
        composites.append(({"kind": kind}, values))
        return len(composites) - 1
    skeleton = add(0, {0: quad, 5: quad})
    face = add(1, {0: quad, 5: quad})
    hair = add(2, {0: quad, 5: quad})
    parts = [add(3 + k, {0: quad, 5: quad}) for k in range(4)]
    lists = {}
    for p in range(PROFESSIONS):
        lists[(p, 1)] = [skeleton]
        lists[(p, 2)] = [skeleton]
        for k, n in enumerate((3, 4, 5, 6)):
            lists[(p, n)] = [parts[k]]
        for n in (10, 11):
            lists[(p, n)] = [face]
        for n in (12, 13):
            lists[(p, n)] = [hair]
    data, _ = write([lists, lists, lists], composites)
    return data


def tga(width, height, pixel):
    """An uncompressed 32-bit TGA, rows from the top; pixel(x, y) gives 0xAARRGGBB."""
    out = bytearray(struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 32, 0x28))
    for y in range(height):
        for x in range(width):
            out += struct.pack("<I", pixel(x, y))
    return bytes(out)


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
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    lists_end = offsets[0]
    with open(os.path.join(folder, "CpsFixtures.inc"), "w") as f:
        f.write("// Written by tools/cpsbuild/cpsbuild.py.\n")
        f.write("constexpr uint32_t kMainSize = %d;\n" % len(main))
        f.write("constexpr uint32_t kMainListsEnd = %d;\n" % lists_end)
        f.write("constexpr uint32_t kMainEntry[] = {%s};\n" % ", ".join(str(o) for o in offsets))


def seeds(folder):
    os.makedirs(folder, exist_ok=True)
    main, _ = write([{(1, 1): [1], (1, 11): [2, 3]}], [({}, {}), ({"kind": 14}, {0: 5, 1: 6})],
                    b"\x01")
    for name, data in (("one-zero", b"\x00"), ("main", main), ("world", world())):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("world", "tests", "seeds"):
        sys.exit(__doc__)
    if sys.argv[1] == "world":
        os.makedirs(os.path.dirname(os.path.abspath(sys.argv[2])), exist_ok=True)
        with open(sys.argv[2], "wb") as f:
            f.write(world())
    elif sys.argv[1] == "tests":
        tests(sys.argv[2])
    else:
        seeds(sys.argv[2])


if __name__ == "__main__":
    main()
