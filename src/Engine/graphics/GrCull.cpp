/*
 * Turns the view pyramid into half-open column spans per grid row in three stages: the corners'
 * extremes give the bounding rectangle, pEdgeLine keeps edges that outline the footprint as 2D
 * lines, and each row band is cut by those lines. Stored lines have outward normals and a nonzero
 * a, so the sign of a tells a left limit from a right one. GrCullGrid only feeds the current
 * camera's volume into GrCullGridFromVolume.
 */
#include "Engine/graphics/GrCull.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/graphics/GrCamVolume.h"

namespace {

// The pyramid's edges: faces A and B, end points P and Q, then the two
// vertices of A and of B that are not on the edge.
struct CullEdge {
    // p, q and the others index the corners. A side face is a triangle with one vertex left over,
    // so that index fills both slots.
    uint8_t faceA, faceB, p, q, otherA[2], otherB[2];
};

const CullEdge kGrCullEdgeTable[8] = {
    {0, 1, 0, 1, {4, 4}, {2, 2}}, {1, 2, 0, 2, {1, 1}, {3, 3}}, {2, 3, 0, 3, {2, 2}, {4, 4}},
    {3, 0, 0, 4, {3, 3}, {1, 1}}, {0, 4, 1, 4, {0, 0}, {3, 2}}, {1, 4, 2, 1, {0, 0}, {4, 4}},
    {2, 4, 3, 2, {0, 0}, {1, 4}}, {3, 4, 4, 3, {0, 0}, {2, 1}},
};

// The outline of five projected points has at most five sides.
constexpr uint32_t kMaxLines = 5;

// The line a * x + b * y + c = 0; the footprint lies where the sum is not above 0.
struct Line {
    float a, b, c;
};

float pDist2(const float p[3], const float q[3]) {
    float dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
    return dx * dx + dy * dy + dz * dz;
}

// A vertical face outlines the footprint only along its longest span.
bool pLongestOfFace(const float corners[5][3], const float* p, const float* q,
                    const uint8_t other[2]) {
    float e = pDist2(p, q);
    for (int k = 0; k < 2; ++k)
        if (pDist2(p, corners[other[k]]) > e || pDist2(q, corners[other[k]]) > e) return false;
    return true;
}

void pEdgeLine(const float corners[5][3], const float planes[5][4], const CullEdge& edge,
               Line* lines, uint32_t& count) {
    const float* p = corners[edge.p];
    const float* q = corners[edge.q];
    // An edge parallel to z projects to a point; it has no direction and would make k 0 below.
    if (p[0] == q[0] && p[1] == q[1]) return;
    float za = planes[edge.faceA][2], zb = planes[edge.faceB][2];
    // Faces turned the same way in z put the edge inside the footprint: z normals 0.3 and 0.5 drop
    // it, 0.3 and -0.5 keep it.
    if ((za < 0 && zb < 0) || (za > 0 && zb > 0)) return;
    if (za == 0 && !pLongestOfFace(corners, p, q, edge.otherA)) return;
    if (zb == 0 && !pLongestOfFace(corners, p, q, edge.otherB)) return;
    float a = p[1] - q[1], b = q[0] - p[0];
    float k = a * a + b * b;
    MathFastRsqrt(&k);
    a *= k;
    b *= k;
    // Computed from the scaled a and b, so the line goes through p even if the scale is inexact.
    float c = -(a * p[0] + b * p[1]);
    if (a == 0) return;  // along x: the row limits cover it
    // The summed face normals point out of the pyramid. For p (0, 0), q (0, 2) and a sum along +x,
    // a is -1 here and is flipped to 1, a right limit.
    float sx = planes[edge.faceA][0] + planes[edge.faceB][0];
    float sy = planes[edge.faceA][1] + planes[edge.faceB][1];
    if (sx * (q[1] - p[1]) - sy * (q[0] - p[0]) > 0) {
        a = -a;
        b = -b;
        c = -c;
    }
    // Compared after scaling and orienting, since only then can two edges on one line match
    // exactly.
    for (uint32_t i = 0; i < count; ++i)
        if (lines[i].a == a && lines[i].b == b && lines[i].c == c) return;
    ASSERTMSG(count < kMaxLines, "too many footprint lines");
    lines[count++] = Line{a, b, c};
}

}  // namespace

