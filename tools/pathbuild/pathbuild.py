#!/usr/bin/env python3
"""Writer of expanded Path chunks for the path tests and benchmarks.

Each fixture is a set of planes of trapezoids (horizontal tops and bottoms)
laid out in bands. The writer derives the neighbours, a point-location graph
(point nodes between bands, segment nodes along trapezoid sides), portals,
the plane owners, the obstacle grid and the checksum, and writes the chunk
field by field. Beside each chunk it writes the expected answers, computed
here by brute force: which trapezoid holds a point, whether a route exists
(breadth-first search) and the shortest route length (visibility graph).

    pathbuild.py <folder>            all fixtures, damaged variants included
    pathbuild.py <folder> seeds      only the fuzz seeds (<folder>/<name>)
"""

import heapq
import math
import os
import random
import struct
import sys
import zlib

MAGIC = 0xEEFE704C
NONE = 0xFFFFFFFF
NO_PORTAL = 0xFFFF


def f32(v):
    return struct.unpack("<f", struct.pack("<f", v))[0]


class Trap:
    def __init__(self, top, bottom, tlx, trx, blx=None, brx=None):
        self.top, self.bottom = float(top), float(bottom)
        self.tlx, self.trx = float(tlx), float(trx)
        self.blx = float(tlx if blx is None else blx)
        self.brx = float(trx if brx is None else brx)
        self.left_portal = NO_PORTAL
        self.right_portal = NO_PORTAL
        self.upper = []
        self.lower = []

    def contains(self, x, y):
        if not (self.bottom < y < self.top):
            return False
        left = (self.blx - self.tlx) * (y - self.top) - (x - self.tlx) * (self.bottom - self.top)
        right = (self.brx - self.trx) * (y - self.top) - (x - self.trx) * (self.bottom - self.top)
        return left >= 0 and right <= 0

    def corners(self):
        return [(self.tlx, self.top), (self.trx, self.top), (self.brx, self.bottom),
                (self.blx, self.bottom)]

    def edge_dist(self, x, y):
        best = math.inf
        c = self.corners()
        for i in range(4):
            best = min(best, seg_dist(x, y, c[i], c[(i + 1) % 4]))
        return best


def seg_dist(px, py, a, b):
    ex, ey = b[0] - a[0], b[1] - a[1]
    ll = ex * ex + ey * ey
    t = 0.0 if ll == 0 else max(0.0, min(1.0, ((px - a[0]) * ex + (py - a[1]) * ey) / ll))
    dx, dy = px - (a[0] + t * ex), py - (a[1] + t * ey)
    return math.hypot(dx, dy)


class Portal:
    def __init__(self, other, pid, run, sides=1):
        self.other, self.pid, self.run, self.sides = other, pid, run, sides


class Plane:
    def __init__(self, traps, seeds=()):
        self.traps = traps
        self.seeds = list(seeds)
        self.portals = []

    def add_portal(self, trap, side, other, pid, sides=1):
        index = len(self.portals)
        self.portals.append(Portal(other, pid, [trap], sides))
        if side == "left":
            self.traps[trap].left_portal = index
        else:
            self.traps[trap].right_portal = index


def link_neighbours(plane):
    traps = plane.traps
    for t in traps:
        t.upper, t.lower = [], []
    for i, t in enumerate(traps):
        for j, u in enumerate(traps):
            if u.bottom == t.top and min(t.trx, u.brx) - max(t.tlx, u.blx) > 0:
                t.upper.append(j)
            if u.top == t.bottom and min(t.brx, u.trx) - max(t.blx, u.tlx) > 0:
                t.lower.append(j)
        t.upper.sort(key=lambda j: traps[j].blx)
        t.lower.sort(key=lambda j: traps[j].tlx)
        assert len(t.upper) <= 2 and len(t.lower) <= 2, "at most two neighbours a side"


