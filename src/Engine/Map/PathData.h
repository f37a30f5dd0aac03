#pragma once
// The in-memory path data of a map and the context that the queries use.
// Records point to each other inside one PathData; the import checks every
// index, so the queries may follow pointers without further checks.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/IdCache.h"
#include "Base/rtl/Pool.h"
#include "Base/rtl/PriQ.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/Map/Path.h"
#include "Engine/Map/PathObstacle.h"

constexpr uint16_t PATH_NO_PORTAL = 0xFFFF;
constexpr uint32_t PATH_PLANE_CLOSED = 1;
constexpr uint32_t PATH_PORTAL_NO_SEARCH = 4;

struct Trapezoid {
    uint32_t id;
    Trapezoid* upper1;
    Trapezoid* upper2;
    Trapezoid* lower1;
    Trapezoid* lower2;
    uint16_t leftPortal;
    uint16_t rightPortal;
    float topLeftX, topRightX, topY;
    float bottomLeftX, bottomRightX, bottomY;
};

enum : uint32_t { QUERY_SEGMENT = 0, QUERY_POINT = 1, QUERY_LEAF = 2 };

struct QueryNode {
    uint32_t kind;
    uint32_t id;
};
struct QuerySegmentNode : QueryNode {
    float x, y, dx, dy;
    const QueryNode* left;
    const QueryNode* right;
};
struct QueryPointNode : QueryNode {
    float x, y;
    const QueryNode* above;
    const QueryNode* below;
};
struct QueryLeaf : QueryNode {
    Trapezoid* trapezoid;
};

struct PathPortal {
    uint16_t plane;
    uint16_t otherPlane;
    uint8_t sides;
    PathPortal* linked;
    uint32_t runLength;
    Trapezoid** run;
};

struct PathMap {
    int32_t propIndex;
    int32_t surfaceIndex;
    void* block;
    uint32_t seedCount;
    Vector2* seeds;
    uint32_t trapezoidCount;
    Trapezoid* trapezoids;
    uint32_t leafCount;
    QueryLeaf* leaves;
    uint32_t segmentNodeCount;
    QuerySegmentNode* segmentNodes;
    uint32_t pointNodeCount;
    QueryPointNode* pointNodes;
    uint32_t listCount;
    Trapezoid** portalList;
    uint32_t portalCount;
    PathPortal* portals;
    const QueryNode* root;
    Array<Vector2> vertices;  // only while the chunk is imported
};

struct PathPlaneKey {
    uint32_t key;  // propIndex << 16 | surfaceIndex
    HashNode<PathPlaneKey> node;
    uint32_t plane;
};

struct PathData : CRefObject {
    PathData();
    ~PathData() override;

    uint32_t guid[4] = {};
    Array<PathMap> maps;
    PathObstacleBlock obstacles;
    Array<PathPlaneKey> planeKeys;
    Hash<PathPlaneKey, uint32_t> planeKeyIndex;
    Array<Vector2> seedPoints;
    uint32_t trapezoidCount = 0;
    uint32_t checksumMismatch = 0;
};

// One trapezoid reached by a search.
struct PathNode {
    uint32_t closed;
    float cost;
    PriQNode queueLink;
    float key;
    float entryX, entryY;
    uint32_t entryPlane;
    const Trapezoid* trapezoid;
    PathNode* link;
};

// A portal passed since the funnel's apex was last set.
struct PlaneCrossing {
    float originX, originY;
    float dx, dy;
    uint32_t plane;
    const Trapezoid* trapezoid;
};

using PathNodeQueue = PriQ<PathNode, PriQByKeyMax<PathNode, &PathNode::key>>;

struct PathContext {
    PathContext();
    ~PathContext();

    PathData* data = nullptr;
    Array<uint32_t> planeFlags;
    Array<PathNode*> trapezoidWords;  // the node of each trapezoid id
    IdCache idCache;
    PathNodeQueue queue;
    Pool<PathNode> nodePool;
    Array<PathNode*> nodes{ArrayStep{64}};
    Array<PlaneCrossing> crossings{ArrayStep{10}};
    Array<const QueryNode*> walkStack{ArrayStep{64}};
    Array<uint8_t> trapezoidBytes;
    HHandle debugModel = nullptr;  // the debug view's model (PathDebugShow)
};

namespace IPath {
// Sizes the context's scratch state for its data (all zero).
void SetupScratch(PathContext* context);
// The map of a plane, or null when the plane is out of range.
const PathMap* GetMap(const PathContext* context, uint32_t plane);
bool PlaneClosed(const PathContext* context, uint32_t plane);
// The funnel walk over the reversed chain from start's node to goal's.
void Funnel(PathContext* context, const PathPoint& start, const PathPoint& goal, uint32_t capacity,
            uint32_t* count, PathPoint* out);
// Point in trapezoid: strictly between top and bottom, sides inclusive.
bool PointInTrapezoid(const Trapezoid* t, float x, float y);
float TrapezoidDistSq(const Trapezoid* t, float x, float y);
// Whether the replay of an event file is running (no diagnostics then).
bool Quiet();
uint32_t FloatBits(float f);
}  // namespace IPath
