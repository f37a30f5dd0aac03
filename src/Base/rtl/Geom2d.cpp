#include "Base/rtl/Geom2d.h"

#include <cmath>

namespace IGeom2d {

// Sign of the cross product (b - a) x (p - a) after rounding it to the
// nearest integer (ties to even, so |c| <= 0.5 is 0); NaN is 0.
int32_t pRoundedCrossSign(const Vector2& p, const Vector2& a, const Vector2& b) {
    double c = (static_cast<double>(b.x) - a.x) * (static_cast<double>(p.y) - a.y) -
               (static_cast<double>(p.x) - a.x) * (static_cast<double>(b.y) - a.y);
    if (c > 0.5) return 1;
    if (c < -0.5) return -1;
    return 0;
}

int32_t pEdgeWinding(const Vector2& p, const Vector2& a, const Vector2& b) {
    if (a.y <= p.y && b.y > p.y) return pRoundedCrossSign(p, a, b) > 0 ? 1 : 0;
    if (a.y > p.y && b.y <= p.y) return pRoundedCrossSign(p, a, b) < 0 ? -1 : 0;
    return 0;
}

// Floor of f as a cell index clamped to [0, count - 1] (count > 0); NaN is 0.
uint32_t pFloorCell(float f, uint32_t count) {
    if (!(f > 0.0f)) return 0;
    if (f >= static_cast<float>(count)) return count - 1;
    return f <= 4194303.0f ? MathFloorU(f) : static_cast<uint32_t>(f);
}

// Ceiling of f as an exclusive cell bound clamped to [0, count].
uint32_t pCeilCell(float f, uint32_t count) {
    if (!(f > 0.0f)) return 0;
    if (f >= static_cast<float>(count)) return count;
    uint32_t c = f <= 4194303.0f ? MathCeilU(f) : static_cast<uint32_t>(f) + 1;
    return c < count ? c : count;
}

bool pInCell(const GridTrace* t) {
    if (t->column < 0 || t->row < 0) return false;
    uint32_t c = static_cast<uint32_t>(t->column);
    uint32_t r = static_cast<uint32_t>(t->row);
    if (c >= t->nx || r >= t->ny) return false;
    if (t->subRange && (c < t->x0 || c >= t->x1 || r < t->y0 || r >= t->y1)) return false;
    return true;
}

void pSetEdges(GridTrace* t) {
    float w = t->cellWidth;
    float h = t->cellHeight;
    float xl = t->bounds.left + static_cast<float>(t->column) * w;
    float xr = t->bounds.left + static_cast<float>(t->column + 1) * w;
    float yHi = t->bounds.bottom - static_cast<float>(t->row) * h;
    float yLo = t->bounds.bottom - static_cast<float>(t->row + 1) * h;
    t->edges[GRID_EDGE_UP] = {{xl, yHi}, {w, 0.0f}};
    t->edges[GRID_EDGE_DOWN] = {{xl, yLo}, {w, 0.0f}};
    t->edges[GRID_EDGE_RIGHT] = {{xr, yLo}, {0.0f, h}};
    t->edges[GRID_EDGE_LEFT] = {{xl, yLo}, {0.0f, h}};
}

// Ray parameter where the ray meets the edge segment within the remaining
// length; false when it does not.
bool pCrosses(const GridTrace* t, const Vector2& point, const Vector2& dir, float* rayT) {
    float t0, t1;
    if (!MathLineIntersect(t->pos, t->dir, point, dir, &t0, &t1)) return false;
    if (!(t1 >= 0.0f && t1 <= 1.0f && t0 >= 0.0f && t0 <= t->remaining)) return false;
    *rayT = t0;
    return true;
}

// Ray parameter (at least 0) where the ray meets the edge's line; false
// when it runs parallel or the parameter is NaN.
bool pLineParameter(const GridTrace* t, const Vector2& point, const Vector2& dir, float* rayT) {
    float t0, t1;
    if (!MathLineIntersect(t->pos, t->dir, point, dir, &t0, &t1) || t0 != t0) return false;
    *rayT = t0 > 0.0f ? t0 : 0.0f;
    return true;
}

// Moves the trace into the grid and onto its first cell (see GridTraceStartRay).
uint32_t pPosition(GridTrace* t) {
    // A grid without cells (zero or NaN extent) holds no position.
    if (t->nx == 0 || t->ny == 0 || !(t->cellWidth > 0.0f) || !(t->cellHeight > 0.0f)) return 0;
    const GeomRectF& b = t->bounds;
    bool inside =
        t->pos.x >= b.left && t->pos.x <= b.right && t->pos.y >= b.top && t->pos.y <= b.bottom;
    if (!inside) {
        if (t->dir.x == 0.0f && t->dir.y == 0.0f) return 0;
        const GridTraceLine sides[4] = {
            {{b.left, b.top}, {b.right - b.left, 0.0f}},
            {{b.right, b.top}, {0.0f, b.bottom - b.top}},
            {{b.right, b.bottom}, {b.left - b.right, 0.0f}},
            {{b.left, b.bottom}, {0.0f, b.top - b.bottom}},
        };
        int32_t hit = -1;
        float best = 0.0f;
        // Only sides facing the ray can be its entry, and the nearest hit is
        // on one of them; far sides left out cannot win a tie of rounding.
        const bool facing[4] = {t->dir.y > 0.0f, t->dir.x < 0.0f, t->dir.y<0.0f, t->dir.x> 0.0f};
        for (int32_t i = 0; i < 4; ++i) {
            if (!facing[i]) continue;
            float rayT;
            if (pCrosses(t, sides[i].point, sides[i].dir, &rayT) && (hit < 0 || rayT < best)) {
                best = rayT;
                hit = i;
            }
        }
        if (hit < 0) return 0;
        t->remaining -= best;
        t->pos += t->dir * best;
        // The hit lies on that side: set its coordinate exactly, which a far
        // origin's position + direction x parameter cannot give.
        if (hit == 0)
            t->pos.y = b.top;
        else if (hit == 1)
            t->pos.x = b.right;
        else if (hit == 2)
            t->pos.y = b.bottom;
        else
            t->pos.x = b.left;
    }
    // Far-away origins lose precision on the way in: clamp onto the bounds.
    if (!(t->pos.x >= b.left)) t->pos.x = b.left;
    if (!(t->pos.x <= b.right)) t->pos.x = b.right;
    if (!(t->pos.y >= b.top)) t->pos.y = b.top;
    if (!(t->pos.y <= b.bottom)) t->pos.y = b.bottom;
    t->column = static_cast<int32_t>(pFloorCell((t->pos.x - b.left) / t->cellWidth, t->nx));
    t->row = static_cast<int32_t>(pFloorCell((b.bottom - t->pos.y) / t->cellHeight, t->ny));
    if (!pInCell(t)) return 0;
    pSetEdges(t);
    return 1;
}

}  // namespace IGeom2d

