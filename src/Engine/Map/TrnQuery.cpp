// Ground questions about a terrain: samples, altitude, segments, normals.
#include "Engine/Map/TrnQuery.h"

#include <algorithm>
#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Geom2d.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnChunk.h"
#include "Engine/Map/TrnTable.h"
#include "Engine/graphics/GrTex2d.h"

namespace {

constexpr float kCell = 96.0f;
// 32 cells of 96 units.
constexpr float kChunk = 3072.0f;

// Unchecked: x may run to width and y to height inclusive, the extra samples being part of the
// grid.
float pHeight(const Terrain* t, uint32_t x, uint32_t y) { return *t->map.heights.Cell(x, y); }

// ---- Altitude under a disc

struct DiscProbe {
    float r2;
    float best;  // lowest z of the current triangle
};

// Expects p relative to the disc's centre. The test is strict, so a point exactly on the rim is
// outside.
bool pInsideDisc(const Vector3& p, float r2) { return p.x * p.x + p.y * p.y < r2; }

// Whether (px, py) lies in the triangle (corners relative to the query point).
bool pInsideTriangle(const Vector3 p[3], float px, float py) {
    // The corners must run clockwise in plan with y upwards, as pCellTriangles orders them; the
    // reverse order would reject interior points. Points on an edge count as inside. For the edge
    // from (0, 96) to (96, 96) and the point (10, 86), the value is -10 * 0 - 10 * 96 = -960,
    // which passes.
    for (uint32_t i = 0; i < 3; ++i) {
        const Vector3& a = p[i];
        const Vector3& b = p[(i + 1) % 3];
        const float sx = a.x - px, sy = a.y - py;
        const float dx = b.x - a.x, dy = b.y - a.y;
        if (sx * dy - sy * dx > 0.0f) return false;
    }
    return true;
}

// Where the edge from p along d crosses the disc's rim (or lies inside it).
bool pEdgeTest(const Vector3& p, const Vector3& d, float r2, float* best) {
    const Vector3 e = {p.x + d.x, p.y + d.y, p.z + d.z};
    // With both ends inside, the edge does not reach the rim, and its lowest point is one of its
    // ends because z is linear along it.
    if (pInsideDisc(p, r2) && pInsideDisc(e, r2)) {
        *best = std::fmin(*best, std::fmin(p.z, e.z));
        return true;
    }
    // Solves |p + s d|^2 = r2 in plan for the edge fraction s. For p.x = -96, d.x = 192, both y
    // values 0 and a radius of 48, the roots are 0.75 and 0.25, which are x = 48 and x = -48.
    const float a = d.x * d.x + d.y * d.y;
    const float b = 2.0f * (p.x * d.x + p.y * d.y);
    const float c = p.x * p.x + p.y * p.y - r2;
    const float disc = b * b - 4.0f * a * c;
    if (disc < 0.0f) return false;
    float roots[2];
    uint32_t n = 0;
    // An edge without length in plan has a = 0, which must not reach the division by 2a. With b
    // also 0 it reports nothing, and its corners are left to the separate corner test in
    // pTriangleTest.
    if (a == 0.0f) {
        if (b == 0.0f) return false;
        roots[n++] = -c / b;
    } else {
        const float s = std::sqrt(disc);
        roots[n++] = (s - b) / (2.0f * a);
        roots[n++] = (-b - s) / (2.0f * a);
    }
    bool counted = false;
    // A root outside 0 to 1 lies on the edge's extension, not on the edge, so its height must not
    // count.
    for (uint32_t i = 0; i < n; ++i)
        if (roots[i] >= 0.0f && roots[i] <= 1.0f) {
            *best = std::fmin(*best, p.z + roots[i] * d.z);
            counted = true;
        }
    return counted;
}

// The clockwise corner order makes the normal point towards negative z. Being of unit length, it
// gives steep and flat triangles equal weight in the sum built by pTriangleTest.
Vector3 pTriangleNormal(const Vector3 p[3]) {
    const Vector3 u = {p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z};
    const Vector3 v = {p[2].x - p[0].x, p[2].y - p[0].y, p[2].z - p[0].z};
    const Vector3 n = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    return MathNormalized3(n);
}

// The triangle against the disc around the origin: 1 when it counts, with
// the altitude lowered and its normal added to the sum.
bool pTriangleTest(const Vector3 p[3], float r, float* altitude, Vector3* normalSum) {
    // Finds the lowest z of the part of the triangle under the disc. Height is linear on the
    // triangle, so the minimum lies at a corner inside the disc, where an edge crosses the rim, or
    // at the plane's lowest rim point. The first two are gathered in best, the third in candidate.
    const float r2 = r * r;
    float best = INFINITY;
    bool hit = false;
    for (uint32_t i = 0; i < 3; ++i) {
        const Vector3& a = p[i];
        const Vector3& b = p[(i + 1) % 3];
        const Vector3 d = {b.x - a.x, b.y - a.y, b.z - a.z};
        if (pEdgeTest(a, d, r2, &best)) hit = true;
    }
    // Corners inside the disc always count, whether or not edges leave it.
    bool vertexInside = false;
    for (uint32_t i = 0; i < 3; ++i)
        if (pInsideDisc(p[i], r2)) {
            best = std::fmin(best, p[i].z);
            vertexInside = true;
        }
    // The last test catches a disc lying wholly within the triangle: no edge crosses it and no
    // corner is inside. best is then still INFINITY, and the height comes from candidate.
    if (!hit && !vertexInside && !pInsideTriangle(p, 0.0f, 0.0f)) return false;
    *altitude = std::fmin(*altitude, best);
    const Vector3 n = pTriangleNormal(p);
    float candidate = INFINITY;
    if (n.x == 0.0f && n.y == 0.0f) {
        candidate = p[0].z;  // a level triangle has one height
    } else {
        // The rim point where the plane is lowest lies along its gradient.
        const float d = -(n.x * p[0].x + n.y * p[0].y + n.z * p[0].z);
        // g cannot be 0 here, as the level case was taken above. Normalizing the gradient to
        // length r gives two opposite rim points, and the lower one is kept. For the plane z = 100
        // - x / 2 with r = 10, they are x = -10 with z1 = 105 and x = 10 with z2 = 95, so 95 is
        // the candidate.
        const float g = std::sqrt(n.x * n.x + n.y * n.y);
        const float gx = r * n.x / g, gy = r * n.y / g;
        const float z1 = -(n.x * gx + n.y * gy + d) / n.z;
        const float z2 = -(-n.x * gx - n.y * gy + d) / n.z;
        const bool first = z1 <= z2;
        const float cx = first ? gx : -gx, cy = first ? gy : -gy;
        // Only a rim point that lies on the triangle is ground.
        if (pInsideTriangle(p, cx, cy)) candidate = first ? z1 : z2;
    }
    *altitude = std::fmin(*altitude, candidate);
    // Added once per counted triangle; callers that want no normal pass null.
    if (normalSum) *normalSum += n;
    return true;
}

// The cell's two triangles, corners relative to (qx, qy).
void pCellTriangles(const Terrain* t, uint32_t cx, uint32_t cy, float qx, float qy,
                    Vector3 tri[2][3]) {
    // Row numbers grow downwards, hence the subtraction from rect[3]. Subtracting the query point
    // puts the disc's centre at the origin, as the disc tests expect; passing (0, 0) yields world
    // coordinates instead. Both triangles share the diagonal from top right to bottom left and run
    // clockwise.
    const float left = t->rect[0] + kCell * float(cx) - qx;
    const float top = t->rect[3] - kCell * float(cy) - qy;
    const Vector3 tl = {left, top, pHeight(t, cx, cy)};
    const Vector3 tr = {left + kCell, top, pHeight(t, cx + 1, cy)};
    const Vector3 bl = {left, top - kCell, pHeight(t, cx, cy + 1)};
    const Vector3 br = {left + kCell, top - kCell, pHeight(t, cx + 1, cy + 1)};
    tri[0][0] = tl;
    tri[0][1] = tr;
    tri[0][2] = bl;
    tri[1][0] = tr;
    tri[1][1] = br;
    tri[1][2] = bl;
}

// ---- Segments against cell triangles

// Segment a..b against the plane through p0 with normal n; the hit point must
// lie in the triangle by the cell's own test.
template <class Inside>
bool pSegmentPlane(const Vector3& n, const Vector3& p0, const Vector3& a, const Vector3& b,
                   Inside inside, float* at) {
    const Vector3 d = {b.x - a.x, b.y - a.y, b.z - a.z};
    // Segments that move along the normal are refused, so a surface is hit from the side its
    // normal faces. For terrain triangles that is the side of negative z.
    if (n.x * d.x + n.y * d.y + n.z * d.z > 0.0f) return false;
    const float off = -(n.x * p0.x + n.y * p0.y + n.z * p0.z);
    const float da = n.x * a.x + n.y * a.y + n.z * a.z + off;
    // da and db are signed distances scaled by the length of n. The scale cancels in da / (da -
    // db), so n need not be normalized. For n = (0, 0, -1) through z = 0 and a segment from z =
    // -10 to z = 30, da = 10, db = -30 and s = 0.25.
    const float db = n.x * b.x + n.y * b.y + n.z * b.z + off;
    if ((da > 0.0f && db > 0.0f) || (da < 0.0f && db < 0.0f)) return false;
    // After the sign test, equal distances mean that both are 0: the segment lies in the plane and
    // its start is taken as the hit.
    const float s = da == db ? 0.0f : da / (da - db);
    if (s < 0.0f) return false;
    if (!inside(a.x + s * d.x, a.y + s * d.y)) return false;
    *at = s;
    return true;
}

// Tests both triangles and keeps the smaller fraction, since a segment can meet the two within one
// cell. The output is written only on a hit.
bool pSegmentCell(const Terrain* t, uint32_t cx, uint32_t cy, const Vector3& a, const Vector3& b,
                  float* at) {
    Vector3 tri[2][3];
    pCellTriangles(t, cx, cy, 0.0f, 0.0f, tri);
    const float left = tri[0][0].x, top = tri[0][0].y;
    bool any = false;
    float best = INFINITY;
    for (uint32_t k = 0; k < 2; ++k) {
        const Vector3* p = tri[k];
        const Vector3 u = {p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z};
        const Vector3 v = {p[2].x - p[0].x, p[2].y - p[0].y, p[2].z - p[0].z};
        const Vector3 n = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
        float s;
        const bool hitK = pSegmentPlane(
            n, p[0], a, b,
            [&](float x, float y) {
                // Cell-local position, with fy growing downwards like the rows. Both triangles
                // include the diagonal fx + fy = 96, so a hit exactly on it is not lost between
                // them.
                const float fx = x - left, fy = top - y;
                return k == 0 ? (fx >= 0.0f && fy >= 0.0f && fx + fy <= kCell)
                              : (fx <= kCell && fy <= kCell && fx + fy >= kCell);
            },
            &s);
        if (hitK && s < best) {
            best = s;
            any = true;
        }
    }
    if (any) *at = best;
    return any;
}

// Rejects by the tile's bounding box before walking its 32 x 32 cells. The box uses the stored
// height ranges, so a range that lags behind the heights can hide a hit.
bool pSegmentChunk(const Terrain* t, uint32_t tx, uint32_t ty, const Vector3& a, const Vector3& b,
                   float* at) {
    float box[6];
    TrnMapGetTileBounds(&t->map, t->rect, tx, ty, box);
    if (std::fmax(a.x, b.x) < box[0] || std::fmin(a.x, b.x) > box[2] ||
        std::fmax(a.y, b.y) < box[1] || std::fmin(a.y, b.y) > box[3] ||
        std::fmax(a.z, b.z) < box[4] || std::fmin(a.z, b.z) > box[5])
        return false;
    GridTrace trace;
    GridTraceInit(&trace, GeomRectF{box[0], box[1], box[2], box[3]}, 32, 32);
    if (!GridTraceStartSegment(&trace, {a.x, a.y}, {b.x, b.y})) return false;
    do {
        // In a do-while, continue jumps to the loop condition, so a cell outside the tile is
        // skipped while the trace still steps on.
        if (trace.column < 0 || trace.row < 0 || trace.column >= 32 || trace.row >= 32) continue;
        // The first cell with a hit ends the search. That makes it the nearest hit only as long as
        // the trace visits cells in order from a to b.
        if (pSegmentCell(t, 32 * tx + uint32_t(trace.column), 32 * ty + uint32_t(trace.row), a, b,
                         at))
            return true;
    } while (GridTraceStep(&trace));
    return false;
}

// ---- Normals

Vector3 pCellNormal(const Terrain* t, uint32_t cx, uint32_t cy, float fx, float fy) {
    // Cross product of the edges of the triangle that pCellTriangles builds for this half of the
    // cell, left unnormalized. With h00 = h01 = 0 and h10 = 96 the upper half gives (9216, 0,
    // -9216), a 45 degree slope.
    const float h00 = pHeight(t, cx, cy), h10 = pHeight(t, cx + 1, cy);
    const float h01 = pHeight(t, cx, cy + 1), h11 = pHeight(t, cx + 1, cy + 1);
    // The diagonal runs from the top-right to the bottom-left corner.
    if (fx + fy <= kCell) return {(h10 - h00) * kCell, (h00 - h01) * kCell, -9216.0f};
    return {(h11 - h01) * kCell, (h10 - h11) * kCell, -9216.0f};
}

Vector3 pFastUnit(const Vector3& n) {
    Vector3 out;
    Vector3Normalize(&out, n);
    return out;
}

Vector3 pSampleNormal(const Terrain* t, uint32_t x, uint32_t y) {
    // A neighbour beyond the terrain's border counts as level with the sample, which also keeps
    // pHeight in range.
    const float h = pHeight(t, x, y);
    const float dE = x < t->width ? pHeight(t, x + 1, y) - h : 0.0f;
    const float dW = x > 0 ? pHeight(t, x - 1, y) - h : 0.0f;
    const float dN = y > 0 ? pHeight(t, x, y - 1) - h : 0.0f;
    const float dS = y < t->height ? pHeight(t, x, y + 1) - h : 0.0f;
    // Triangles with the neighbour pairs (E, N), (N, W), (W, S), (S, E).
    const Vector3 sum = {kCell * (2.0f * dE - 2.0f * dW), kCell * (2.0f * dN - 2.0f * dS),
                         -4.0f * 9216.0f};
    return pFastUnit(sum);
}

}  // namespace