class Graph:
    """The point-location graph of a plane: tables of the three node kinds."""

    def __init__(self):
        self.vertices = []
        self.segments = []  # (a, b, left ref, right ref)
        self.points = []    # (vertex, above ref, below ref)
        self.leaves = []    # trapezoid index

    def vertex(self, x, y):
        self.vertices.append((x, y))
        return len(self.vertices) - 1

    def leaf(self, t):
        self.leaves.append(t)
        return 0x80000000 + len(self.leaves) - 1

    def segment(self, a, b):
        self.segments.append([a, b, NONE, NONE])
        return len(self.segments) - 1

    def point(self, v):
        self.points.append([v, NONE, NONE])
        return len(self.points) - 1


def build_band(g, traps, idx):
    """Segment nodes along the sides of a band's trapezoids sorted by x. The
    sides run from top to bottom, so a point right of a side has cross > 0."""
    if not idx:
        return NONE
    m = len(idx) // 2
    t = traps[idx[m]]
    node = g.segment(g.vertex(t.tlx, t.top), g.vertex(t.blx, t.bottom))
    inner = g.segment(g.vertex(t.trx, t.top), g.vertex(t.brx, t.bottom))
    g.segments[inner][2] = g.leaf(idx[m])
    g.segments[inner][3] = build_band(g, traps, idx[m + 1:])
    g.segments[node][2] = build_band(g, traps, idx[:m])
    g.segments[node][3] = inner
    return node


def build_bands(g, traps, bands):
    if not bands:
        return NONE
    m = len(bands) // 2
    (top, bottom), idx = bands[m]
    upper = g.point(g.vertex(-1.0e9, top))
    lower = g.point(g.vertex(-1.0e9, bottom))
    g.points[upper][1] = build_bands(g, traps, bands[:m])
    g.points[upper][2] = 0x40000000 + lower
    g.points[lower][1] = build_band(g, traps, sorted(idx, key=lambda i: traps[i].tlx))
    g.points[lower][2] = build_bands(g, traps, bands[m + 1:])
    return 0x40000000 + upper


def build_graph(plane, root_kind):
    g = Graph()
    traps = plane.traps
    groups = {}
    for i, t in enumerate(traps):
        groups.setdefault((t.top, t.bottom), []).append(i)
    bands = sorted(groups.items(), key=lambda kv: -kv[0][0])
    for (a, b) in zip(bands, bands[1:]):
        assert a[0][1] >= b[0][0], "bands must not overlap"
    if root_kind == 2:
        assert len(traps) == 1
        g.leaf(0)
        return g, 2
    root = build_bands(g, traps, bands)
    # The root must be entry 0 of its table: the outermost point node is the
    # last one made, so swap it to the front.
    r = root - 0x40000000
    swap_point(g, 0, r)
    return g, 1


def swap_point(g, a, b):
    if a == b:
        return
    g.points[a], g.points[b] = g.points[b], g.points[a]

    def fix(ref):
        if ref == 0x40000000 + a:
            return 0x40000000 + b
        if ref == 0x40000000 + b:
            return 0x40000000 + a
        return ref

    for s in g.segments:
        s[2], s[3] = fix(s[2]), fix(s[3])
    for p in g.points:
        p[1], p[2] = fix(p[1]), fix(p[2])


def section(tag, payload, length=None):
    return struct.pack("<BI", tag, len(payload) if length is None else length) + payload


