// The ground's profile along a line, over the triangles as drawn.
#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnQuery.h"
#include "Engine/Map/TrnTable.h"

namespace {

// Chunks without this bit count as absent: pSurfaceHeight falls back to full-resolution cells for
// them, and the line walk adds no points.
constexpr uint32_t kLoaded = 0x10;

struct LineState {
    Array<Vector3> work{ArrayStep{64}};
};

// All queries share this one buffer. Each query empties it first, so nothing carries over, but a
// second query must not start while one is still filling it.
LineState& pLine() {
    static LineState state;
    return state;
}

struct Tri {
    Vector3 p[3];  // world x, y and height
};

// Twice the signed area of a, b and (x, y): positive when the point lies left of a to b, zero on
// the line. With a = (0, 0), b = (96, 0) and the point (0, 96) it gives 9216.
float pEdge(const Vector3& a, const Vector3& b, float x, float y) {
    return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
}

// Inside or on the triangle, either winding.
bool pContains(const Tri& t, float x, float y) {
    const float e0 = pEdge(t.p[0], t.p[1], x, y), e1 = pEdge(t.p[1], t.p[2], x, y),
                e2 = pEdge(t.p[2], t.p[0], x, y);
    // The tolerance is in units of area, not distance. A point on a shared edge is inside both
    // triangles, so callers get whichever they test first.
    const float tol = 1e-3f;
    return (e0 >= -tol && e1 >= -tol && e2 >= -tol) || (e0 <= tol && e1 <= tol && e2 <= tol);
}

// The triangle's plane height at (x, y).
float pPlaneHeight(const Tri& t, float x, float y) {
    const Vector3 &a = t.p[0], &b = t.p[1], &c = t.p[2];
    const float det = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    // A triangle without area has no plane to solve for, and dividing by det would fail, so the
    // first corner's height stands in.
    if (det == 0.0f) return a.z;
    // u and v are the weights of b and c. They are not clamped, so a point slightly outside gets
    // the extended plane. With corners (0, 0, 10), (96, 0, 20), (0, 96, 30) and the point (48,
    // 24), u = 0.5, v = 0.25 and the height is 20.
    const float u = ((x - a.x) * (c.y - a.y) - (c.x - a.x) * (y - a.y)) / det;
    const float v = ((b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y)) / det;
    return a.z + u * (b.z - a.z) + v * (c.z - a.z);
}

// A chunk is 32 cells of 96 units, hence 3072. Rows run down from rect[3], so y falls as j grows.
// i or j may be 32, which is sample 0 of the next chunk, so neighbours share their border samples.
Vector3 pSample(const Terrain* t, uint32_t cx, uint32_t cy, uint32_t i, uint32_t j) {
    return {t->rect[0] + 3072.0f * float(cx) + 96.0f * float(i),
            t->rect[3] - 3072.0f * float(cy) - 96.0f * float(j),
            *t->map.heights.Cell(32 * cx + i, 32 * cy + j)};
}

bool pNodeBit(const uint8_t* bits, uint32_t i) { return (bits[i >> 3] >> (i & 7)) & 1; }

// The drawn triangle of a loaded chunk under chunk-local (lx, ly) in world
// units, y down from the chunk's top.
Tri pDrawnTriangle(const Terrain* t, const TrnChunk* chunk, float lx, float ly) {
    const TrnTable& tab = TrnTableGet();
    // The built subdivision takes precedence over lodState when there is one.
    const TrnChunkBox* box = chunk->lodBuilt ? chunk->lodBuilt : &chunk->lodState;
    uint32_t b = 0;
    // Descend the block quadtree while the first child's bit says the block is split. Adding 1 for
    // east and 2 for south matches the child order of TrnTable. In block 0 the middle is at 1536,
    // so (2000, 100) leads to block 2.
    while (b < kTrnSplitBlockCount && TrnChunkBoxIsSet(box, 4 * b + 1)) {
        const float half = 96.0f * float(tab.blockSize[b]) / 2.0f;
        const float mx = 96.0f * float(tab.blockOrigin[b][0]) + half;
        const float my = 96.0f * float(tab.blockOrigin[b][1]) + half;
        b = 4 * b + 1 + (lx >= mx ? 1u : 0u) + (ly >= my ? 2u : 0u);
    }
    const uint32_t side = tab.blockSize[b], ox = tab.blockOrigin[b][0], oy = tab.blockOrigin[b][1];
    // A block of side s owns 4 * s * s - 2 nodes, and those below 2 * s * s - 2 have children.
    // Side 32 gives 2046, side 1 gives 0, so a single cell is never split further.
    const uint32_t offset = tab.blockTreeOffset[b], splittable = 2 * side * side - 2;
    const uint8_t* bits = box->bits + kTrnSplitBytes;
    const float wx = t->rect[0] + 3072.0f * float(chunk->column) + lx;
    const float wy = t->rect[3] - 3072.0f * float(chunk->row) - ly;
    const auto make = [&](uint32_t k) {
        Tri tri;
        for (uint32_t i = 0; i < 3; ++i) {
            // Smaller blocks reuse the 32-cell tree scaled down: with side 8, grid position 16
            // becomes 4. The division is exact because the walk stays within the nodes the block
            // owns.
            const uint32_t* g = tab.vertexGridPos[tab.nodeVertices[k][i]];
            tri.p[i] =
                pSample(t, chunk->column, chunk->row, ox + g[0] * side / 32, oy + g[1] * side / 32);
        }
        return tri;
    };
    uint32_t k = 0;
    Tri tri = make(0);
    // Nodes 0 and 1 are the block's two halves. The second is taken without a test, so rounding at
    // the edges can't leave the search without a triangle.
    if (!pContains(tri, wx, wy)) {
        k = 1;
        tri = make(1);
    }
    // The bits are stored per child: node k is drawn as its children 2k + 2 and 2k + 3 when either
    // bit is set. With both clear, k itself is the drawn triangle.
    while (k < splittable &&
           (pNodeBit(bits, offset + 2 * k + 2) || pNodeBit(bits, offset + 2 * k + 3))) {
        const Tri first = make(2 * k + 2);
        if (pContains(first, wx, wy)) {
            k = 2 * k + 2;
            tri = first;
        } else {
            k = 2 * k + 3;
            tri = make(k);
        }
    }
    return tri;
}

// The full-resolution triangle under a world point inside the terrain.
Tri pCellTriangle(const Terrain* t, float x, float y) {
    const float dx = x - t->rect[0], dy = t->rect[3] - y;
    // Negative offsets are raised to 0 before the unsigned conversion, and a point on the far edge
    // uses the last cell instead of one past it.
    const uint32_t cx = std::min(uint32_t(std::fmax(dx, 0.0f) / 96.0f), t->width - 1);
    const uint32_t cy = std::min(uint32_t(std::fmax(dy, 0.0f) / 96.0f), t->height - 1);
    const float fx = dx - 96.0f * float(cx), fy = dy - 96.0f * float(cy);
    const auto at = [&](uint32_t i, uint32_t j) {
        return Vector3{t->rect[0] + 96.0f * float(i), t->rect[3] - 96.0f * float(j),
                       *t->map.heights.Cell(i, j)};
    };
    // The cell is cut from its top right to its bottom left corner. Points on the cut belong to
    // the top left triangle.
    if (fx + fy <= 96.0f) return {{at(cx, cy), at(cx + 1, cy), at(cx, cy + 1)}};
    return {{at(cx + 1, cy), at(cx + 1, cy + 1), at(cx, cy + 1)}};
}

const TrnChunk* pLoadedChunk(const Terrain* t, uint32_t cx, uint32_t cy) {
    const TrnChunk* c = t->chunks.grid[cy * t->chunksAcross + cx];
    return c && (c->stateFlags & kLoaded) ? c : nullptr;
}

// The drawn surface's height at a world point inside the terrain.
float pSurfaceHeight(const Terrain* t, float x, float y) {
    const float dx = x - t->rect[0], dy = t->rect[3] - y;
    const uint32_t cx = std::min(uint32_t(std::fmax(dx, 0.0f) / 3072.0f), t->chunksAcross - 1);
    const uint32_t cy = std::min(uint32_t(std::fmax(dy, 0.0f) / 3072.0f), t->chunksDown - 1);
    if (const TrnChunk* c = pLoadedChunk(t, cx, cy)) {
        // Rounding may put the point just outside the chosen chunk, so the local position is held
        // to 0..3072.
        const float lx = std::fmin(std::fmax(dx - 3072.0f * float(cx), 0.0f), 3072.0f);
        const float ly = std::fmin(std::fmax(dy - 3072.0f * float(cy), 0.0f), 3072.0f);
        return pPlaneHeight(pDrawnTriangle(t, c, lx, ly), x, y);
    }
    return pPlaneHeight(pCellTriangle(t, x, y), x, y);
}

// Clips the segment a + s d, s in [s0, s1], to the box; false when nothing is left.
bool pClip(float ax, float ay, float dx, float dy, float x0, float y0, float x1, float y1,
           float* s0, float* s1) {
    const float o[2] = {ax, ay}, d[2] = {dx, dy}, lo[2] = {x0, y0}, hi[2] = {x1, y1};
    for (uint32_t k = 0; k < 2; ++k) {
        // A segment parallel to this pair of sides has no crossing to divide for; it lies between
        // them entirely or not at all.
        if (d[k] == 0.0f) {
            if (o[k] < lo[k] || o[k] > hi[k]) return false;
            continue;
        }
        // The fractions at which the segment meets the two sides, swapped if it runs the other
        // way, narrow the caller's interval. From -50 with a step of 200 and a box of 0..100 they
        // are 0.25 and 0.75. The interval may already have changed when the result is false.
        float ta = (lo[k] - o[k]) / d[k], tb = (hi[k] - o[k]) / d[k];
        if (ta > tb) std::swap(ta, tb);
        *s0 = std::fmax(*s0, ta);
        *s1 = std::fmin(*s1, tb);
    }
    return *s0 <= *s1;
}

// Where the ray from (px, py) along (dx, dy) leaves the triangle, as a
// fraction of (dx, dy); the edges crossed at that fraction.
float pExit(const Tri& tri, float px, float py, float dx, float dy) {
    // Orient the edges so that the inside is on their left.
    const float area = pEdge(tri.p[0], tri.p[1], tri.p[2].x, tri.p[2].y);
    float best = INFINITY;
    for (uint32_t i = 0; i < 3; ++i) {
        const Vector3& a = tri.p[i];
        const Vector3& b = tri.p[(i + 1) % 3];
        const float sign = area >= 0.0f ? 1.0f : -1.0f;
        // With the sign applied, the value is positive inside for either winding, and it changes
        // linearly along the ray. From f0 = 3 to f1 = -1 the edge is crossed at 3 / 4 = 0.75.
        const float f0 = sign * pEdge(a, b, px, py);
        const float f1 = sign * pEdge(a, b, px + dx, py + dy);
        if (f1 >= f0) continue;  // not moving outward across this edge
        const float s = f0 / (f0 - f1);
        // A start slightly outside an edge would give a negative fraction; it counts as leaving at
        // once. With no edge ahead, as for a zero direction, the result stays INFINITY.
        best = std::fmin(best, std::fmax(s, 0.0f));
    }
    return best;
}

}  // namespace