// Kind 0 gives the chunk side, 3072, and kind 1 the cell side, 96.
void TrnQueryCellSize(uint32_t kind, float size[2]) {
    ASSERTMSG(kind < 2 && size != nullptr, "TrnQueryBasic");
    size[0] = size[1] = kind == 0 ? kChunk : kCell;
}

// End exclusive, so the result can be passed to TrnMapIterHeights to walk the whole grid.
void TrnQuerySampleRect(const Terrain* t, uint32_t rect[4]) {
    ASSERTMSG(t != nullptr && rect != nullptr, "TrnQueryBasic");
    rect[0] = rect[1] = 0;
    rect[2] = t->width + 1;
    rect[3] = t->height + 1;
}

uint32_t TrnQueryNearestSample(const Terrain* t, const float point[2], uint32_t sample[2]) {
    ASSERTMSG(t != nullptr && point != nullptr && sample != nullptr, "TrnQueryBasic");
    const float dx = point[0] - t->rect[0];
    const float dy = t->rect[3] - point[1];
    // Half a cell beyond the outer samples on every side, ends excluded.
    if (!(dx > -48.0f) || !(dy > -48.0f)) return 0;
    if (dx >= kCell * float(t->width) + 48.0f || dy >= kCell * float(t->height) + 48.0f) return 0;
    // An offset of 150 gives 150 / 96 = 1.56 and so sample 2. The clamp to 0 covers offsets just
    // short of -48 that could round to -1.
    sample[0] = uint32_t(std::max(0, MathRound(dx / kCell)));
    sample[1] = uint32_t(std::max(0, MathRound(dy / kCell)));
    return 1;
}