def write_map(plane, mut, p):
    g, root_kind = build_graph(plane, getattr(plane, "root_kind", 1))
    traps = plane.traps
    plist = []
    runs = []
    for portal in plane.portals:
        runs.append((len(portal.run), len(plist)))
        plist.extend(portal.run)
    counts = [len(plane.seeds), len(g.vertices), len(traps), len(g.segments), len(g.points),
              len(g.leaves), len(plane.portals), len(plist)]
    out = section(0, struct.pack("<8I", *counts))
    seeds = b"".join(struct.pack("<ff", x, y) for x, y in plane.seeds)
    # The seed section declares 16 bytes a seed and holds 8.
    out += section(11, seeds, 16 * len(plane.seeds))
    out += section(1, b"".join(struct.pack("<ff", x, y) for x, y in g.vertices))
    recs = b""
    for i, t in enumerate(traps):
        nb = (t.upper + [NONE, NONE])[:2] + (t.lower + [NONE, NONE])[:2]
        if mut == "bad-neighbour" and p == 0 and i == 0:
            nb[0] = len(traps)
        lp = t.left_portal
        if mut == "bad-portal-index" and p == 0 and i == 0:
            lp = len(plane.portals)
        top, tlx = t.top, t.tlx
        if mut == "bounds-inverted" and p == 0 and i == 0:
            top = t.bottom - 1
        if mut == "nan-bound" and p == 0 and i == 0:
            tlx = float("nan")
        recs += struct.pack("<4IHH6f", *nb, lp, t.right_portal, top, t.bottom, tlx, t.trx,
                            t.blx, t.brx)
    out += section(2, recs, len(recs) - 1 if (mut == "short-length" and p == 0) else None)
    out += section(3, struct.pack("<B", 3 if (mut == "root-kind" and p == 0) else root_kind))
    segs = b""
    for i, (a, b, l, r) in enumerate(g.segments):
        if p == 0 and i == 0:
            if mut == "bad-child":
                l = len(g.segments)
            if mut == "bad-leaf-ref":
                l = 0x80000000 + len(g.leaves)
            if mut == "bad-vertex":
                a = len(g.vertices)
        segs += struct.pack("<4I", a, b, l, r)
    out += section(4, segs)
    pts = b""
    for i, (v, above, below) in enumerate(g.points):
        if mut == "bad-point-child" and p == 0 and i == 0:
            above = 0x40000000 + len(g.points)
        pts += struct.pack("<3I", v, above, below)
    out += section(5, pts)
    leaves = list(g.leaves)
    if mut == "bad-leaf" and p == 0:
        leaves[0] = len(traps)
    out += section(6, b"".join(struct.pack("<I", t) for t in leaves))
    if mut == "bad-list" and p == 0:
        plist = [len(traps)] + plist[1:]
    out += section(10, b"".join(struct.pack("<I", t) for t in plist))
    prec = b""
    for i, (portal, (n, start)) in enumerate(zip(plane.portals, runs)):
        other = portal.other
        if mut == "bad-run" and p == 0 and i == 0:
            n = len(plist) + 1
        if mut == "bad-other-plane" and p == 0 and i == 0:
            other = 0xFFF
        prec += struct.pack("<4HB", n, start, other, portal.pid, portal.sides)
    out += section(9, prec)
    return out


def obstacle_block(rect, circles):
    minx, miny, maxx, maxy = rect
    cols = math.ceil((maxx - minx) / 1024)
    rows = math.ceil((maxy - miny) / 1024)
    cells = [[] for _ in range(cols * rows)]
    for (x, y, r) in circles:
        if r == 0:
            continue
        bx0, by0 = max(x - r - 100, minx), max(y - r - 100, miny)
        bx1, by1 = min(x + r + 100, maxx), min(y + r + 100, maxy)
        if bx0 >= bx1 or by0 >= by1:
            continue
        for row in range(math.floor((maxy - by1) / 1024), math.ceil((maxy - by0) / 1024)):
            for col in range(math.floor((bx0 - minx) / 1024), math.ceil((bx1 - minx) / 1024)):
                cells[row * cols + col].append((x, y, r))
    return cols, rows, cells


def write_obstacles(block, mut):
    cols, rows, cells = block
    entries = []
    head = b""
    for i, c in enumerate(cells):
        count = len(c)
        first = len(entries)
        if mut == "obstacle-run" and i == 0:
            count = sum(len(k) for k in cells) + 1
            first = 0
        head += struct.pack("<BH", count, first)
        entries.extend(c)
    out = struct.pack("<3H", cols, rows, len(entries)) + head
    out += b"".join(struct.pack("<3f", *e) for e in entries)
    return out


class Fixture:
    def __init__(self, name, planes, owners, rect, circles=(), value=7):
        self.name, self.planes, self.owners = name, planes, owners
        self.rect, self.circles, self.value = rect, list(circles), value
        for plane in planes:
            link_neighbours(plane)


