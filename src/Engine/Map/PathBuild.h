#pragma once
// Pieces of the path map build that the bloat of a stored Path chunk uses:
// the pathing records and their conversion into wall and portal segments,
// the segment BSP that cuts each new segment where it meets earlier ones, the
// vertex key truncation and the quantisation of the ground's seed points.
// All geometry here is 64-bit floating point.
//
//   PathBsp* bsp = PathBspCreate();
//   PathSegment trimmed;
//   Array<PathBspPiece> pieces;
//   PathBspInsert(bsp, segment, &trimmed, &pieces);  // empty: already covered
//   PathBspDestroy(bsp);

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Pool.h"

// One side of a walkable outline; (x0, y0) is the upper end (greater y, or on
// equal y the greater x).
struct PathSegment {
    double x0, y0, x1, y1;
    double dx, dy;
    uint16_t owner;
    uint16_t portal;  // 0xFFFF: a wall
};

// A pathing record of the collision chunk or of a prop, in polyline order.
struct PathingRecord {
    float x, y;
    float unused;
    uint32_t owner;
    uint32_t flags;
    uint16_t portalId;
    uint16_t otherPlane;
};

enum : uint32_t {
    PATHING_SEED = 1,     // the record is a seed point
    PATHING_NO_NEXT = 2,  // no segment runs to the next record
    PATHING_PORTAL = 4,   // the segment to the next record is a portal edge
    PATHING_SIDE0 = 8,
    PATHING_SIDE1 = 16,
};

struct PathBuildPortal {
    uint16_t owner;
    uint16_t otherPlane;
    uint16_t portalId;
    uint8_t sides;
};

struct PathBuildPoint {
    double x, y;
    uint16_t owner;
};

// Walks the records in order into segments (upper end first), portals and
// points; segments of zero length are dropped with a log line.
void ConvertPathingRecords(const PathingRecord* records, uint32_t count,
                           Array<PathSegment>* segments, Array<PathBuildPortal>* portals,
                           Array<PathBuildPoint>* points);

// A vertex coordinate truncated toward zero to a multiple of 0.01.
double PathBuildTruncate(double v);
// A seed coordinate of the ground (strictly inside +-131071) rounded to a
// multiple of 4: false when it lies outside that range.
bool PathBuildQuantiseSeed(double v, double* out);

// ---- Segment BSP -------------------------------------------------------------------

struct PathBspPiece {
    double t;
    uint32_t newVertex;
};

namespace IPath {
struct BspNode {
    double x0, y0, x1, y1, dx, dy;
    BspNode* front;
    BspNode* back;
};
struct RangeEntry {
    double lo, hi;
};
}  // namespace IPath

struct PathBsp {
    Array<IPath::BspNode**> slots;
    Array<IPath::RangeEntry> ranges;
    IPath::BspNode* root = nullptr;
    Pool<IPath::BspNode> nodes;
    Array<IPath::BspNode*> stack;
    Array<PathBspPiece> candidates;
};

PathBsp* PathBspCreate();
// Appends to pieces the positions along segment (0 its upper end, 1 its lower
// end, ascending) at which it must be cut, fills trimmed with the part that
// earlier segments do not cover at its ends and stores that part in the tree.
// No pieces: the segment lies on earlier segments and nothing is stored.
void PathBspInsert(PathBsp* bsp, const PathSegment& segment, PathSegment* trimmed,
                   Array<PathBspPiece>* pieces);
void PathBspDestroy(PathBsp* bsp);

// Appends u32 M and one path map per plane (0 first) in the section mode:
// segments, portals and points grouped by ascending owner plane. 0 (logged)
// when a plane fails or fewer than expectedPlanes planes are built.
uint32_t BuildPathMaps(uint32_t mode, uint32_t expectedPlanes, const Array<PathSegment>& segments,
                       const Array<PathBuildPortal>& portals, const Array<PathBuildPoint>& points,
                       Array<uint8_t>* out);

// The outline of the walkable ground: the walk grid (counts[0] x counts[1]
// heights, 96 units apart, vertex (0, 0) at origin, rows toward smaller y)
// flooded from the seeds over walkable triangles, traced, simplified and
// appended to out as wall segments (plane 0) in a fixed shuffled order. Line
// points, in pairs, mark ground that stays walkable and unsimplified. 0
// (logged) when the grid is missing or the trace breaks.
uint32_t PathFloodBuild(uint32_t slopeClass, const uint32_t counts[2], const float* grid,
                        const float origin[2], uint32_t mode, uint32_t seedCount,
                        const float* seeds, uint32_t linePointCount, const float* linePoints,
                        Array<PathSegment>* out);

namespace IPath {
// Swaps each segment from the last down with one drawn by the base
// generator seeded with 0: the same input always gives the same order.
void ShuffleSegments(Array<PathSegment>* segments);
}  // namespace IPath