uint32_t TrnQueryIsLit(const Terrain* t, const float point[2]) {
    ASSERTMSG(t != nullptr && point != nullptr, "TrnQueryBasic");
    const float* r = t->rect;
    // The rectangle includes its lower bounds and excludes its upper ones. As dy is measured down
    // from r[3], a point at y = r[1] has dy equal to the full height, which is why the row needs
    // clamping below.
    if (!(point[0] >= r[0] && point[0] < r[2] && point[1] >= r[1] && point[1] < r[3])) return 0;
    const float dx = point[0] - r[0], dy = r[3] - point[1];
    const TrnChunkSet& set = t->chunks;
    // Also keeps the unsigned chunksAcross - 1 and chunksDown - 1 below from wrapping around.
    if (set.chunksAcross == 0 || set.chunksDown == 0) return 0;
    // The rectangle's lower edge belongs to the last chunk row.
    const uint32_t cx = std::min(uint32_t(dx / kChunk), set.chunksAcross - 1);
    const uint32_t cy = std::min(uint32_t(dy / kChunk), set.chunksDown - 1);
    const TrnChunk* chunk = set.grid[cy * set.chunksAcross + cx];
    // A chunk that is absent or has no light texture is reported as not lit.
    if (chunk == nullptr || chunk->handles[kTrnSlotLightTexture] == nullptr) return 0;
    // Light maps shrink with the texture ring (256 >> ring a side): every
    // ring below 2 is read at its 64-texel level.
    const uint32_t ring = chunk->geometryWords[1] < 4 ? chunk->geometryWords[1] : 3;
    const float uv[2] = {std::fmin(1.0f, (dx - kChunk * float(cx)) / kChunk),
                         std::fmin(1.0f, (dy - kChunk * float(cy)) / kChunk)};
    // The light map's alpha is 255 minus the light value: full light is alpha 0.
    return GrTextureSampleAlpha(chunk->handles[kTrnSlotLightTexture], uv,
                                ring < 2 ? 2 - ring : 0) == 0
               ? 1
               : 0;
}