def write_chunk(fx, mut=None):
    value = 0xFFFFFFFF if mut == "header-v-ffffffff" else fx.value
    magic = MAGIC + 1 if mut == "bad-magic" else MAGIC
    hsize = 11 if mut == "bad-header-size" else 12
    out = struct.pack("<3I", magic, hsize, value)
    ground = fx.planes[0].seeds
    out += section(7, struct.pack("<H", len(ground)) +
                   b"".join(struct.pack("<ff", x, y) for x, y in ground))
    maps = struct.pack("<I", len(fx.planes))
    planes = list(fx.planes)
    for p, plane in enumerate(planes):
        maps += write_map(plane, mut, p)
    if mut == "linked-twice":
        # A second partner for the portal of plane 0 that plane 1 already took.
        extra = Plane([Trap(10, 0, 0, 10)])
        extra.portals.append(Portal(0, fx.planes[0].portals[0].pid, [0]))
        link_neighbours(extra)
        maps = struct.pack("<I", len(planes) + 1) + maps[4:] + write_map(extra, None, 9)
    out += section(9 if mut == "bad-tag" else 8, maps)
    owners = list(fx.owners)
    if mut == "linked-twice":
        owners = owners + [5]
    if mut == "owners-none":
        owners = []
    if mut == "owners-too-many":
        owners = owners + [1] * (len(planes) + 1 - len(owners))
    out += section(12, struct.pack("<H", len(owners)) +
                   b"".join(struct.pack("<H", o) for o in owners))
    obstacles = write_obstacles(obstacle_block(fx.rect, fx.circles), mut)
    out += section(13, obstacles)
    checksum = zlib.crc32(maps) ^ zlib.crc32(obstacles)
    out += section(14, struct.pack("<IB", checksum, 1 if mut == "checksum-mismatch" else 0))
    out += section(255, b"")
    return out


# ---- The expected answers ---------------------------------------------------------

def clip_interval(t, a, b):
    """Parameter interval of the segment a-b inside the convex trapezoid."""
    lo, hi = 0.0, 1.0
    c = t.corners()
    dx, dy = b[0] - a[0], b[1] - a[1]
    for i in range(4):
        p, q = c[i], c[(i + 1) % 4]
        ex, ey = q[0] - p[0], q[1] - p[1]
        if ex == 0 and ey == 0:
            continue
        # Inside lies right of each clockwise edge: cross(e, x - p) <= 0.
        f0 = ex * (a[1] - p[1]) - ey * (a[0] - p[0])
        fd = ex * dy - ey * dx
        if abs(fd) < 1e-12:
            if f0 > 1e-6:
                return None
            continue
        t_ = -f0 / fd
        if fd > 0:
            hi = min(hi, t_ + 1e-9)
        else:
            lo = max(lo, t_ - 1e-9)
        if lo > hi:
            return None
    return (lo, hi)


def segment_inside(traps, a, b):
    ivs = sorted(i for i in (clip_interval(t, a, b) for t in traps) if i is not None)
    reach = 0.0
    for lo, hi in ivs:
        if lo > reach + 1e-7:
            return False
        reach = max(reach, hi)
    return reach >= 1.0 - 1e-7


def shortest(traps, corner_graph, corners, a, b):
    if segment_inside(traps, a, b):
        return math.dist(a, b)
    n = len(corners)
    dist = [math.inf] * (n + 1)
    heap = []
    for i, c in enumerate(corners):
        if segment_inside(traps, a, c):
            dist[i] = math.dist(a, c)
            heapq.heappush(heap, (dist[i], i))
    to_goal = [segment_inside(traps, c, b) for c in corners]
    best = math.inf
    while heap:
        d, i = heapq.heappop(heap)
        if d > dist[i] or d >= best:
            continue
        if to_goal[i]:
            best = min(best, d + math.dist(corners[i], b))
        for j, w in corner_graph[i]:
            if d + w < dist[j]:
                dist[j] = d + w
                heapq.heappush(heap, (dist[j], j))
    return best


def corner_graph(traps):
    corners = sorted({c for t in traps for c in t.corners()})
    graph = [[] for _ in corners]
    for i in range(len(corners)):
        for j in range(i + 1, len(corners)):
            if segment_inside(traps, corners[i], corners[j]):
                w = math.dist(corners[i], corners[j])
                graph[i].append((j, w))
                graph[j].append((i, w))
    return corners, graph


