#!/usr/bin/env python3
"""Builds the game-rule table file that the client loads at start-up.

Input: a JSON file {"revision": n, "tables": {"SKIL": [[w0, w1, ...], ...], ...}}
where every row is a list of u32 words (floats may be given as {"f32": x}).
Output: a chunk file ("ffvh" header, type 8) with a 'CTVR' chunk
{u32 version 1, u32 revision} and one chunk per table
{u32 words per row, u32 row count, rows of u32 words}, little-endian.

The table list below must match the client's (src/client/game/ConstTable.h);
the builder refuses a table of another shape rather than write a file the
client would refuse.

Usage: build_consttable.py input.json output.bin
"""
import json
import struct
import sys

VERSION = 1
RIFF_TYPE = 8  # the chunk type the download path stores as received

# id: (words per row, rows, pool)
TABLES = {
    "EFCT": (4, 2077, False), "SKIL": (40, 3410, False), "MAPS": (31, 877, False),
    "HERO": (6, 38, False), "TITL": (4, 48, False), "STOR": (11, 100, False),
    "FONT": (19, 120, False), "TSTY": (7, 15, False), "AURA": (2, 44, False),
    "GLOW": (2, 11, False), "STRK": (4, 12, False), "NPCB": (4, 8, False),
    "ATTR": (3, 51, False), "PROF": (2, 11, False), "FACT": (1, 4, False),
    "CHAP": (2, 6, False), "MCHP": (5, 6, False), "WRLD": (12, 8, False),
    "CNTY": (1, 196, False), "USST": (1, 61, False), "EULA": (13, 7, False),
    "TCOL": (7, 8, False), "DYER": (2, 700, False), "DYEN": (1, 14, False),
    "CADJ": (6, 16, False), "CPSH": (2, 9, False), "CPPT": (1, 32, False),
    "CPEM": (1, 174, False), "APPC": (1, 528, False), "ACCT": (2, 10, False),
    "MATL": (3, 41, False), "IDEF": (2, 330, False), "PVPI": (9, 340, False),
    "PVPU": (10, 390, False), "PVPM": (1, 8192, True), "FEAT": (4, 13, False),
    "CRED": (5, 209, True), "WMAP": (2, 6, False), "WMID": (1, 877, True),
    "KEYN": (1, 262, False), "TLNG": (99, 18, False), "KEYD": (1, 117, False),
    "HCLR": (3, 243, False), "SCLR": (3, 161, False), "HCLG": (2, 88, False),
    "SCLG": (2, 88, False), "DTNT": (5, 14, False), "APCN": (4, 11, False),
    "OPTG": (2, 198, False), "OPTV": (1, 4096, True), "CSTB": (44, 23, False),
    "CSTH": (11, 59, False), "CBRG": (2, 1056, False), "CBRR": (4, 4096, True),
    "WEEK": (1, 15, False), "FORM": (5, 1513, False), "FMAT": (4, 8192, True),
    "BOOK": (7, 33, False), "BPAG": (4, 4096, True), "ACPR": (1, 256, False),
    "WIMR": (2, 24, False), "WIMG": (1, 65536, True), "KEYH": (1, 262, False),
}


def word(value):
    if isinstance(value, dict) and "f32" in value:
        return struct.unpack("<I", struct.pack("<f", float(value["f32"])))[0]
    if isinstance(value, str) and len(value) <= 4:  # a short code, first letter lowest
        return int.from_bytes(value.encode("ascii").ljust(4, b"\0"), "little")
    value = int(value)
    if not 0 <= value <= 0xFFFFFFFF:
        raise ValueError("word out of range: %r" % value)
    return value


def chunk(cid, payload):
    return cid.encode("ascii") + struct.pack("<I", len(payload)) + payload


def build(source):
    out = b"ffvh" + bytes([RIFF_TYPE])
    out += chunk("CTVR", struct.pack("<II", VERSION, int(source.get("revision", 0))))
    for cid, rows in sorted(source.get("tables", {}).items()):
        if cid not in TABLES:
            raise ValueError("unknown table %s" % cid)
        words, count, pool = TABLES[cid]
        if (len(rows) > count) if pool else (len(rows) != count):
            raise ValueError("table %s needs %s%d rows, has %d" %
                             (cid, "at most " if pool else "", count, len(rows)))
        body = struct.pack("<II", words, len(rows))
        for i, row in enumerate(rows):
            if len(row) != words:
                raise ValueError("table %s row %d needs %d words" % (cid, i, words))
            body += struct.pack("<%dI" % words, *[word(v) for v in row])
        if len(rows) == 0 and not pool:
            continue
        out += chunk(cid, body)
    return out


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        source = json.load(f)
    data = build(source)
    with open(argv[2], "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