// Snaps the rectangle's centre to the nearest multiple of 96, keeps its extent, and converts the
// part within the terrain to samples with exclusive ends. It returns 0 if no samples remain. size
// and center are optional and describe the snapped rectangle before clipping.
uint32_t TrnQueryRectSamples(const Terrain* t, const float rect[4], uint32_t step,
                             uint32_t samples[4], uint32_t center[2], uint32_t size[2]) {
    ASSERTMSG(t != nullptr && rect != nullptr && samples != nullptr, "TrnQueryBasic");
    ASSERTMSG(rect[2] >= rect[0] && rect[3] >= rect[1], "TrnQueryBasic");
    // A power of two has a single bit set, so step & (step - 1) is 0.
    ASSERTMSG(step != 0 && (step & (step - 1)) == 0, "TrnQueryBasic");
    const float hx = (rect[2] - rect[0]) / 2.0f, hy = (rect[3] - rect[1]) / 2.0f;
    const float cx = rect[0] + hx, cy = rect[1] + hy;
    const float sx = kCell * float(MathRound(cx / kCell));
    const float sy = kCell * float(MathRound(cy / kCell));
    float l = sx - hx, b = sy - hy, r = sx + hx, tp = sy + hy;
    if (size) {
        // Counts samples with both ends included. A side from 0 to 200 has its centre at 100,
        // snapped to 96, and so spans -4 to 196: 1 - 0 + 2 = 3 samples.
        size[0] = uint32_t(1 - MathRound(l / kCell) + MathRound(r / kCell));
        size[1] = uint32_t(1 - MathRound(b / kCell) + MathRound(tp / kCell));
    }
    l = std::fmax(l, t->rect[0]);
    b = std::fmax(b, t->rect[1]);
    r = std::fmin(r, t->rect[2]);
    tp = std::fmin(tp, t->rect[3]);
    const float tx0 = t->rect[0], ty1 = t->rect[3];
    int32_t x0 = MathRound((l - tx0) / kCell), x1 = MathRound((r - tx0) / kCell) + 1;
    int32_t y0 = MathRound((ty1 - tp) / kCell), y1 = MathRound((ty1 - b) / kCell) + 1;
    // Rounds the start down and the end up to multiples of step, so the range widens rather than
    // losing samples: 5 to 9 with step 4 becomes 4 to 12. In this case the ends are capped at
    // width and height.
    if (step > 1) {
        const int32_t s = int32_t(step);
        x0 = x0 / s * s;
        y0 = y0 / s * s;
        x1 = (x1 + s - 1) / s * s;
        y1 = (y1 + s - 1) / s * s;
        x1 = std::min(x1, int32_t(t->width));
        y1 = std::min(y1, int32_t(t->height));
    }
    if (center) {
        center[0] = uint32_t(MathRound((sx - tx0) / kCell));
        center[1] = uint32_t(MathRound((ty1 - sy) / kCell));
    }
    samples[0] = uint32_t(std::max(x0, 0));
    samples[1] = uint32_t(std::max(y0, 0));
    samples[2] = uint32_t(std::max(x1, 0));
    samples[3] = uint32_t(std::max(y1, 0));
    // Compares the signed values, because the clamping to 0 above could hide that a rectangle
    // misses the terrain.
    return x1 > x0 && y1 > y0;
}