def reachable(plane, i, j):
    seen, queue = {i}, [i]
    while queue:
        k = queue.pop()
        for n in plane.traps[k].upper + plane.traps[k].lower:
            if n not in seen:
                seen.add(n)
                queue.append(n)
    return j in seen


def locate(plane, x, y):
    found = [i for i, t in enumerate(plane.traps) if t.contains(x, y)]
    return found[0] if found else -1


def write_answers(fx, path, rng, routes=0, samples=200):
    lines = []
    for p, plane in enumerate(fx.planes):
        for i, t in enumerate(plane.traps):
            lines.append("trap %d %d %r %r %r %r %r %r" % (p, i, t.top, t.bottom, t.tlx, t.trx,
                                                          t.blx, t.brx))
    for p, plane in enumerate(fx.planes):
        if getattr(plane, "root_kind", 1) == 2:
            continue  # a lone leaf answers every point of its plane
        xs = [c[0] for t in plane.traps for c in t.corners()]
        ys = [c[1] for t in plane.traps for c in t.corners()]
        made = 0
        while made < samples:
            x = f32(rng.uniform(min(xs) - 100, max(xs) + 100))
            y = f32(rng.uniform(min(ys) - 100, max(ys) + 100))
            d = min(t.edge_dist(x, y) for t in plane.traps)
            inside = locate(plane, x, y)
            if d < 0.05:
                continue  # too close to an edge to tell by eye
            if inside >= 0:
                lines.append("locate %d %r %r %d" % (p, x, y, inside))
            elif d < 45 or d > 55:
                lines.append("near %d %r %r %d" % (p, x, y, 1 if d < 50 else 0))
            else:
                continue
            made += 1
    if routes:
        plane = fx.planes[0]
        corners, graph = corner_graph(plane.traps)
        made = 0
        while made < routes:
            pts = []
            for _ in range(2):
                k = rng.randrange(len(plane.traps))
                t = plane.traps[k]
                y = f32(rng.uniform(t.bottom + 1, t.top - 1))
                f = (t.top - y) / (t.top - t.bottom)
                lx = t.tlx + f * (t.blx - t.tlx)
                rx = t.trx + f * (t.brx - t.trx)
                if rx - lx < 2:
                    break
                pts.append((k, f32(rng.uniform(lx + 1, rx - 1)), y))
            if len(pts) < 2:
                continue
            (i, x0, y0), (j, x1, y1) = pts
            if not (plane.traps[i].contains(x0, y0) and plane.traps[j].contains(x1, y1)):
                continue
            ok = reachable(plane, i, j)
            length = shortest(plane.traps, graph, corners, (x0, y0), (x1, y1)) if ok else 0.0
            lines.append("route 0 %r %r %r %r %d %r" % (x0, y0, x1, y1, 1 if ok else 0, length))
            made += 1
    lines += obstacle_answers(fx, rng)
    lines += grid_answer(fx)
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def obstacle_answers(fx, rng):
    if not fx.circles:
        return []
    minx, miny, maxx, maxy = fx.rect
    cols, rows, cells = obstacle_block(fx.rect, fx.circles)
    lines = ["entries %d" % sum(len(c) for c in cells)]
    live = [c for c in fx.circles if c[2] != 0]
    pts = [(x + dx, y) for (x, y, r) in fx.circles for dx in (0, r, r - 0.5, r + 0.5)]
    pts += [(minx, 500), (maxx, 500), (1500, maxy)]
    pts += [(f32(rng.uniform(minx, maxx)), f32(rng.uniform(miny, maxy))) for _ in range(300)]
    for (x, y) in pts:
        x, y = f32(x), f32(y)
        inside = minx < x < maxx and miny < y < maxy and any(
            (x - cx) ** 2 + (y - cy) ** 2 < r * r for (cx, cy, r) in live)
        lines.append("obst %r %r %d" % (x, y, 1 if inside else 0))
    sweeps = [(100, 1600, 1, 0, 10)]
    for _ in range(300):
        a = rng.uniform(0, 2 * math.pi)
        s_ = rng.choice([1.0, 2.5])
        sweeps.append((f32(rng.uniform(minx, maxx)), f32(rng.uniform(miny, maxy)),
                       f32(s_ * math.cos(a)), f32(s_ * math.sin(a)), f32(rng.uniform(0, 50))))
    for (ox, oy, dx, dy, rad) in sweeps:
        best, hit = math.inf, None
        for (cx, cy, r) in live:
            wx, wy = ox - cx, oy - cy
            b = wx * dx + wy * dy
            if b >= 0:
                continue
            c = wx * wx + wy * wy - (rad + r) ** 2
            if c < 0:
                best, hit = 0.0, (cx, cy, r)
                break
            dd = dx * dx + dy * dy
            disc = b * b - dd * c
            if disc <= 0:
                continue
            t = (-b - math.sqrt(disc)) / dd
            if 0 <= t < best:
                best, hit = t, (cx, cy, r)
        # Hits whose moving circle lies outside the map rectangle are not
        # cells of the grid: leave those sweeps out.
        if hit is not None:
            hx, hy = ox + best * dx, oy + best * dy
            if not (minx < hx < maxx and miny < hy < maxy):
                continue
        lines.append("sweep %r %r %r %r %r %r %r %r" % (
            ox, oy, dx, dy, rad, best if hit else -1.0, hit[0] if hit else 0.0,
            hit[1] if hit else 0.0))
    return lines


