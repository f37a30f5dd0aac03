// The walkable area flood of the ground: the terrain's walk grid cut into
// triangles classed by slope, a breadth-first flood from the seed points,
// the boundary of the reached triangles traced into polygons, simplified,
// and returned as wall segments in a fixed shuffled order.

#include <cmath>
#include <unordered_map>

#include "Base/rtl/Geom2d.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Random.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/Map/PathBuild.h"

namespace {

constexpr float kCell = 96.0f;
constexpr uint32_t kBlocked = 1, kSteep = 2, kReached = 4, kFixed = 16, kNearFixed = 32;
// Shares the flags word of OutlinePoint with the triangle bits above, so its value must stay clear
// of all of them.
constexpr uint32_t kTerminator = 64;

// One half of a square. The angle is the slope in radians, 0 for level ground.
struct Tri {
    float angle;
    uint32_t flags;
};

// A directed boundary edge in grid corner coordinates, with rows counted downwards. It runs so
// that its owner, the reached triangle, lies on the right hand. The kind, 0 to 5, gives both
// direction and side: 0 top, 1 bottom, 2 left, 3 right, 4 and 5 the diagonal in its two
// directions.
struct TraceEdge {
    int32_t x0, y0, x1, y1;
    uint32_t kind;
    int32_t owner;
    bool alive;
};

struct OutlinePoint {
    float x, y;
    uint32_t flags;
};

// The turning rule of the outline trace, by the kind of the current edge.
const uint32_t kNextKind[6][5] = {{5, 3, 0, 4, 2}, {4, 2, 1, 5, 3}, {0, 4, 2, 1, 5},
                                  {1, 5, 3, 0, 4}, {3, 0, 4, 2, 1}, {2, 1, 5, 3, 0}};
// Steps from the end corner of the current edge to the end of the next one, in columns and rows.
// Each entry must agree with the kind at the same place in kNextKind, or the lookup by end points
// fails.
const int32_t kTurnDx[6][5] = {{-1, 0, 1, 1, 0},  {1, 0, -1, -1, 0}, {1, 1, 0, -1, -1},
                               {-1, -1, 0, 1, 1}, {0, 1, 1, 0, -1},  {0, -1, -1, 0, 1}};
const int32_t kTurnDy[6][5] = {{1, 1, 0, -1, -1}, {-1, -1, 0, 1, 1}, {0, -1, -1, 0, 1},
                               {0, 1, 1, 0, -1},  {1, 0, -1, -1, 0}, {-1, 0, 1, 1, 0}};

// Owner offsets i = 0..4 and the probe's after them, as a + b * L.
struct Offset {
    int32_t a, b;
};
// Six triangles meet at a grid corner. Each row lists them in turning order around the end of an
// edge of that kind: the owner first, the triangle across the edge last. L is the number of
// triangles in a row.
const Offset kOwnerOffset[6][6] = {
    {{0, 0}, {1, 0}, {2, 0}, {3, -1}, {2, -1}, {1, -1}},
    {{0, 0}, {-1, 0}, {-2, 0}, {-3, 1}, {-2, 1}, {-1, 1}},
    {{0, 0}, {1, -1}, {0, -1}, {-1, -1}, {-2, 0}, {-1, 0}},
    {{0, 0}, {-1, 1}, {0, 1}, {1, 1}, {2, 0}, {1, 0}},
    {{0, 0}, {1, 0}, {2, -1}, {1, -1}, {0, -1}, {-1, 0}},
    {{0, 0}, {-1, 0}, {-2, 1}, {-1, 1}, {0, 1}, {1, 0}},
};

// State shared by the whole build. The triangles are classed once and keep their reached bits from
// seed to seed, while edges, edgeIndex, firstEdge and liveEdges serve one trace and are reset
// together after it.
struct Flood {
    uint32_t w = 0, h = 0;  // squares
    int32_t rowTris = 0;
    float left = 0, top = 0;
    float a0 = 0, a1 = 0, a2 = 0;
    Array<Tri> tris;
    Array<TraceEdge> edges;
    std::unordered_map<uint64_t, uint32_t> edgeIndex;
    uint32_t firstEdge = 0;
    uint32_t liveEdges = 0;
    bool failed = false;
};

// Packs four corner coordinates into 16 bits each, so none may exceed 65535; the grid size limit
// in PathFloodBuild ensures that. Direction counts: the same edge walked backwards has another
// key.
uint64_t pEdgeKey(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return uint64_t(uint16_t(x0)) | uint64_t(uint16_t(y0)) << 16 | uint64_t(uint16_t(x1)) << 32 |
           uint64_t(uint16_t(y1)) << 48;
}

float pAngle(float px, float py, float pz, float qx, float qy, float qz, float rx, float ry,
             float rz) {
    float ux = qx - px, uy = qy - py, uz = qz - pz;
    float vx = rx - px, vy = ry - py, vz = rz - pz;
    float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    float len = nx * nx + ny * ny + nz * nz;
    // A triangle without area has no normal and counts as level. The negated test also catches
    // NaN.
    if (!(len > 0)) return 0.0f;
    MathFastRsqrt(&len);
    float c = -nz * len;
    // Rounding can push the cosine slightly past 1, where acos would return NaN.
    if (c > 1) c = 1;
    if (c < -1) c = -1;
    return std::acos(c);
}

// The order of the tests matters: the mode exemption wins over everything, then the height test,
// then the slope. With a0 at 30 and a1 at 35 degrees, a slope of 32 is steep and one of 36 is
// blocked.
uint32_t pClass(const Flood& f, uint32_t mode, float h0, float h1, float h2, float angle) {
    // Only the first corner's height is looked at, so the two triangles of a square can be decided
    // differently.
    if ((mode & 1) && h0 >= 0) return 0;
    if (h0 > 40 && h1 > 40 && h2 > 40) return kBlocked;
    if (angle > f.a1) return kBlocked;
    if (angle > f.a0) return kSteep;
    return 0;
}

// Half 0 is the upper left triangle, half 1 the lower right one, split by the diagonal from the
// top right to the bottom left corner. No range check is made here.
Tri& pTri(Flood& f, uint32_t c, uint32_t r, uint32_t k) {
    return f.tris[r * f.rowTris + 2 * c + k];
}

// Marks the square and its neighbourhood as fixed.
void pMarkFixed(Flood& f, int32_t c, int32_t r) {
    if (c < 0 || r < 0 || uint32_t(c) >= f.w || uint32_t(r) >= f.h) return;
    for (int32_t rr = r - 2; rr <= r + 2; ++rr)
        for (int32_t cc = c - 2; cc <= c + 2; ++cc) {
            if (cc < 0 || rr < 0 || uint32_t(cc) >= f.w || uint32_t(rr) >= f.h) continue;
            pTri(f, cc, rr, 0).flags |= kNearFixed;
            pTri(f, cc, rr, 1).flags |= kNearFixed;
        }
    // Assigned, not or-ed: this clears the blocked and steep bits, so a fixed square is open to
    // the flood whatever its slope. It has to happen after classing and before flooding, since it
    // would also wipe the reached bit.
    pTri(f, c, r, 0).flags = kFixed | kNearFixed;
    pTri(f, c, r, 1).flags = kFixed | kNearFixed;
}

void pGridInit(const Flood& f, GridTrace* trace) {
    GeomRectF bounds = {f.left, f.top - kCell * f.h, f.left + kCell * f.w, f.top};
    GridTraceInit(trace, bounds, f.w, f.h);
}

void pFixedLine(Flood& f, float x0, float y0, float x1, float y1) {
    GridTrace trace;
    pGridInit(f, &trace);
    if (!GridTraceStartSegment(&trace, {x0, y0}, {x1, y1})) return;
    do pMarkFixed(f, trace.column, trace.row);
    while (GridTraceStep(&trace));
}

// Whether the line crosses a square marked fixed.
bool pCrossesFixed(const Flood& f, float x0, float y0, float x1, float y1) {
    GridTrace trace;
    pGridInit(f, &trace);
    if (!GridTraceStartSegment(&trace, {x0, y0}, {x1, y1})) return false;
    do {
        int32_t c = trace.column, r = trace.row;
        // Here continue jumps to the loop condition, so the trace still steps on past squares
        // outside the grid.
        if (c < 0 || r < 0 || uint32_t(c) >= f.w || uint32_t(r) >= f.h) continue;
        uint32_t i = uint32_t(r) * f.rowTris + 2 * uint32_t(c);
        if ((f.tris[i].flags | f.tris[i + 1].flags) & kFixed) return true;
    } while (GridTraceStep(&trace));
    return false;
}

// An index out of range counts as not reached, so callers may probe offsets without checking them
// first.
bool pReached(const Flood& f, int32_t i) {
    return i >= 0 && uint32_t(i) < f.tris.Count() && (f.tris[i].flags & kReached);
}

void pAddEdge(Flood& f, uint32_t kind, int32_t owner, int32_t c, int32_t r) {
    static const int32_t ends[6][4] = {{0, 0, 1, 0}, {1, 1, 0, 1}, {0, 1, 0, 0},
                                       {1, 0, 1, 1}, {0, 1, 1, 0}, {1, 0, 0, 1}};
    const int32_t* e = ends[kind];
    TraceEdge edge{c + e[0], r + e[1], c + e[2], r + e[3], kind, owner, true};
    uint64_t key = pEdgeKey(edge.x0, edge.y0, edge.x1, edge.y1);
    if (f.edgeIndex.count(key)) return;
    f.edgeIndex.emplace(key, f.edges.Count());
    f.edges.Append(edge);
    ++f.liveEdges;
}

// The entry stays in the array, marked dead, because edgeIndex stores array positions. Call it
// once per edge, or liveEdges no longer matches.
void pRemoveEdge(Flood& f, uint32_t i) {
    TraceEdge& e = f.edges[i];
    e.alive = false;
    f.edgeIndex.erase(pEdgeKey(e.x0, e.y0, e.x1, e.y1));
    --f.liveEdges;
}

// The caller must make sure that the start is not blocked; only neighbours are tested here.
void pFloodFrom(Flood& f, uint32_t start) {
    Array<uint32_t> queue;
    queue.Append(start);
    for (uint32_t qi = 0; qi < queue.Count(); ++qi) {
        uint32_t t = queue[qi];
        // A triangle can be queued by several neighbours before its turn comes, so the reached bit
        // is checked again here.
        if (f.tris[t].flags & kReached) continue;
        f.tris[t].flags |= kReached;
        bool second = (t % f.rowTris) & 1;
        // The third neighbour lies across the horizontal side: below for the second half, above
        // for the first. With 12 triangles a row, triangle 16 (row 1, column 2, first half) gives
        // 16 - 12 + 1 = 5, the second half of the square above.
        int32_t vertical = second ? int32_t(t) + f.rowTris - 1 : int32_t(t) - f.rowTris + 1;
        for (int32_t n : {int32_t(t) - 1, int32_t(t) + 1, vertical}) {
            if (n < 0 || uint32_t(n) >= f.tris.Count()) continue;
            const Tri& nt = f.tris[n];
            if (nt.flags & (kBlocked | kReached)) continue;
            // Steep ground is entered only where the slope changes by less than a2, so the flood
            // can go on along an even slope but not jump onto one. Triangles that are not steep
            // are entered without this test.
            if ((nt.flags & kSteep) && !(std::fabs(f.tris[t].angle - nt.angle) < f.a2)) continue;
            queue.Append(uint32_t(n));
        }
    }
}

double pCross2(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Simplifies a closed outline (last point repeats the first) in place; false
// when it is dropped.
bool pSimplify(const Flood& f, Array<OutlinePoint>* pts) {
    const Array<OutlinePoint>& p = *pts;
    uint32_t n = p.Count();
    if (n < 3) return false;
    Array<OutlinePoint> out;
    out.Append(p[0]);
    uint32_t anchor = 0;
    while (anchor != n - 1) {
        // The next point is the fallback, so the anchor moves on by at least one and the loop
        // ends. The search for a longer chord gives up after seven failures in a row; a success
        // resets the count.
        uint32_t best = anchor + 1, fails = 0;
        for (uint32_t j = anchor + 2; j < n && fails < 7; ++j) {
            double sx = p[j].x - p[anchor].x, sy = p[j].y - p[anchor].y;
            float ss = float(sx * sx + sy * sy);
            float inv = ss;
            // At the closing point the chord from the first point has length zero. It is then not
            // inverted, and distances are measured from the anchor itself.
            if (ss > 0) MathFastRecip(&inv);
            double sum = 0;
            bool ok = true;
            for (uint32_t q = anchor + 1; q < j && ok; ++q) {
                double wx = p[q].x - p[anchor].x, wy = p[q].y - p[anchor].y;
                // Skipped points must lie on the chord or to its left. The reached area is on the
                // right of the outline, so a chord can cut walkable ground off but not take
                // unreached ground in.
                if (wy * sx - sy * wx < 0) ok = false;
                double t = ss > 0 ? (wx * sx + wy * sy) * inv : 0.0;
                t = t < 0 ? 0 : t > 1 ? 1 : t;
                double dx = wx - t * sx, dy = wy - t * sy, d2 = dx * dx + dy * dy;
                // 18496 is 136 squared: no skipped point may be farther than 136 from the chord,
                // and the distances together may not pass 300.
                if (d2 > 18496.0) ok = false;
                sum += std::sqrt(d2);
                if (sum > 300.0) ok = false;
                // The grid walk is costly, so it runs only for points near a fixed square. A chord
                // through a fixed square is refused, which keeps seeds and lines from being cut
                // off.
                if (ok && (p[q].flags & kNearFixed) &&
                    pCrossesFixed(f, p[anchor].x, p[anchor].y, p[j].x, p[j].y))
                    ok = false;
            }
            if (ok) {
                best = j;
                fails = 0;
            } else {
                ++fails;
            }
        }
        anchor = best;
        const OutlinePoint& v = p[anchor];
        const OutlinePoint& last = out[out.Count() - 1];
        if (v.x == last.x && v.y == last.y) continue;
        if (out.Count() >= 2) {
            const OutlinePoint& prev = out[out.Count() - 2];
            // The last point lies on a straight line with its neighbours and is replaced. For
            // (0,0), (96,0), (192,0) the cross product is 0 and the middle one goes.
            if (pCross2(last.x - prev.x, last.y - prev.y, v.x - prev.x, v.y - prev.y) == 0) {
                out[out.Count() - 1] = v;
                continue;
            }
        }
        out.Append(v);
    }
    uint32_t m = out.Count();
    if (m > 3) {
        for (uint32_t k = 1; k + 1 < m; ++k) {
            const OutlinePoint& nextP = k == m - 2 ? out[0] : out[k + 1];
            double ax = out[k - 1].x - out[k].x, ay = out[k - 1].y - out[k].y;
            double bx = nextP.x - out[k].x, by = nextP.y - out[k].y;
            double dot = ax * bx + ay * by, aa = ax * ax + ay * ay, bb = bx * bx + by * by;
            if (!(dot > 0) || aa == 0 || bb == 0) continue;
            double cos2 = dot * dot / (aa * bb);
            // Catches corners sharper than about 30 degrees, or sharper than about 45 when one of
            // the two sides is at most 136 long.
            if (cos2 > 0.75 || (cos2 > 0.49999997 && (aa <= 18496.0 || bb <= 18496.0))) {
                // Moves the corner to the foot of the perpendicular from the far end of the
                // shorter side onto the longer one. With the corner at (0,0) and sides to (100,50)
                // and (200,0), s is 20000 / 40000 = 0.5 and the corner goes to (100,0).
                double s = aa <= bb ? dot / bb : dot / aa;
                double mx = aa <= bb ? bx : ax, my = aa <= bb ? by : ay;
                out[k].x = float(MathRound(float(out[k].x + s * mx)));
                out[k].y = float(MathRound(float(out[k].y + s * my)));
            }
        }
    }
    pts->Clear();
    for (const OutlinePoint& v : out) {
        if (pts->Count() != 0 && (*pts)[pts->Count() - 1].x == v.x &&
            (*pts)[pts->Count() - 1].y == v.y)
            continue;
        pts->Append(v);
    }
    // The smallest outline kept is a triangle: three corners and the repeated first point.
    return pts->Count() >= 4;
}

// Traces every boundary edge into closed outlines appended to the list.
void pTrace(Flood& f, Array<OutlinePoint>* outline) {
    Array<OutlinePoint> vertices;
    // Each round takes the first live edge and follows its outline until it closes, removing edges
    // on the way. While liveEdges is not zero a live edge exists at or after firstEdge, so the
    // scan stays inside the array.
    while (f.liveEdges != 0) {
        while (!f.edges[f.firstEdge].alive) ++f.firstEdge;
        uint32_t ei = f.firstEdge;
        pRemoveEdge(f, ei);
        const TraceEdge e = f.edges[ei];
        vertices.Clear();
        uint32_t flags = f.tris[e.owner].flags;
        vertices.Append({f.left + kCell * e.x0, f.top - kCell * e.y0, flags});
        vertices.Append({f.left + kCell * e.x1, f.top - kCell * e.y1, flags});
        TraceEdge cur = e;
        bool closed = false;
        // Bounds the walk by the number of edges, so that a chain which never returns to its start
        // ends as a failure.
        for (uint32_t guard = 0; guard <= f.edges.Count() + 1; ++guard) {
            bool found = false;
            TraceEdge next{};
            for (uint32_t i = 0; i < 5; ++i) {
                const Offset& po = kOwnerOffset[cur.kind][i + 1];
                // Turns around the corner through reached triangles until the first unreached one;
                // the side between the two is the next edge. For a single reached upper left
                // triangle the kinds run 0, 5, 2 and back to 0, giving four vertices, the last
                // equal to the first.
                if (pReached(f, cur.owner + po.a + po.b * f.rowTris)) continue;
                const Offset& oo = kOwnerOffset[cur.kind][i];
                next = {cur.x1,
                        cur.y1,
                        cur.x1 + kTurnDx[cur.kind][i],
                        cur.y1 + kTurnDy[cur.kind][i],
                        kNextKind[cur.kind][i],
                        cur.owner + oo.a + oo.b * f.rowTris,
                        true};
                found = true;
                break;
            }
            if (!found) {
                LogPrintfA(2, "PathFloodBuild: No adjacent edge at (%d, %d)", cur.x1, cur.y1);
                f.failed = true;
                return;
            }
            // The start edge has already left the index, so this test must come before the lookup.
            if (next.x0 == e.x0 && next.y0 == e.y0 && next.x1 == e.x1 && next.y1 == e.y1) {
                closed = true;
                break;
            }
            auto it = f.edgeIndex.find(pEdgeKey(next.x0, next.y0, next.x1, next.y1));
            if (it == f.edgeIndex.end()) {
                LogPrintfA(2, "PathFloodBuild: boundary edge missing at (%d, %d)", next.x0,
                           next.y0);
                f.failed = true;
                return;
            }
            pRemoveEdge(f, it->second);
            uint32_t nf = pReached(f, next.owner) ? f.tris[next.owner].flags : 0;
            vertices.Append({f.left + kCell * next.x1, f.top - kCell * next.y1, nf});
            cur = next;
        }
        if (!closed) {
            f.failed = true;
            return;
        }
        if (pSimplify(f, &vertices)) {
            outline->Append(vertices.Data(), vertices.Count());
            outline->Append({0, 0, kTerminator});
        }
    }
}

}  // namespace

// The seed is constant, so the same list gives the same order on each run. Every step draws from
// the full count, not from the part still left; changing the range or the number of draws changes
// the resulting order.
void IPath::ShuffleSegments(Array<PathSegment>* segments) {
    uint32_t n = segments->Count();
    if (n == 0) return;
    RandomGen gen;
    RandomGenSeed(&gen, 0);
    for (uint32_t i = n; i-- > 0;) {
        uint32_t j = RandomGenNext(&gen) % n;
        PathSegment t = (*segments)[i];
        (*segments)[i] = (*segments)[j];
        (*segments)[j] = t;
    }
}

uint32_t PathFloodBuild(uint32_t slopeClass, const uint32_t counts[2], const float* grid,
                        const float origin[2], uint32_t mode, uint32_t seedCount,
                        const float* seeds, uint32_t linePointCount, const float* linePoints,
                        Array<PathSegment>* out) {
    uint32_t nx = counts[0], ny = counts[1];
    // The upper limit keeps corner numbers within the 16 bits of an edge key, even with the border
    // added.
    if (nx == 0 || ny == 0 || nx > 16384 || ny > 16384 || grid == nullptr) {
        LogPrintfA(2, "PathFloodBuild: no walk grid (%u x %u)", nx, ny);
        return 0;
    }
    Flood f;
    // One ring of squares is added around the grid, hence the shift of left and top by a cell: the
    // first grid height lies at the top left corner of square (1, 1).
    f.w = nx + 2;
    f.h = ny + 2;
    f.rowTris = int32_t(2 * f.w);
    f.left = origin[0] - kCell;
    f.top = origin[1] + kCell;
    if (slopeClass < 2) {
        // 30, 35 and 15 degrees in radians; the other class uses 40, 45 and 10.
        f.a0 = 0.5235988f;
        f.a1 = 0.6108652f;
        f.a2 = 0.2617994f;
    } else {
        f.a0 = 0.6981317f;
        f.a1 = 0.7853982f;
        f.a2 = 0.1745329f;
    }
    f.tris.GrowCount(f.w * f.h * 2, true);
    auto hgt = [&](uint32_t i, uint32_t j) { return grid[j * nx + i]; };
    for (uint32_t r = 1; r < ny; ++r)
        for (uint32_t c = 1; c < nx; ++c) {
            float ha = hgt(c - 1, r - 1), hb = hgt(c, r - 1), hc = hgt(c - 1, r), hd = hgt(c, r);
            float t0 = pAngle(0, 0, ha, kCell, 0, hb, 0, -kCell, hc);
            float t1 = pAngle(kCell, 0, hb, kCell, -kCell, hd, 0, -kCell, hc);
            pTri(f, c, r, 0) = {t0, pClass(f, mode, ha, hb, hc, t0)};
            pTri(f, c, r, 1) = {t1, pClass(f, mode, hb, hd, hc, t1)};
        }
    // nx heights span only nx - 1 squares, so the last column repeats its neighbour. The rows
    // follow afterwards so that the corner square copies a column that is already filled.
    for (uint32_t r = 1; r < ny; ++r) {
        pTri(f, nx, r, 0) = pTri(f, nx - 1, r, 0);
        pTri(f, nx, r, 1) = pTri(f, nx - 1, r, 1);
    }
    for (uint32_t c = 1; c <= nx; ++c) {
        pTri(f, c, ny, 0) = pTri(f, c, ny - 1, 0);
        pTri(f, c, ny, 1) = pTri(f, c, ny - 1, 1);
    }
    // An odd count leaves the last point without a partner: it is not a line.
    for (uint32_t i = 0; i + 1 < linePointCount; i += 2)
        pFixedLine(f, linePoints[2 * i], linePoints[2 * i + 1], linePoints[2 * i + 2],
                   linePoints[2 * i + 3]);
    const float right = f.left + kCell * f.w, bottom = f.top - kCell * f.h;
    for (uint32_t i = 0; i < seedCount; ++i) {
        // Clamping comes before the conversion to int, which must not see values out of range. A
        // seed exactly on the right edge gives column w, hence the second clamp below.
        float x = std::fmin(std::fmax(seeds[2 * i], f.left), right);
        float y = std::fmin(std::fmax(seeds[2 * i + 1], bottom), f.top);
        int32_t c = int32_t(std::floor((x - f.left) / kCell)),
                r = int32_t(std::floor((f.top - y) / kCell));
        pMarkFixed(f, c < int32_t(f.w) ? c : int32_t(f.w) - 1,
                   r < int32_t(f.h) ? r : int32_t(f.h) - 1);
    }
    // Done after the fixed marks, which could otherwise open the border. The blocked ring stops
    // the flood before it reaches the end of a row.
    for (uint32_t r = 0; r < f.h; ++r)
        for (uint32_t c = 0; c < f.w; ++c)
            if (r == 0 || c == 0 || r == f.h - 1 || c == f.w - 1) {
                pTri(f, c, r, 0) = {1.5707964f, kBlocked};
                pTri(f, c, r, 1) = {1.5707964f, kBlocked};
            }
    Array<OutlinePoint> outline;
    for (uint32_t s = 0; s < seedCount && !f.failed; ++s) {
        double fx = (double(seeds[2 * s]) - f.left) / kCell,
               fy = (double(f.top) - seeds[2 * s + 1]) / kCell;
        // A seed off the grid floods nothing.
        if (!(fx >= 0 && fy >= 0 && fx < f.w && fy < f.h)) {
            LogPrintfA(1, "PathFloodBuild: seed (%g, %g) lies off the walk grid", seeds[2 * s],
                       seeds[2 * s + 1]);
            continue;
        }
        uint32_t c = uint32_t(fx), r = uint32_t(fy);
        // Fractions right and down that add up to more than 1 lie beyond the diagonal: 0.75 and
        // 0.5 pick the second half, 0.25 and 0.5 the first.
        uint32_t k = (fx - c) + (fy - r) > 1 ? 1 : 0;
        uint32_t start = r * f.rowTris + 2 * c + k;
        if (!(f.tris[start].flags & kBlocked)) pFloodFrom(f, start);
        // Collects from all triangles reached so far, not just those of this seed. The scan order
        // decides which edge starts each outline, and the start point is never moved by the
        // simplification, so it affects the result.
        for (uint32_t k2 = 0; k2 < 2; ++k2)
            for (uint32_t rr = 1; rr <= ny; ++rr)
                for (uint32_t cc = 1; cc <= nx; ++cc) {
                    int32_t t = int32_t(rr * f.rowTris + 2 * cc + k2);
                    if (!(f.tris[t].flags & kReached)) continue;
                    if (k2 == 0) {
                        if (!pReached(f, t + 1)) pAddEdge(f, 5, t, cc, rr);
                        if (!pReached(f, t - 1)) pAddEdge(f, 2, t, cc, rr);
                        if (!pReached(f, t - f.rowTris + 1)) pAddEdge(f, 0, t, cc, rr);
                    } else {
                        if (!pReached(f, t + 1)) pAddEdge(f, 3, t, cc, rr);
                        if (!pReached(f, t - 1)) pAddEdge(f, 4, t, cc, rr);
                        if (!pReached(f, t + f.rowTris - 1)) pAddEdge(f, 1, t, cc, rr);
                    }
                }
        outline.Clear();
        pTrace(f, &outline);
        f.edges.Clear();
        f.edgeIndex.clear();
        f.firstEdge = 0;
        f.liveEdges = 0;
        // Written as i + 1 < Count because Count() - 1 would wrap around on an empty outline.
        for (uint32_t i = 0; i + 1 < outline.Count(); ++i) {
            const OutlinePoint& a = outline[i];
            const OutlinePoint& b = outline[i + 1];
            if ((a.flags & kTerminator) || (b.flags & kTerminator)) continue;
            if (a.x == b.x && a.y == b.y) continue;
            // Segments are stored from the upper end to the lower, level ones from right to left:
            // (0,96) to (96,96) is stored starting at (96,96) with dx -96. So dy is never
            // positive.
            bool aUpper = a.y > b.y || (a.y == b.y && a.x > b.x);
            const OutlinePoint& u = aUpper ? a : b;
            const OutlinePoint& l = aUpper ? b : a;
            out->Append({u.x, u.y, l.x, l.y, double(l.x) - u.x, double(l.y) - u.y, 0, 0xFFFF});
        }
    }
    if (f.failed) return 0;
    IPath::ShuffleSegments(out);
    return 1;
}