float TrnQuerySampleHeight(const Terrain* t, uint32_t x, uint32_t y) {
    ASSERTMSG(t != nullptr && x <= t->width && y <= t->height, "TrnQueryBasic");
    return pHeight(t, x, y);
}

// Row-major, the same order in which TrnQueryIsLit reads the set's grid. With 4 chunks across,
// chunk (1, 2) has index 9.
uint32_t TrnQueryChunkIndex(const TrnChunkSet* set, uint32_t cx, uint32_t cy) {
    ASSERTMSG(set != nullptr && cx < set->chunksAcross, "TrnChunk");
    ASSERTMSG(cy < set->chunksDown, "TrnChunk");
    return cy * set->chunksAcross + cx;
}

// Finds the lowest z under the disc {x, y, radius} and sums the normals of the triangles it
// touches. Either output may be null. A return of 0 comes with altitude 0, so callers need the
// return value to tell a miss from ground at height 0.
uint32_t TrnQueryAltitude(const Terrain* t, const float query[3], float* altitude,
                          Vector3* normal) {
    ASSERTMSG(t != nullptr && query != nullptr, "TrnQueryAlt");
    ASSERTMSG(query[2] >= 0.0f, "TrnQueryAlt");
    const float x = query[0], y = query[1];
    // A radius below 1 is raised to 1, so a point query still has a disc to test with.
    const float r = std::fmax(query[2], 1.0f);
    if (normal) *normal = Vector3{0.0f, 0.0f, 0.0f};
    const float left = std::fmax(x - r, t->rect[0]), right = std::fmin(x + r, t->rect[2]);
    const float bottom = std::fmax(y - r, t->rect[1]), top = std::fmin(y + r, t->rect[3]);
    if (!(right > left) || !(top > bottom)) {
        if (altitude) *altitude = 0.0f;
        return 0;
    }
    const float tx0 = t->rect[0], ty1 = t->rect[3];
    // The cell range is end exclusive: offsets from 100 to 200 give floor(1.04) = 1 and ceil(2.08)
    // = 3, so cells 1 and 2.
    const uint32_t c0 = MathFloorU((left - tx0) / kCell);
    const uint32_t c1 = std::min(MathCeilU((right - tx0) / kCell), t->width);
    const uint32_t r0 = MathFloorU((ty1 - top) / kCell);
    const uint32_t r1 = std::min(MathCeilU((ty1 - bottom) / kCell), t->height);
    float alt = INFINITY;
    Vector3 sum = {0.0f, 0.0f, 0.0f};
    bool found = false;
    // Chunk by chunk, then the chunk's cells under the disc's box.
    for (uint32_t ky = r0 >> 5; ky < (r1 + 31) >> 5; ++ky)
        for (uint32_t kx = c0 >> 5; kx < (c1 + 31) >> 5; ++kx)
            for (uint32_t cy = std::max(r0, ky << 5); cy < std::min(r1, (ky + 1) << 5); ++cy)
                for (uint32_t cx = std::max(c0, kx << 5); cx < std::min(c1, (kx + 1) << 5); ++cx) {
                    Vector3 tri[2][3];
                    pCellTriangles(t, cx, cy, x, y, tri);
                    for (const auto& p : tri)
                        if (pTriangleTest(p, r, &alt, normal ? &sum : nullptr)) found = true;
                }
    if (normal && found) *normal = pFastUnit(sum);
    // With the clamp flag, z = 0 acts as a surface that covers ground lying at positive z. The
    // negated test also takes in alt = INFINITY, when no triangle counted. The result is then a
    // level surface whose normal points to negative z.
    if (altitude && (t->flags & kTrnFlagClampAltitude) && !(alt <= 0.0f)) {
        *altitude = 0.0f;
        if (normal) *normal = Vector3{0.0f, 0.0f, -1.0f};
        return 1;
    }
    if (altitude) *altitude = found ? alt : 0.0f;
    return found ? 1 : 0;
}

