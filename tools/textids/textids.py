#!/usr/bin/env python3
"""Lists the text ids that the program's code names.

Usage: textids.py <source folder> <output file>

A text id is named by a constant whose name starts with kText or kTxt (not
the colours, styles, fonts, layers and counts that share the prefix), or as
the first argument of TextEncodeId or TextEncodeFmt. The output has one line
per id: the id, a tab and the first place that names it (path:line).
"""
import os
import re
import sys

CONSTANT = re.compile(r"\b(k(?:Text|Txt)(?!ure)[A-Za-z0-9_]*)\s*=\s*(0x[0-9a-fA-F]+|\d+)u?\b")
CALL = re.compile(r"\bTextEncode(?:Id|Fmt)\(\s*(0x[0-9a-fA-F]+|\d+)u?\s*[,)]")
# Names of the prefix that are no text ids.
NOT_TEXT = re.compile(r"(Colou?r|Style|Font|Look|Layer|Normal|Highlight|Disabled|StringsPerFile|Chars|"
                      r"Child|Size|Flags|Max|Count)$")
# Constants of this value are the "no text" id and the empty start of a text.
NO_TEXT = {0, 100267}


def scan(root):
    ids = {}
    for folder, dirs, files in os.walk(root):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    code = line.split("//", 1)[0]
                    found = [(m.group(2), m.group(1)) for m in CONSTANT.finditer(code)]
                    found += [(m.group(1), "") for m in CALL.finditer(code)]
                    for value, constant in found:
                        if constant and (constant == "kText" or NOT_TEXT.search(constant)):
                            continue
                        text_id = int(value, 0)
                        if text_id in NO_TEXT or text_id >= 0x1000000:  # no id: a colour word
                            continue
                        where = "%s:%d" % (os.path.relpath(path, os.path.dirname(root)), number)
                        ids.setdefault(text_id, where)
    return ids


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    ids = scan(argv[1])
    with open(argv[2], "w", encoding="utf-8") as out:
        for text_id in sorted(ids):
            out.write("%d\t%s\n" % (text_id, ids[text_id]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
