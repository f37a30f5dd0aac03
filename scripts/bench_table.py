#!/usr/bin/env python3
"""The table of scripts/bench: each figure is the library's (or plain file
access') time over the program's, both read from Google Benchmark's JSON
rows and converted to one unit first. A figure prints its two sides with
their units beside the ratio; a side that is missing, failed or carries no
known unit is an error, not a ratio."""
import json
import os
import sys

# Nanoseconds per unit, as Google Benchmark names its time units.
UNITS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


class BenchError(Exception):
    pass


def load(path):
    # The fastest repetition of each benchmark, by its CPU time in one unit.
    rows = {}
    with open(path) as f:
        for b in json.load(f)["benchmarks"]:
            if b.get("run_type", "iteration") != "iteration":
                continue
            key = b.get("run_name", b["name"])
            if key not in rows or side_ns(b, key) < side_ns(rows[key], key):
                rows[key] = b
    return rows


def side_ns(row, name):
    if row.get("error_occurred"):
        raise BenchError("%s failed: %s" % (name, row.get("error_message", "no message")))
    unit = row.get("time_unit")
    if unit not in UNITS:
        raise BenchError("%s has no known time unit (%r)" % (name, unit))
    if "cpu_time" not in row:
        raise BenchError("%s has no CPU time" % name)
    return float(row["cpu_time"]) * UNITS[unit]


def side(rows, name):
    if name not in rows:
        raise BenchError("%s is missing" % name)
    row = rows[name]
    value = float(row["cpu_time"])
    shown = "%.4g" % value if abs(value) < 1e4 else "%.0f" % value
    return side_ns(row, name), "%s %s" % (shown, row["time_unit"])


def ratio(rows, lib, own):
    """(library time / program time, "library / program" with units)."""
    lib_ns, lib_text = side(rows, lib)
    own_ns, own_text = side(rows, own)
    if own_ns <= 0:
        raise BenchError("%s took no time" % own)
    return lib_ns / own_ns, "%s / %s" % (lib_text, own_text)


