#!/usr/bin/env python3
"""Builds the client's text files from a text source.

Source: UTF-8 lines "<text id><tab><text>"; blank lines and lines starting
with '#' are skipped; in a text "\\n" is a line break and "\\\\" a backslash.
Placeholders ("%num1%", "%str1%", ...) and markup pass through as written.

Output: per range of 1024 text ids that holds a text, the file
"text-<range>.bin" (range = id div 1024, two digits or more), and
"text-empty.bin" for ranges without texts. A file is 1024 string records,
record s for text id range * 1024 + s, each {u16 record size (header
included), u16 character base 0, u8 bits per code 16, u8 0, the text as
UTF-16LE}, little-endian, no file header; an id without a text is a record
of its header alone.

Usage: textbuild.py source.txt out-folder
"""
import os
import struct
import sys

PER_FILE = 1024
HEADER = 6


def unescape(text, where):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\":
            nxt = text[i + 1:i + 2]
            if nxt == "n":
                out.append("\n")
            elif nxt == "\\":
                out.append("\\")
            else:
                raise ValueError("%s: unknown escape \\%s" % (where, nxt))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def read_source(path):
    texts = {}
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            where = "%s:%d" % (path, n)
            if "\t" not in line:
                raise ValueError("%s: needs <text id><tab><text>" % where)
            key, text = line.split("\t", 1)
            tid = int(key)
            if tid <= 0 or tid in texts:
                raise ValueError("%s: text id %d is 0 or repeated" % (where, tid))
            text = unescape(text, where)
            if any(ord(c) < 32 and c != "\n" for c in text) or len(text) > 30000:
                raise ValueError("%s: control character or text too long" % where)
            texts[tid] = text
    return texts


def record(text):
    payload = text.encode("utf-16-le")
    return struct.pack("<HHBB", HEADER + len(payload), 0, 16, 0) + payload


def build_range(texts, r):
    return b"".join(record(texts.get(r * PER_FILE + s, "")) for s in range(PER_FILE))


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    texts = read_source(argv[1])
    os.makedirs(argv[2], exist_ok=True)
    ranges = sorted({tid // PER_FILE for tid in texts})
    for r in ranges:
        with open(os.path.join(argv[2], "text-%02d.bin" % r), "wb") as f:
            f.write(build_range(texts, r))
    with open(os.path.join(argv[2], "text-empty.bin"), "wb") as f:
        f.write(build_range({}, 0))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