// Gathers raw points in the shared buffer, from the entry into the terrain through each triangle
// exit, then merges them into out, which ends with at least two points. The result tells only
// whether the segment meets the terrain rectangle; the flat fallback can accompany either value.
uint32_t TrnQueryLine(const Terrain* t, const float start[2], const float end[2],
                      Array<Vector3>* out) {
    ASSERTMSG(t != nullptr && start != nullptr && end != nullptr && out != nullptr, "TrnQueryLine");
    out->SetCount(0);
    Array<Vector3>& work = pLine().work;
    work.SetCount(0);
    const float ax = start[0], ay = start[1];
    const float dx = end[0] - ax, dy = end[1] - ay;
    float s0 = 0.0f, s1 = 1.0f;
    bool traced = pClip(ax, ay, dx, dy, t->rect[0], t->rect[1], t->rect[2], t->rect[3], &s0, &s1);
    if (traced) {
        const float ex = ax + s0 * dx, ey = ay + s0 * dy;
        work.Append(Vector3{ex, ey, pSurfaceHeight(t, ex, ey)});
        // Chunks in the order the segment meets them: by their entry fraction.
        bool ended = false;
        float s = s0;
        while (!ended && s < s1) {
            const float px = ax + s * dx, py = ay + s * dy;
            // The chunk ahead of the current point (a nudge past shared sides).
            const float nudge = 1e-4f;
            // The nudge is a fraction of the whole segment: for a length of 10000 it is one unit.
            // Without it, a point on a shared side could select the chunk just left.
            const float qx = px + nudge * dx, qy = py + nudge * dy;
            const float lxw = qx - t->rect[0], lyw = t->rect[3] - qy;
            if (lxw < 0 || lyw < 0) break;
            const uint32_t cx = std::min(uint32_t(lxw / 3072.0f), t->chunksAcross - 1);
            const uint32_t cy = std::min(uint32_t(lyw / 3072.0f), t->chunksDown - 1);
            const float x0 = t->rect[0] + 3072.0f * float(cx),
                        y1 = t->rect[3] - 3072.0f * float(cy);
            float c0 = s, c1 = s1;
            // s has to grow on each pass, so a chunk that offers no progress ends the walk instead
            // of repeating forever.
            if (!pClip(ax, ay, dx, dy, x0, y1 - 3072.0f, x0 + 3072.0f, y1, &c0, &c1) || c1 <= s) {
                break;
            }
            const TrnChunk* chunk = pLoadedChunk(t, cx, cy);
            if (chunk) {
                // Walk the chunk's drawn triangles from c0 to c1.
                float cur = c0;
                uint32_t steps = 0;
                while (cur < c1) {
                    if (++steps > kTrnLineMaxSteps) {
                        LogPrintfA(2,
                                   "Terrain: the ground line query took more than %u steps in "
                                   "chunk (%u, %u); the profile ends there.",
                                   kTrnLineMaxSteps, cx, cy);
                        // This stops the outer walk over chunks as well; the points gathered so
                        // far are kept.
                        ended = true;
                        break;
                    }
                    const float rx = ax + cur * dx, ry = ay + cur * dy;
                    // This is a squared length, so the limit of 10 means that about the last 3.2
                    // units of a chunk are passed without a point of their own.
                    const float remaining = (c1 - cur) * (c1 - cur) * (dx * dx + dy * dy);
                    if (remaining < 10.0f) {
                        cur = c1;
                        break;
                    }
                    // The triangle ahead: a point one unit further along.
                    const float len = std::sqrt(dx * dx + dy * dy);
                    // On an edge, the current point belongs to two triangles; looking one unit
                    // ahead picks the one being entered. len can't be zero here, since the
                    // remaining length passed the test above.
                    const float ahead = std::fmin(cur + 1.0f / len, c1);
                    const float hx = ax + ahead * dx, hy = ay + ahead * dy;
                    const float lx = std::fmin(std::fmax(hx - x0, 0.0f), 3072.0f);
                    const float ly = std::fmin(std::fmax(y1 - hy, 0.0f), 3072.0f);
                    const Tri tri = pDrawnTriangle(t, chunk, lx, ly);
                    const float leave = pExit(tri, rx, ry, dx, dy);
                    // pExit was given the whole segment as its direction, so its result is in the
                    // same fractions as cur and can be added directly.
                    const float next = cur + leave;
                    if (next >= c1 || leave == INFINITY) {
                        // The end, or where the segment leaves the chunk.
                        const float fx = ax + c1 * dx, fy = ay + c1 * dy;
                        work.Append(Vector3{fx, fy, pPlaneHeight(tri, fx, fy)});
                        cur = c1;
                        break;
                    }
                    const float nx = ax + next * dx, ny = ay + next * dy;
                    work.Append(Vector3{nx, ny, pPlaneHeight(tri, nx, ny)});
                    // If the exit lies at the current point, cur moves to the look-ahead point
                    // instead, so each step makes progress.
                    cur = next > cur ? next : ahead;
                }
            }
            s = c1;
        }
    }
    // Near-equal neighbours merge; the last point always stays.
    const uint32_t n = work.Count();
    for (uint32_t i = 0; i < n; ++i) {
        // Each point is compared with its successor in the raw list, not with the last one kept,
        // so a run of close points collapses into its last. With x = 0, 0.08, 0.16 and then 50 at
        // equal y and height, 0.16 and 50 remain.
        if (n >= 3 && i + 1 < n) {
            const Vector3 &a = work[i], &b = work[i + 1];
            if (std::fabs(a.x - b.x) <= 0.1f && std::fabs(a.y - b.y) <= 0.1f &&
                std::fabs(a.z - b.z) <= 0.1f)
                continue;
        }
        out->Append(work[i]);
    }
    // One point makes no profile, so it is replaced by the unclipped ends at height 0.
    if (out->Count() < 2) {
        out->SetCount(0);
        out->Append(Vector3{start[0], start[1], 0.0f});
        out->Append(Vector3{end[0], end[1], 0.0f});
    }
    return traced ? 1 : 0;
}