namespace {

// Bits run from the lowest of each byte: node 10 is bit 2 of byte 1.
bool pNodeBit(const uint8_t* bits, uint32_t i) { return (bits[i >> 3] >> (i & 7)) & 1; }

// A loaded chunk's drawn mesh under the disc around (x, y).
bool pMeshChunk(const Terrain* t, const TrnChunk* chunk, float x, float y, float r, float* alt) {
    // Works in two stages: a quadtree of square blocks finds the blocks in use, then a binary tree
    // of triangles within such a block leads to the triangles to measure. Both use explicit
    // stacks, and parts clear of the disc are dropped early.
    const TrnTable& tab = TrnTableGet();
    // The LOD bits come from lodBuilt when it is set, and from lodState otherwise. Node bits
    // follow the block split bits in the same array.
    const TrnChunkBox* box = chunk->lodBuilt ? chunk->lodBuilt : &chunk->lodState;
    const uint8_t* nodeBits = box->bits + kTrnSplitBytes;
    const uint32_t sx = 32 * chunk->column, sy = 32 * chunk->row;
    const float wx = t->rect[0] + 3072.0f * float(chunk->column) - x;
    const float wy = t->rect[3] - 3072.0f * float(chunk->row) - y;
    const auto corner = [&](uint32_t i, uint32_t j) {
        return Vector3{wx + kCell * float(i), wy - kCell * float(j), pHeight(t, sx + i, sy + j)};
    };
    const float r2 = r * r;
    bool found = false;
    uint32_t stack[64];
    uint32_t depth = 0;
    // Block b has the children 4b + 1 to 4b + 4, and a set bit at 4b + 1 means that b is divided.
    // For the root that is bit 1, so the walk starts with blocks 1 to 4 or with block 0 alone.
    if (TrnChunkBoxIsSet(box, 1)) {
        for (uint32_t c = 4; c >= 1; --c) stack[depth++] = c;
    } else {
        stack[depth++] = 0;
    }
    while (depth) {
        const uint32_t b = stack[--depth];
        const uint32_t ox = tab.blockOrigin[b][0], oy = tab.blockOrigin[b][1], s = tab.blockSize[b];
        const Vector3 c[4] = {corner(ox, oy), corner(ox + s, oy), corner(ox, oy + s),
                              corner(ox + s, oy + s)};
        // A disc is convex, so four corners inside it put the whole square inside.
        uint32_t inside = 0;
        for (const Vector3& p : c)
            if (pInsideDisc(p, r2)) ++inside;
        if (inside == 4) {
            // Wholly inside: the block's lowest sample answers for it.
            float z = c[0].z;
            // A one-cell block has no samples but its corners, so they are compared directly.
            if (s == 1) {
                for (const Vector3& p : c) z = std::fmin(z, p.z);
            } else {
                const uint32_t* g = tab.vertexGridPos[chunk->blockPeaks[b]];
                z = pHeight(t, sx + g[0], sy + g[1]);
            }
            *alt = std::fmin(*alt, z);
            found = true;
            continue;
        }
        // Square [c0.x, c1.x] x [c2.y, c0.y] against the disc's box.
        if (inside == 0 && (c[1].x < -r || c[0].x > r || c[0].y < -r || c[2].y > r)) continue;
        // A divided block is replaced by its children. They are pushed in reverse so that the
        // lowest number is taken next.
        if (b < kTrnSplitBlockCount && TrnChunkBoxIsSet(box, 4 * b + 1)) {
            for (uint32_t k = 4 * b + 4; k >= 4 * b + 1; --k) stack[depth++] = k;
            continue;
        }
        // A block of s x s cells has 2s^2 triangles at the finest level, under two root triangles.
        // That leaves 2s^2 - 2 nodes that can split: none for s = 1, 6 for s = 2. The bound keeps
        // finest nodes from reading bits for children they do not have.
        const uint32_t offset = tab.blockTreeOffset[b], splittable = 2 * s * s - 2;
        // A split takes one node off and puts two on, a net gain of one per level. A 32-cell block
        // splits ten levels deep, so from the two roots the stack reaches 12 entries at most.
        uint32_t nodes[64];
        uint32_t n = 0;
        nodes[n++] = 1;
        nodes[n++] = 0;
        while (n) {
            const uint32_t k = nodes[--n];
            Vector3 p[3];
            for (uint32_t i = 0; i < 3; ++i) {
                const uint32_t* g = tab.vertexGridPos[tab.nodeVertices[k][i]];
                // Vertex positions are given on a 32-unit grid and scaled to the block: 16 becomes
                // 4 in an 8-cell block.
                p[i] = corner(ox + g[0] * s / 32, oy + g[1] * s / 32);
            }
            const bool split = k < splittable && (pNodeBit(nodeBits, offset + 2 * k + 2) ||
                                                  pNodeBit(nodeBits, offset + 2 * k + 3));
            // A split triangle is replaced by finer ones, so its own heights go into a throwaway
            // value. The test serves to skip its children when the disc does not touch it.
            float probe = INFINITY;
            if (!pTriangleTest(p, r, split ? &probe : alt, nullptr)) continue;
            if (split) {
                nodes[n++] = 2 * k + 3;
                nodes[n++] = 2 * k + 2;
            } else {
                found = true;
            }
        }
    }
    return found;
}

}  // namespace