void GrCullGridFromVolume(const float corners[5][3], const float planes[5][4],
                          const float cellSize[2], const int32_t rows[2], int32_t (*spans)[2],
                          int32_t bounds[4]) {
    const float w = cellSize[0], h = cellSize[1];
    ASSERTMSG(w > 0 && h > 0, "cell size must be above 0");
    ASSERTMSG(spans != nullptr || (rows[0] == rows[1] && bounds != nullptr),
              "spans asked for without an array");
    float minX = corners[0][0], maxX = minX, minY = corners[0][1], maxY = minY;
    for (int i = 1; i < 5; ++i) {
        if (corners[i][0] < minX) minX = corners[i][0];
        if (corners[i][0] > maxX) maxX = corners[i][0];
        if (corners[i][1] < minY) minY = corners[i][1];
        if (corners[i][1] > maxY) maxY = corners[i][1];
    }
    Line lines[kMaxLines];
    uint32_t lineCount = 0;
    for (const CullEdge& edge : kGrCullEdgeTable)
        pEdgeLine(corners, planes, edge, lines, lineCount);

    // End values are exclusive: x from -2.5 to 7.2 with w = 2 gives columns -2 up to, not
    // including, 4.
    const int32_t firstCol = MathFloor(minX / w), firstRow = MathFloor(minY / h);
    const int32_t endCol = MathCeil(maxX / w), endRow = MathCeil(maxY / h);
    if (bounds) {
        bounds[0] = firstCol;
        bounds[1] = firstRow;
        bounds[2] = endCol;
        bounds[3] = endRow;
    }
    // The bounds are already written, so a caller may ask for them alone.
    if (spans == nullptr) return;
    int32_t j = rows[0];
    for (; j < rows[1] && j < firstRow; ++j) spans[j - rows[0]][0] = spans[j - rows[0]][1] = 0;
    for (; j < rows[1] && j < endRow; ++j) {
        float y0 = static_cast<float>(j) * h, y1 = y0 + h;
        float xLow = minX, xHigh = maxX;
        for (uint32_t i = 0; i < lineCount; ++i) {
            const Line& l = lines[i];
            ASSERTMSG(l.a != 0, "footprint line along x");
            // Picks the band edge where the line lies farthest out, which keeps cells that are
            // only partly covered. With a = 0.6, b = 0.8, c = -5 and a band from 0 to 1, y0 gives
            // x = 8.33 and y1 only 7.
            float y = l.b <= 0 ? y1 : y0;
            float x = (-l.b * y - l.c) / l.a;
            if (l.a < 0 && x > xLow) xLow = x;
            if (l.a > 0 && x < xHigh) xHigh = x;
        }
        // Rounding may let the limits cross slightly where the band just touches a corner.
        ASSERTMSG(!(xHigh + 0.1f < xLow), "row band misses the footprint");
        spans[j - rows[0]][0] = MathFloor(xLow / w);
        spans[j - rows[0]][1] = MathCeil(xHigh / w);
    }
    for (; j < rows[1]; ++j) spans[j - rows[0]][0] = spans[j - rows[0]][1] = 0;
}

void GrCullGrid(const float cellSize[2], const int32_t rows[2], int32_t (*spans)[2],
                int32_t bounds[4]) {
    const GrCameraVolume& v = GrCameraGetVolume(GrCameraGetCurrent());
    float corners[5][3];
    for (int k = 0; k < 5; ++k) {
        corners[k][0] = v.corners[k].x;
        corners[k][1] = v.corners[k].y;
        corners[k][2] = v.corners[k].z;
    }
    GrCullGridFromVolume(corners, v.planes, cellSize, rows, spans, bounds);
}