def main(out):
    def rows(name):
        try:
            return load(os.path.join(out, name + ".json"))
        except (OSError, ValueError, KeyError) as e:
            print("bench: %s unreadable: %s" % (name, e), file=sys.stderr)
            return {}

    cmp, crc, arc = rows("CmpBench"), rows("CrcBench"), rows("ArchiveBench")
    mdl, mapl, trn = rows("MdlLoadBench"), rows("MapLoadBench"), rows("TrnBench")
    world = rows("WorldBench")
    table = [
        ("CmpCompress vs zlib deflate (level 6), game / text",
         [(cmp, "BM_ZlibDeflate/0", "BM_CmpCompress/0"), (cmp, "BM_ZlibDeflate/1", "BM_CmpCompress/1")],
         "≥ 1.0× on both"),
        ("CmpDecompress vs zlib inflate, game / text",
         [(cmp, "BM_ZlibInflate/0", "BM_CmpDecompress/0"), (cmp, "BM_ZlibInflate/1", "BM_CmpDecompress/1")],
         "≥ 1.5× on both"),
        ("CRC-32 vs zlib crc32, 4 KiB / 1 MiB",
         [(crc, "BM_ZlibCrc32/4096", "BM_CrcCompute/4096"),
          (crc, "BM_ZlibCrc32/1048576", "BM_CrcCompute/1048576")], "≥ 1.0×"),
        ("  (portable CRC-32 path, 4 KiB / 1 MiB)",
         [(crc, "BM_ZlibCrc32/4096", "BM_CrcPortable/4096"),
          (crc, "BM_ZlibCrc32/1048576", "BM_CrcPortable/1048576")], ""),
        ("model load (20,000 triangles, skeleton) vs copying its bytes",
         [(mdl, "BM_MdlCopy", "BM_MdlLoad")], "≥ 0.25×"),
        ("  (its steps vs the copy: expansion of the packed model / vertex building / instance set-up)",
         [(mdl, "BM_MdlCopy", "BM_MdlExpand"), (mdl, "BM_MdlCopy", "BM_MdlVertices"),
          (mdl, "BM_MdlCopy", "BM_MdlInstance")], "measured"),
        ("map load (64 chunks) from the archive vs reading its stream",
         [(mapl, "BM_MapRead", "BM_MapLoad")], "≥ 0.2×"),
        ("terrain frame (6144² cells, walking camera) vs one pass over its heights",
         [(trn, "BM_TrnHeightPass", "BM_TrnFrame")], "≥ 40× (2 ms against a pass of about 80 ms)"),
        ("explorable area frame (terrain, zones, props, water, sky; walking camera) vs one pass over its heights",
         [(world, "BM_WorldHeightPass", "BM_WorldFrame")], "measured"),
        ("explorable area load (expansion and load) vs reading its packed bytes",
         [(world, "BM_WorldRead", "BM_WorldLoad")], "measured"),
    ]
    failed = False
    lines = []
    for label, figures, goal in table:
        shown = []
        for r, lib, own in figures:
            try:
                value, sides = ratio(r, lib, own)
                shown.append("%.2f× (%s)" % (value, sides))
            except BenchError as e:
                failed = True
                shown.append("error: %s" % e)
        lines.append((label, "; ".join(shown), goal))

    archive, counts = None, None
    for name, row in arc.items():
        if name.startswith("Archive_Write/streams:8/") and "vs_files" in row:
            archive = "%.2f× (wall time, plain files / archive)" % row["vs_files"]
            counts = "%.2f writes/stream, %.0f flushes/commit, %.3f bytes written/byte" % (
                row["writes_per_stream"], row["flushes_per_commit"], row["written_per_byte"])
    if archive is None:
        failed = True
        archive = "error: Archive_Write/streams:8 is missing"
    lines.insert(4, ("archive store, 8 streams of 4 MiB durably, vs plain files", archive, "≥ 0.8×"))

    # "read N bytes: plain X us/request, pool Y us/request, ratio R" per size.
    reads = "not measured"
    try:
        shown = []
        with open(os.path.join(out, "FileReadBench.txt")) as f:
            for line in f:
                w = line.replace(",", " ").split()
                if w[:1] == ["read"] and "plain" in w and "pool" in w:
                    plain, pool = w[w.index("plain") + 1:w.index("plain") + 3], w[w.index("pool") + 1:w.index("pool") + 3]
                    unit = plain[1].split("/")[0]
                    if unit not in UNITS or pool[1] != plain[1]:
                        failed = True
                        shown.append("error: read times in %s and %s" % (plain[1], pool[1]))
                        continue
                    shown.append("%.2f× (%s %s / %s %s)" % (float(plain[0]) / float(pool[0]), plain[0], unit, pool[0], unit))
        if shown:
            reads = "; ".join(shown)
    except OSError:
        pass
    except (ValueError, IndexError):
        failed = True
        reads = "error: FileReadBench.txt unreadable"
    lines.append(("asynchronous file reads under Wine, 4 KiB / 1 MiB", reads, "≥ 0.2× / ≥ 0.9×"))

    start = "not measured"
    try:
        with open(os.path.join(out, "StartLogin.txt")) as f:
            times = sorted(int(v) for v in f.read().split())
        if times:
            start = "%d ms (median of %d starts, %d to %d ms)" % (
                times[len(times) // 2], len(times), times[0], times[-1])
    except (OSError, ValueError):
        pass
    lines.append(("start to the login screen under Wine (warm archive, local world)", start, "≤ 1500 ms"))

    width = max(len(t[0]) for t in lines)
    print("%-*s  %s  [%s]" % (width, "figure", "program/library (library / program)", "goal"))
    print("-" * (width + 40))
    for label, shown, goal in lines:
        print("%-*s  %s%s" % (width, label, shown, "  [%s]" % goal if goal else ""))
    if counts:
        print("archive commit of the 8 streams: " + counts)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