using namespace IGeom2d;

int32_t PolyWindingNumber(const Vector2& point, const Vector2* vertices, uint32_t edges) {
    int32_t winding = 0;
    for (uint32_t i = 0; i < edges; ++i)
        winding += pEdgeWinding(point, vertices[i], vertices[i + 1]);
    return winding;
}

uint32_t PolyContainsPoint(const Vector2& point, const Vector2* vertices, uint32_t count) {
    // The ring closes with an edge from the last vertex back to the first.
    int32_t winding = 0;
    for (uint32_t i = 0; i < count; ++i)
        winding += pEdgeWinding(point, vertices[i], vertices[i + 1 < count ? i + 1 : 0]);
    return winding != 0 ? 1u : 0u;
}

void PolyCentreRadius(const Vector2* vertices, uint32_t count, Vector2* centre, float* radiusSq) {
    *centre = {0.0f, 0.0f};
    *radiusSq = 0.0f;
    if (count == 0) return;
    Vector2 sum = {0.0f, 0.0f};
    for (uint32_t i = 0; i < count; ++i) sum += vertices[i];
    *centre = sum * (1.0f / static_cast<float>(count));
    for (uint32_t i = 0; i < count; ++i) {
        Vector2 d = vertices[i] - *centre;
        float distSq = d.x * d.x + d.y * d.y;
        if (distSq > *radiusSq) *radiusSq = distSq;
    }
}

void GridTraceInit(GridTrace* trace, const GeomRectF& bounds, uint32_t nx, uint32_t ny) {
    *trace = {};
    trace->bounds = bounds;
    trace->nx = nx;
    trace->ny = ny;
    trace->cellWidth = nx ? (bounds.right - bounds.left) / static_cast<float>(nx) : 0.0f;
    trace->cellHeight = ny ? (bounds.bottom - bounds.top) / static_cast<float>(ny) : 0.0f;
    trace->subRange = 0;
}

