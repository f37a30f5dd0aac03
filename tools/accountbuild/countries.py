#!/usr/bin/env python3
"""Writes a game-rule table file whose country table holds 196 two-letter
codes: the codes the account screens put first ("CA", "FR", "DE", "IT",
"ES", "GB", "US") sit at scattered rows among made-up codes ("0A".."7G"),
so that a list that does not sort them to the front is seen at once; one
row has no code. Its chapter table gives chapter c the label text 6100 + c
and the card text 6200 + c, which the account content lists name. Its
agreement table gives territory 3 version 10 in file 0x7100 + language.

Usage: countries.py output.bin
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "consttable"))
import build_consttable  # noqa: E402

# Row of each fixed code, in an order unlike the sorted one.
# Row 60 has no code, as a row the game data leaves empty.
FIXED = {3: "US", 17: "GB", 40: "ES", 60: "", 77: "IT", 101: "DE", 150: "FR", 195: "CA"}


def rows():
    filler = ("%d%s" % (i // 26, chr(ord("A") + i % 26)) for i in range(189))
    out = []
    for i in range(196):
        out.append([FIXED[i] if i in FIXED else next(filler)])
    return out


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    chapters = [[6100 + c, 6200 + c] for c in range(6)]
    eula = [[t, 0] + [0] * 11 for t in range(7)]
    eula[3] = [3, 10] + [0x7100 + language for language in range(11)]
    data = build_consttable.build(
        {"revision": 1, "tables": {"CNTY": rows(), "CHAP": chapters, "EULA": eula}})
    with open(argv[1], "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
