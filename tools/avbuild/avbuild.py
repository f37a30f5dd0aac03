#!/usr/bin/env python3
"""Writes the agent-view tests' model files from their fields, through the
model writer of tools/mdlbuild.

    avbuild.py tests <folder>

av-aligned.mdl: a quad whose skeleton's second flags word is 8 (the model asks
for ground alignment), with link locations 0x31 (two) and 0x32 (one) and one
sequence (animation id 0x7001, ticks 0 to 100000) holding the events
(tick 20000, id 5), (tick 45000, id 9), (tick 70000, id 5).
av-upright.mdl: the same with a second flags word of 0x10 (no alignment).
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "mdlbuild"))
import mdlbuild as mb  # noqa: E402

LINKS = [(0x31, 1.0, 2.0, 3.0, 0, 0), (0x31, 4.0, 5.0, 6.0, 0, 0), (0x32, 7.0, 8.0, 9.0, 0, 0)]
TAGS = [(20000, 5), (45000, 9), (70000, 5)]


def av_model(anim_flags):
    seq = mb.sequence(anim_id=0x7001, start=0, end=100000, first_tag=0, end_tag=len(TAGS))
    skel = mb.skeleton(anim_flags=anim_flags, links=LINKS, tags=TAGS, sequences=[seq])
    return mb.basic_model(skel=skel)


def tests(folder):
    os.makedirs(folder, exist_ok=True)
    for name, data in (("av-aligned.mdl", av_model(0x8)), ("av-upright.mdl", av_model(0x10))):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def main():
    if len(sys.argv) != 3 or sys.argv[1] != "tests":
        sys.exit(__doc__)
    tests(sys.argv[2])


if __name__ == "__main__":
    main()