uint32_t GridTraceStartRay(GridTrace* trace, const Vector2& origin, const Vector2& dir,
                           float length) {
    trace->pos = origin;
    trace->dir = dir;
    trace->remaining = length;
    return pPosition(trace);
}

uint32_t GridTraceStartSegment(GridTrace* trace, const Vector2& from, const Vector2& to) {
    Vector2 d = to - from;
    // In double: squares of far-apart points would overflow a float.
    float length = static_cast<float>(
        std::sqrt(static_cast<double>(d.x) * d.x + static_cast<double>(d.y) * d.y));
    Vector2 dir = {0.0f, 0.0f};
    if (length != 0.0f)
        dir = d * (1.0f / length);
    else
        length = 0.0f;
    return GridTraceStartRay(trace, from, dir, length);
}

uint32_t GridTraceStartInRange(GridTrace* trace, const Vector2& origin, const Vector2& dir,
                               const GeomRectF& rect) {
    const GeomRectF& b = trace->bounds;
    trace->subRange = 1;
    trace->x0 = trace->y0 = trace->x1 = trace->y1 = 0;
    if (trace->nx && trace->ny && trace->cellWidth > 0.0f && trace->cellHeight > 0.0f &&
        rect.left <= rect.right && rect.top <= rect.bottom) {
        GeomRectF c = rect;
        if (c.left < b.left) c.left = b.left;
        if (c.top < b.top) c.top = b.top;
        if (c.right > b.right) c.right = b.right;
        if (c.bottom > b.bottom) c.bottom = b.bottom;
        if (c.left <= c.right && c.top <= c.bottom) {
            trace->x0 = pFloorCell((c.left - b.left) / trace->cellWidth, trace->nx);
            trace->x1 = pCeilCell((c.right - b.left) / trace->cellWidth, trace->nx);
            trace->y0 = pFloorCell((b.bottom - c.bottom) / trace->cellHeight, trace->ny);
            trace->y1 = pCeilCell((b.bottom - c.top) / trace->cellHeight, trace->ny);
        }
    }
    trace->pos = origin;
    trace->dir = dir;
    trace->remaining = INFINITY;
    return pPosition(trace);
}

uint32_t GridTraceStep(GridTrace* trace) {
    // Once outside, a trace stays outside: every step moves one way per axis.
    if (!pInCell(trace)) return 0;
    // The edge crossed is the one whose line the ray meets first: the row
    // edge on a tie (a corner). Comparing the ray parameters, rather than
    // testing each edge's own extent, keeps rounding at corners from
    // stopping the walk halfway; a position a rounding error behind an
    // edge meets it at parameter 0.
    float tRow = 0.0f, tColumn = 0.0f;
    bool haveRow = false, haveColumn = false;
    int32_t dRow = trace->dir.y > 0.0f ? -1 : trace->dir.y < 0.0f ? 1 : 0;
    int32_t dColumn = trace->dir.x > 0.0f ? 1 : trace->dir.x < 0.0f ? -1 : 0;
    if (dRow != 0) {
        const GridTraceLine& e = trace->edges[dRow < 0 ? GRID_EDGE_UP : GRID_EDGE_DOWN];
        haveRow = pLineParameter(trace, e.point, e.dir, &tRow);
    }
    if (dColumn != 0) {
        const GridTraceLine& e = trace->edges[dColumn > 0 ? GRID_EDGE_RIGHT : GRID_EDGE_LEFT];
        haveColumn = pLineParameter(trace, e.point, e.dir, &tColumn);
    }
    float rayT;
    if (haveRow && (!haveColumn || tRow <= tColumn)) {
        rayT = tRow;
        dColumn = 0;
    } else if (haveColumn) {
        rayT = tColumn;
        dRow = 0;
    } else {
        return 0;
    }
    if (!(rayT <= trace->remaining)) return 0;  // the ray is spent
    trace->pos += trace->dir * rayT;
    trace->remaining -= rayT;
    trace->column += dColumn;
    trace->row += dRow;
    if (!pInCell(trace)) return 0;
    pSetEdges(trace);
    return 1;
}

void GridTraceGetCellRect(const GridTrace* trace, GeomRectF* rect) {
    rect->left = trace->edges[GRID_EDGE_LEFT].point.x;
    rect->top = trace->edges[GRID_EDGE_DOWN].point.y;
    rect->right = trace->edges[GRID_EDGE_RIGHT].point.x;
    rect->bottom = trace->edges[GRID_EDGE_UP].point.y;
}