def grid_answer(fx):
    # The walk grid: 96-unit cells of the map rectangle, rows from its top
    # (greatest y) down; each ground trapezoid is sampled row by row at the
    # upper edge of the row, from its top down.
    minx, miny, maxx, maxy = fx.rect
    w = int(math.floor((maxx - minx) / 96 + 0.5))
    h = int(math.floor((maxy - miny) / 96 + 0.5))
    grid = [[1] * w for _ in range(h)]
    for t in fx.planes[0].traps:
        if t.top == t.bottom:
            continue
        dl = (t.blx - t.tlx) / (t.top - t.bottom)
        dr = (t.brx - t.trx) / (t.top - t.bottom)
        xl, xr = t.tlx - minx, t.trx - minx
        yt, yb = maxy - t.top, maxy - t.bottom
        while yt < yb:
            row = math.floor(yt / 96)
            if 0 <= row < h and xr - xl >= 0:
                c0 = math.floor(xl / 96)
                for c in range(c0, c0 + math.floor((xr - xl) / 96) + 1):
                    if 0 <= c < w:
                        grid[row][c] = 0
            xl += 96 * dl
            xr += 96 * dr
            yt += 96
    return ["grid %d %d %s" % (w, h, " ".join("".join(map(str, r)) for r in grid))]


# ---- The fixtures -------------------------------------------------------------------

def fx_bands():
    # A field of 1800 x 900 with a hole in each of two bands; the first hole
    # has slanted sides.
    traps = [
        Trap(900, 700, 0, 1800),
        Trap(700, 500, 0, 600, 0, 650), Trap(700, 500, 900, 1800, 850, 1800),
        Trap(500, 300, 0, 1800),
        Trap(300, 100, 0, 1200), Trap(300, 100, 1400, 1800),
        Trap(100, 0, 0, 1800),
    ]
    ground = Plane(traps, seeds=[(100, 100), (500, 500), (900, 800)])
    return Fixture("bands", [ground], [0], (0, 0, 1800, 900))


def fx_planes():
    # Ground: A and C apart, E above A; plane 1 (prop 7): the bridge B from A
    # to C and F beside E; plane 2 (prop 7, its second surface) and plane 3
    # (prop 9): small separate floors.
    ground = Plane([Trap(500, 0, 0, 500), Trap(500, 0, 1000, 1500), Trap(900, 600, 0, 500)],
                   seeds=[(10, 10)])
    bridge = Plane([Trap(400, 100, 500, 1000), Trap(850, 650, 500, 1000)])
    ground.add_portal(0, "right", 1, 1)
    ground.add_portal(1, "left", 1, 2)
    ground.add_portal(2, "right", 1, 3, sides=4)  # kept from the search
    bridge.add_portal(0, "left", 0, 1)
    bridge.add_portal(0, "right", 0, 2)
    bridge.add_portal(1, "left", 0, 3, sides=4)
    # C's right side names a portal that nothing links to.
    ground.traps[1].right_portal = len(ground.portals)
    ground.portals.append(Portal(3, 40, [1]))
    deck = Plane([Trap(2100, 2000, 2000, 2100)])
    deck.root_kind = 2
    roof = Plane([Trap(2300, 2200, 2000, 2100)])
    return Fixture("planes", [ground, bridge, deck, roof], [0, 7, 7, 9], (0, 0, 3072, 3072))