// Follows TrnQueryAltitude, but chunks in the required state are measured on their drawn mesh, so
// the result can differ from the full-detail ground. altitude must not be null, and no normal is
// produced.
uint32_t TrnQueryMeshAltitude(const Terrain* t, const float query[3], float* altitude) {
    ASSERTMSG(t != nullptr && query != nullptr && altitude != nullptr, "TrnQueryAlt");
    ASSERTMSG(t->zero == 0 && query[2] >= 0.0f, "TrnQueryAlt");
    const float x = query[0], y = query[1];
    const float r = std::fmax(query[2], 1.0f);
    const float left = std::fmax(x - r, t->rect[0]), right = std::fmin(x + r, t->rect[2]);
    const float bottom = std::fmax(y - r, t->rect[1]), top = std::fmin(y + r, t->rect[3]);
    if (!(right > left) || !(top > bottom)) {
        *altitude = 0.0f;
        return 0;
    }
    const float tx0 = t->rect[0], ty1 = t->rect[3];
    const uint32_t c0 = MathFloorU((left - tx0) / kCell);
    const uint32_t c1 = std::min(MathCeilU((right - tx0) / kCell), t->width);
    const uint32_t r0 = MathFloorU((ty1 - top) / kCell);
    const uint32_t r1 = std::min(MathCeilU((ty1 - bottom) / kCell), t->height);
    float alt = INFINITY;
    bool found = false;
    for (uint32_t ky = r0 >> 5; ky < (r1 + 31) >> 5; ++ky)
        for (uint32_t kx = c0 >> 5; kx < (c1 + 31) >> 5; ++kx) {
            const TrnChunk* chunk = t->chunks.grid[ky * t->chunksAcross + kx];
            // A chunk that is missing or lacks this state bit falls through to the full-detail
            // cell triangles below.
            if (chunk && (chunk->stateFlags & 0x10)) {
                if (pMeshChunk(t, chunk, x, y, r, &alt)) found = true;
                continue;
            }
            for (uint32_t cy = std::max(r0, ky << 5); cy < std::min(r1, (ky + 1) << 5); ++cy)
                for (uint32_t cx = std::max(c0, kx << 5); cx < std::min(c1, (kx + 1) << 5); ++cx) {
                    Vector3 tri[2][3];
                    pCellTriangles(t, cx, cy, x, y, tri);
                    for (const auto& p : tri)
                        if (pTriangleTest(p, r, &alt, nullptr)) found = true;
                }
        }
    // alt is still INFINITY if nothing was touched, and that too counts as covered by the surface
    // at z = 0.
    if ((t->flags & kTrnFlagClampAltitude) && !(alt <= 0.0f)) {
        *altitude = 0.0f;
        return 1;
    }
    *altitude = found ? alt : 0.0f;
    return found ? 1 : 0;
}

// Returns the fraction from 0 to 1 along from..to of the first hit, or 0 in both the output and
// the return value on a miss. The trace goes over chunks, and pSegmentChunk refines within each
// one it reaches.
uint32_t TrnQuerySegment(const Terrain* t, const Vector3& from, const Vector3& to, float* at) {
    ASSERTMSG(t != nullptr && at != nullptr, "TrnQueryInt");
    *at = 0.0f;
    GridTrace trace;
    GridTraceInit(&trace, GeomRectF{t->rect[0], t->rect[1], t->rect[2], t->rect[3]},
                  t->chunksAcross, t->chunksDown);
    if (!GridTraceStartSegment(&trace, {from.x, from.y}, {to.x, to.y})) return 0;
    float plane = INFINITY;
    if (t->flags & kTrnFlagClampAltitude) {
        float s;
        const auto inRect = [&](float px, float py) {
            return px >= t->rect[0] && px <= t->rect[2] && py >= t->rect[1] && py <= t->rect[3];
        };
        // The clamp surface at z = 0 exists only within the terrain's rectangle. With its normal
        // towards negative z, segments heading to lower z pass through it.
        if (pSegmentPlane({0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 0.0f}, from, to, inRect, &s)) plane = s;
    }
    float hit = INFINITY;
    do {
        // Also guards the conversion to unsigned; continue still reaches GridTraceStep.
        if (trace.column < 0 || trace.row < 0 || uint32_t(trace.column) >= t->chunksAcross ||
            uint32_t(trace.row) >= t->chunksDown)
            continue;
        float s;
        if (pSegmentChunk(t, uint32_t(trace.column), uint32_t(trace.row), from, to, &s)) {
            hit = s;
            break;
        }
    } while (GridTraceStep(&trace));
    // Ground and clamp surface are tested apart, so the nearer one is chosen here. INFINITY stands
    // for no hit, and fmin then returns the other.
    const float best = std::fmin(hit, plane);
    if (best == INFINITY) return 0;
    *at = best;
    return 1;
}

