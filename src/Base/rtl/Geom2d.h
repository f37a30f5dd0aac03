#pragma once
// Small 2-D geometry: a float rectangle, the point-in-polygon test by
// winding number, a polygon's centre and radius, and GridTrace, which walks
// the cells of a regular grid along a ray or segment.
//
// Grid rows count from the bounds' larger-y edge (bottom) towards smaller y:
// row r spans bottom - (r + 1) h to bottom - r h; column c spans
// left + c w to left + (c + 1) w.

#include <cstdint>

#include "Base/rtl/RtlMath.h"

// Float rectangle; top < bottom numerically.
struct GeomRectF {
    float left, top, right, bottom;
};

// Winding number of the polyline vertices[0..n] (n edges, the caller closes
// the ring) around the point. Cross products are rounded to the nearest
// integer before their sign is taken, so points within half a unit of an
// edge's line count as on it. NaN coordinates count nowhere.
int32_t PolyWindingNumber(const Vector2& point, const Vector2* vertices, uint32_t edges);

// 1 when the closed polygon of count vertices winds around the point.
uint32_t PolyContainsPoint(const Vector2& point, const Vector2* vertices, uint32_t count);

// Centre = mean of the vertices; radius squared = the largest squared
// distance of a vertex from it. No vertices: centre 0, radius 0.
void PolyCentreRadius(const Vector2* vertices, uint32_t count, Vector2* centre, float* radiusSq);

// One edge of a cell as a line: point and direction.
struct GridTraceLine {
    Vector2 point;
    Vector2 dir;
};

// Edges of the current cell, in GridTrace::edges.
enum : uint32_t {
    GRID_EDGE_UP = 0,     // larger-y edge, towards row - 1
    GRID_EDGE_DOWN = 1,   // smaller-y edge, towards row + 1
    GRID_EDGE_RIGHT = 2,  // towards column + 1
    GRID_EDGE_LEFT = 3,   // towards column - 1
};

struct GridTrace {
    uint32_t subRange;  // 1: cells must lie in x0..x1, y0..y1 (exclusive)
    uint32_t x0, y0, x1, y1;
    float remaining;  // length left along the ray
    uint32_t nx, ny;  // grid cell counts
    GeomRectF bounds;
    Vector2 pos;             // ray position
    Vector2 dir;             // unit direction
    int32_t column, row;     // current cell
    GridTraceLine edges[4];  // current cell's edges (GRID_EDGE_*)
    float cellWidth, cellHeight;
};

void GridTraceInit(GridTrace* trace, const GeomRectF& bounds, uint32_t nx, uint32_t ny);
// Position the trace; 1 when it starts in a cell.
uint32_t GridTraceStartRay(GridTrace* trace, const Vector2& origin, const Vector2& dir,
                           float length);
uint32_t GridTraceStartSegment(GridTrace* trace, const Vector2& from, const Vector2& to);
// Infinite ray restricted to the cells the rectangle covers.
uint32_t GridTraceStartInRange(GridTrace* trace, const Vector2& origin, const Vector2& dir,
                               const GeomRectF& rect);
// Next cell along the ray; 1 while the current cell lies in the grid (or
// sub-range), 0 once the trace has left it or the ray is spent.
uint32_t GridTraceStep(GridTrace* trace);
void GridTraceGetCellRect(const GridTrace* trace, GeomRectF* rect);