def fx_maze(rng, rows=8, width=2400, name="maze", connectors=2):
    # Rows of runs 100 high with gaps between runs; connector bands 20 high
    # join a run to the run below through at most two connectors each.
    traps = []
    y = rows * 120
    prev = None
    for r in range(rows):
        cuts = sorted(rng.sample(range(200, width - 200, 50), 3))
        runs = []
        x = 0
        for c in cuts + [width]:
            if c - x >= 150:
                runs.append((x, c - 30))
            x = c
        if prev is not None:
            below = [0] * len(runs)
            for (a0, a1) in prev:
                made = 0
                for k, (b0, b1) in enumerate(runs):
                    lo, hi = max(a0, b0), min(a1, b1)
                    if (hi - lo >= 80 and made < connectors and below[k] < connectors and
                            rng.random() < 0.8):
                        cx = float(round(rng.uniform(lo + 10, hi - 70)))
                        traps.append(Trap(y, y - 20, cx, cx + 60))
                        made += 1
                        below[k] += 1
            y -= 20
        for (a, b) in runs:
            traps.append(Trap(y, y - 100, a, b))
        y -= 100
        prev = runs
    ground = Plane(traps, seeds=[(traps[0].tlx + 5, traps[0].top - 5)])
    # Keep each run's connectors to two a side.
    link_neighbours(ground)
    return Fixture(name, [ground], [0], (0, 0, width, rows * 120))


def fx_corridors(n=6, length=1500):
    traps = []
    y = n * 120
    for i in range(n):
        traps.append(Trap(y, y - 80, 0, length))
        y -= 80
        if i + 1 < n:
            x = length - 80 if i % 2 == 0 else 20
            traps.append(Trap(y, y - 40, x, x + 60))
            y -= 40
    return Fixture("corridors", [Plane(traps)], [0], (0, 0, length, n * 120))


def fx_obstacles():
    circles = [(500, 500, 100), (1500, 1500, 50), (1030, 1800, 40), (3000, 100, 80),
               (2000, 1900, 0), (2500, 400, 60),
               # The nearer circle lies only in the second column's cells; the
               # farther one also reaches into the first.
               (1150, 1550, 50), (1135, 1600, 10)]
    ground = Plane([Trap(2048, 0, 0, 3072)])
    return Fixture("obstacles", [ground], [0], (0, 0, 3072, 2048), circles)


def fx_obstacles_odd():
    circles = [(2400, 300, 60), (1100, 900, 30), (100, 1000, 50)]
    ground = Plane([Trap(1100, 0, 0, 2500)])
    return Fixture("obstacles-odd", [ground], [0], (0, 0, 2500, 1100), circles)


def fx_edge():
    # A 2048-unit square ground whose walk grid rounds to 21 rows.
    return Fixture("edge", [Plane([Trap(2048, 0, 0, 2048)])], [0], (0, 0, 2048, 2048))


def fx_seeded():
    # One trapezoid and forty seeds: the seed section declares more bytes
    # than the whole rest of the chunk holds.
    seeds = [(10 + 25 * k, 500) for k in range(40)]
    return Fixture("seeded", [Plane([Trap(1000, 0, 0, 1000)], seeds=seeds)], [0],
                   (0, 0, 1000, 1000))


def fx_open(size=4000):
    return Fixture("open", [Plane([Trap(size, 0, 0, size)])], [0], (0, 0, size, size))