// length is read as the reach and written as the result. After a miss it holds the reach capped at
// kTrnRayMaxLength. The result is in multiples of direction, so it is a distance only if direction
// has unit length: a hit at fraction 0.25 of 1000 gives 250.
uint32_t TrnQueryRay(const Terrain* t, const Vector3& origin, const Vector3& direction,
                     float* length) {
    ASSERTMSG(t != nullptr && length != nullptr, "TrnQueryInt");
    const float len = std::fmin(*length, kTrnRayMaxLength);
    *length = len;
    const Vector3 end = {origin.x + direction.x * len, origin.y + direction.y * len,
                         origin.z + direction.z * len};
    float s;
    if (!TrnQuerySegment(t, origin, end, &s)) return 0;
    *length = s * len;
    return 1;
}

void TrnQueryNormal(const Terrain* t, const float point[2], Vector3* out) {
    ASSERTMSG(t != nullptr && point != nullptr && out != nullptr, "TrnQueryGeom");
    const float dx = point[0] - t->rect[0], dy = t->rect[3] - point[1];
    // Points outside the terrain use the nearest border cell. At dx = 250 the cell is 2 and the
    // position within it 250 - 192 = 58, which selects the triangle in pCellNormal.
    const float fcx = std::fmin(std::fmax(std::floor(dx / kCell), 0.0f), float(t->width - 1));
    const float fcy = std::fmin(std::fmax(std::floor(dy / kCell), 0.0f), float(t->height - 1));
    const uint32_t cx = uint32_t(fcx), cy = uint32_t(fcy);
    *out = pFastUnit(pCellNormal(t, cx, cy, dx - kCell * fcx, dy - kCell * fcy));
}

// Averages sample normals under the disc {x, y, radius}, weighted towards the centre.
void TrnQueryAverageNormal(const Terrain* t, const float disc[3], Vector3* out) {
    ASSERTMSG(t != nullptr && disc != nullptr && out != nullptr, "TrnQueryGeom");
    const float r = disc[2];
    // A radius under one cell might cover no sample, so the plain normal at the centre is used.
    // The negated test sends NaN the same way.
    if (!(r >= kCell)) {
        TrnQueryNormal(t, disc, out);
        return;
    }
    const float tx0 = t->rect[0], ty1 = t->rect[3];
    const auto clampSample = [](float v, uint32_t limit) {
        return uint32_t(std::fmin(std::fmax(v, 0.0f), float(limit)));
    };
    // Ceil and floor keep the inclusive range within the disc's box: with tx0 = 0, centre 300 and
    // radius 100, samples 3 and 4 are taken, at 288 and 384.
    const uint32_t x0 = clampSample(std::ceil((disc[0] - r - tx0) / kCell), t->width);
    const uint32_t x1 = clampSample(std::floor((disc[0] + r - tx0) / kCell), t->width);
    const uint32_t y0 = clampSample(std::ceil((ty1 - disc[1] - r) / kCell), t->height);
    const uint32_t y1 = clampSample(std::floor((ty1 - disc[1] + r) / kCell), t->height);
    Vector3 sum = {0.0f, 0.0f, 0.0f};
    const float r2 = r * r;
    for (uint32_t sy = y0; sy <= y1; ++sy)
        for (uint32_t sx = x0; sx <= x1; ++sx) {
            const float ox = tx0 + kCell * float(sx) - disc[0];
            const float oy = ty1 - kCell * float(sy) - disc[1];
            // The weight is 1 at the centre and 0 at the rim; with radius 192, a sample 96 away
            // gets 0.75. Negative weights belong to samples in the box's corners or moved by
            // clamping, and must not subtract from the sum.
            const float w = 1.0f - (ox * ox + oy * oy) / r2;
            if (w < 0.0f) continue;
            Vector3 n = pSampleNormal(t, sx, sy);
            n *= w;
            sum += n;
        }
    // No sample contributed, for example because the disc lies off the terrain. Normalizing a zero
    // vector has no direction to give, so the normal of the nearest cell is used.
    if (sum.x == 0.0f && sum.y == 0.0f && sum.z == 0.0f) {
        TrnQueryNormal(t, disc, out);
        return;
    }
    *out = pFastUnit(sum);
}