def tok_mesh():
    """The path-finding stand-in library's mesh: "TOK1", cells {x0, y0, x1,
    y1, height} and walls {x0, y0, x1, y1}, all i32. Two cells: the bands'
    field (height 250) and a strip beside it (height 40); one wall across
    the field at x = 1000 from y = 300 to 700."""
    cells = [(0, 0, 1800, 900, 250), (2000, 0, 2500, 900, 40)]
    walls = [(1000, 300, 1000, 700)]
    out = b"TOK1" + struct.pack("<i", len(cells))
    for c in cells:
        out += struct.pack("<5i", *c)
    out += struct.pack("<i", len(walls))
    for w in walls:
        out += struct.pack("<4i", *w)
    return out


def map_file(fx, path_chunk, pe_chunk=None):
    """A client map file (chunk file type 3) at the expanded stage: the
    header, the map parameters, the Path chunk and, when given, the
    PathEngine chunk (kind 22)."""
    def chunk(kind, data):
        return struct.pack("<II", 2 << 28 | kind, len(data)) + data
    header = struct.pack("<II", 0x39871124, 3)
    # The map rectangle is a whole number of 3072-unit tiles.
    rect = [3072 * math.floor(fx.rect[0] / 3072), 3072 * math.floor(fx.rect[1] / 3072),
            3072 * math.ceil(fx.rect[2] / 3072), 3072 * math.ceil(fx.rect[3] / 3072)]
    params = struct.pack("<IB4fI4I", 0x5943EEEF, 2, *rect, 2 << 24, 1, 2, 3, 4)
    out = b"ffvh" + bytes([3]) + chunk(0, header) + chunk(12, params) + chunk(8, path_chunk)
    if pe_chunk is not None:
        out += chunk(22, pe_chunk)
    return out


MUTATIONS = ["bad-magic", "bad-header-size", "header-v-ffffffff", "bad-neighbour",
             "bad-portal-index", "bad-child", "bad-point-child", "bad-leaf-ref", "bad-leaf",
             "bad-vertex", "bad-list", "bad-run", "bad-other-plane", "linked-twice",
             "owners-too-many", "root-kind", "obstacle-run", "bounds-inverted", "nan-bound",
             "bad-tag", "short-length"]


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(69)
    fixtures = [fx_bands(), fx_planes(), fx_maze(rng), fx_corridors(), fx_obstacles(),
                fx_obstacles_odd(), fx_edge(), fx_open(),
                fx_maze(random.Random(7), rows=40, width=6000, name="bench-maze"),
                fx_corridors(n=30, length=4000)]
    fixtures[-1].name = "bench-corridors"
    if len(sys.argv) > 2 and sys.argv[2] == "seeds":
        for fx in fixtures[:3] + [fx_seeded()]:
            with open(os.path.join(folder, fx.name), "wb") as f:
                f.write(write_chunk(fx))
        return
    for fx in fixtures:
        with open(os.path.join(folder, fx.name + ".path"), "wb") as f:
            f.write(write_chunk(fx))
    routes = {"bands": 60, "maze": 60, "corridors": 30}
    for fx in fixtures[:8]:
        write_answers(fx, os.path.join(folder, fx.name + ".txt"), random.Random(fx.name),
                      routes.get(fx.name, 0))
    with open(os.path.join(folder, "bands.map"), "wb") as f:
        f.write(map_file(fixtures[0], write_chunk(fixtures[0])))
    with open(os.path.join(folder, "bands-pe.map"), "wb") as f:
        f.write(map_file(fixtures[0], write_chunk(fixtures[0]), tok_mesh()))
    with open(os.path.join(folder, "mesh.tok"), "wb") as f:
        f.write(tok_mesh())
    with open(os.path.join(folder, "seeded.path"), "wb") as f:
        f.write(write_chunk(fx_seeded()))
    with open(os.path.join(folder, "planes-damaged.map"), "wb") as f:
        f.write(map_file(fixtures[1], write_chunk(fixtures[1], "bad-run")))
    planes = fixtures[1]
    for mut in MUTATIONS + ["checksum-mismatch", "owners-none"]:
        with open(os.path.join(folder, "planes-" + mut + ".path"), "wb") as f:
            f.write(write_chunk(planes, mut))


if __name__ == "__main__":
    main()
