// The PathEngine bridge: the library's root, shape and mesh objects reached
// through their virtual operations.
#include "Engine/Map/MapPe.h"

#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/Map/Map.h"
#include "platform/OsDll.h"

// The library's member operations take the object in a register (this-call)
// on 32-bit x86; elsewhere the platform has one convention.
#if defined(__i386__)
#define PE_THISCALL __attribute__((thiscall))
#else
#define PE_THISCALL
#endif

// The object the library reports errors to: a table of two operations, the
// deleting destructor and the report.
struct PeErrorHandler {
    // The library finds this table through the first field of the object, so nothing may be placed
    // before it.
    const void* const* vtable;
};

// What one bridge holds. A null root means that the library is not in use; mesh is set only by
// pLoad, and only when root exists, so a mesh implies a root and a loaded module. The handler is
// our own allocation, while root, mesh and shape come from the library and are not deleted here.
struct PeObject {
    void* root;
    void* mesh;
    void* shape;
    PeErrorHandler* handler;
    HOsDll module;
    void* entry;
};

namespace {

// Operation positions in the library's tables.
enum : uint32_t {
    // Positions count from zero within one table, so equal numbers are no conflict: 18 is one
    // operation on the root and another on a mesh. kObjectRelease serves both paths and
    // collisions.
    kRootCreateShape = 8,
    kRootLoadMesh = 9,
    kRootMeshReleased = 18,
    kMeshPosition = 18,
    kMeshHeight = 30,
    kMeshPrepareCollision = 44,
    kMeshPreparePathfind = 45,
    kMeshFirstCollision = 63,
    kMeshFindPath = 66,
    kObjectRelease = 0,
    kCollisionEdge = 1,
    kPathCount = 1,
    kPathPoints = 4,
};

constexpr int32_t kSearchRange = 50000;

// Shared with the library, which fills it for a lookup and hands out path points as an array of
// it; order and size of the fields must stay. A cell of -1 means no place on the mesh.
struct PePosition {
    int32_t x, y, cell;
};
struct PeRequest {
    int32_t x, y, range;
};

// Calls the operation at the given position of the object's table. The signature is built from the
// arguments as written, so the casts at the call sites matter: int32_t(0) fixes the parameter
// type, and the compiler cannot notice a wrong one.
template <class R, class... A>
R pCall(void* object, uint32_t slot, A... args) {
    typedef R (*Op)(void*, A...) PE_THISCALL;
    void* const* table = *static_cast<void* const* const*>(object);
    return reinterpret_cast<Op>(table[slot])(object, args...);
}

PE_THISCALL void pHandlerDelete(PeErrorHandler* self, uint32_t flags) {
    if (flags & 1) delete self;
}

// The last parameter is not used but has to stay: under the 32-bit this-call convention the called
// function removes its stack arguments, so a missing one would leave the stack unbalanced.
PE_THISCALL int32_t pHandlerReport(PeErrorHandler*, const char* type, const char* description,
                                   const void*) {
    LogPrintfW(kLogError, u"Path error (%S): %S", type ? type : "", description ? description : "");
    return 0;
}

// The order is the contract: the deleting destructor at position 0, the report at position 1.
const void* const kHandlerTable[2] = {reinterpret_cast<const void*>(&pHandlerDelete),
                                      reinterpret_cast<const void*>(&pHandlerReport)};

// The agent's shape: a hexagon 20 units across.
const int32_t kShape[12] = {0, 10, 10, 3, 10, -3, 0, -10, -10, -3, -10, 3};

// Nearest integer, halves away from zero, kept within +-2^29 so that the
// products of the move's geometry fit 64 bits.
int32_t pRound(double v) {
    // Only NaN differs from itself. It becomes 0, because converting it to an integer is
    // undefined.
    if (!(v == v)) return 0;
    const double r = std::round(v);
    // Infinities end here too. Two clamped values differ by less than 2^30, so a product of two
    // such differences stays below 2^60.
    if (r > 536870911.0) return 536870911;
    if (r < -536870911.0) return -536870911;
    return static_cast<int32_t>(r);
}

using PeEntry = void* (*)(PeErrorHandler*);

// Works in stages, module, entry, handler, root, shape, and stops at the first failure with the
// later fields still null. Nothing is reported: the other functions see the missing root or mesh.
void pInit(PeObject* pe) {
    *pe = PeObject{};
    pe->module = OsDllLoadFromProgramDir(PE_LIBRARY_NAME);
    if (!pe->module) return;
    pe->entry = OsDllSymbolOrdinal(pe->module, 1);
    if (!pe->entry) {
        OsDllFree(pe->module);
        pe->module = nullptr;
        return;
    }
    pe->handler = new PeErrorHandler{kHandlerTable};
    pe->root = reinterpret_cast<PeEntry>(pe->entry)(pe->handler);
    // Six corners, passed as the twelve x, y values of kShape.
    if (pe->root) pe->shape = pCall<void*>(pe->root, kRootCreateShape, int32_t(6), kShape);
}

// Returns 0 only when the library refuses the data. No data or no library counts as success
// without a mesh, which is what lets PeImport return a bridge in those cases.
uint32_t pLoad(PeObject* pe, const uint8_t* data, uint32_t size) {
    if (pe->mesh) {
        pCall<void>(pe->root, kRootMeshReleased);
        pe->mesh = nullptr;
    }
    if (!data || !size || !pe->root) return 1;
    pe->mesh = pCall<void*>(pe->root, kRootLoadMesh, "tok", size, data, int32_t(0));
    if (!pe->mesh) return 0;
    // Both preparations take the shape that PeTraceMove and PeFindPath pass later, and have to
    // come before those queries.
    pCall<void>(pe->mesh, kMeshPrepareCollision, pe->shape, int32_t(0));
    pCall<void>(pe->mesh, kMeshPreparePathfind, pe->shape, int32_t(0));
    return 1;
}

// The order matters: the root's operation needs the library's code, so the module is freed last,
// and the handler goes only after that call.
void pRelease(PeObject* pe) {
    if (pe->root) pCall<void>(pe->root, kRootMeshReleased);
    delete pe->handler;
    if (pe->module) OsDllFree(pe->module);
    *pe = PeObject{};
}

// The library writes its answer through the first argument. The cell starts at -1, so an untouched
// result reads as not found.
PePosition pPosition(PeObject* pe, int32_t x, int32_t y) {
    const PeRequest request = {x, y, kSearchRange};
    PePosition out = {0, 0, -1};
    pCall<void*>(pe->mesh, kMeshPosition, &out, &request);
    return out;
}

PePosition pPositionOf(PeObject* pe, const float p[2]) {
    return pPosition(pe, pRound(p[0]), pRound(p[1]));
}

// Which side of the edge (x0, y0) -> (x1, y1) the point lies on: 1 right,
// -1 left, 0 on its line. In 64 bits: the products of map coordinates do
// not fit 32.
int32_t pSide(int64_t px, int64_t py, const int32_t e[4]) {
    // For the edge (0, 0) -> (10, 0) and the point (5, -3), a is 0 and b is -30, which gives 1,
    // right. The point (5, 3) gives b = 30 and so -1, left.
    const int64_t a = (int64_t(e[3]) - e[1]) * (px - e[0]);
    const int64_t b = (int64_t(e[2]) - e[0]) * (py - e[1]);
    return a == b ? 0 : (a < b ? -1 : 1);
}

// One unit to the left of the edge's direction, across its main axis.
void pNudge(int32_t* px, int32_t* py, const int32_t e[4]) {
    // The edge (0, 0) -> (10, 0) moves (5, 0) to (5, 1); the edge (0, 0) -> (0, 10) moves (0, 5)
    // to (-1, 5). Both results are on the side pSide calls -1. An exact diagonal takes the y step.
    const int64_t dx = int64_t(e[2]) - e[0], dy = int64_t(e[3]) - e[1];
    if ((dy < 0 ? -dy : dy) <= (dx < 0 ? -dx : dx))
        *py += dx >= 0 ? 1 : -1;
    else
        *px += dy < 1 ? 1 : -1;
}

}  // namespace

PeObject* PeCreate() {
    PeObject* pe = new PeObject;
    pInit(pe);
    return pe;
}

PeObject* PeImport(const uint8_t* data, uint32_t size) {
    PeObject* pe = PeCreate();
    // The library may be loaded by now, so a refusal needs the full release and not just a delete.
    if (!pLoad(pe, data, size)) {
        PeDestroy(pe);
        return nullptr;
    }
    return pe;
}

void PeDestroy(PeObject* pe) {
    if (!pe) return;
    pRelease(pe);
    delete pe;
}

// The queries below assert this first, since they call through the mesh without testing it again.
uint32_t PeHasMesh(const PeObject* pe) { return pe && pe->mesh ? 1u : 0u; }

// The point is rounded to whole units and placed on the mesh; the height is read at that placed
// position.
uint32_t PeQueryAltitude(PeObject* pe, const float point[2], float* altitude) {
    ASSERT(PeHasMesh(pe) && point != nullptr && altitude != nullptr);
    const PePosition pos = pPositionOf(pe, point);
    if (pos.cell == -1) {
        *altitude = 0.0f;
        return 0;
    }
    // The library's heights grow upward, the map's z downward.
    *altitude = static_cast<float>(-pCall<double>(pe->mesh, kMeshHeight, &pos));
    return 1;
}

// The count stays 0 when either end has no place on the mesh or the library finds no path.
void PeFindPath(PeObject* pe, const float from[2], const float to[2], uint32_t capacity,
                uint32_t* count, PathPoint* out) {
    ASSERT(PeHasMesh(pe) && from && to && count && out);
    *count = 0;
    const PePosition a = pPositionOf(pe, from), b = pPositionOf(pe, to);
    if (a.cell == -1 || b.cell == -1) return;
    void* path = pCall<void*>(pe->mesh, kMeshFindPath, pe->shape, int32_t(0), &a, &b);
    if (!path) return;
    uint32_t n = pCall<uint32_t>(path, kPathCount);
    // A longer path loses its end: 40 points with a capacity of 32 give the first 32 and a count
    // of 32.
    if (n > capacity) n = capacity;
    // The array is reached through the path object, so the points are copied out before that
    // object is released.
    const PePosition* points = pCall<const PePosition*>(path, kPathPoints);
    for (uint32_t i = 0; i < n; ++i)
        out[i] = PathPoint{float(points[i].x), float(points[i].y), 0, nullptr};
    *count = n;
    pCall<void>(path, kObjectRelease);
}

void PeTraceMove(PeObject* pe, const float start[2], const float move[2], uint32_t flags,
                 uint32_t capacity, uint32_t* count, PathPoint* out) {
    ASSERT(PeHasMesh(pe) && start && move && count && out);
    uint32_t written = 0;
    // Points beyond the capacity are dropped, which keeps the count within the caller's array.
    auto emit = [&](int32_t x, int32_t y) {
        if (written < capacity) out[written++] = PathPoint{float(x), float(y), 0, nullptr};
    };
    *count = 0;
    PePosition pos = pPositionOf(pe, start);
    if (pos.cell == -1) return;
    double rx = move[0], ry = move[1];
    // The first pass is the move itself, the second the slide. A hit in the second pass still
    // emits its contact point, and then the loop ends.
    for (int pass = 0; pass < 2; ++pass) {
        const int32_t tx = pRound(pos.x + rx), ty = pRound(pos.y + ry);
        int32_t cell = -1;
        void* hit =
            pCall<void*>(pe->mesh, kMeshFirstCollision, pe->shape, int32_t(0), &pos, tx, ty, &cell);
        if (!hit) {
            emit(tx, ty);
            break;
        }
        // Eight integers are set aside for the library; the geometry uses the first four, the
        // edge's two ends.
        int32_t edge[8] = {};
        pCall<void>(hit, kCollisionEdge, edge);
        pCall<void>(hit, kObjectRelease);
        // Where the move meets the blocking edge's line.
        const int64_t ex = int64_t(edge[2]) - edge[0], ey = int64_t(edge[3]) - edge[1];
        const int64_t mx = int64_t(tx) - pos.x, my = int64_t(ty) - pos.y;
        // Zero when the move runs parallel to the edge or has no length. There is no single
        // crossing then, and the contact point stays at pos.
        const int64_t d = my * ex - ey * mx;
        int32_t sx = pos.x, sy = pos.y;
        if (d != 0) {
            // u is the crossing's place along the edge. From (0, 0) to (20, 10) against the edge
            // (10, -10) -> (10, 10), d is -400 and num is -300, so u = 0.75 and the contact is
            // (10, 5).
            const int64_t num = mx * (int64_t(edge[1]) - pos.y) - (int64_t(edge[0]) - pos.x) * my;
            const double u = double(num) / double(d);
            sx = pRound(std::trunc(edge[0] + u * double(ex)));
            sy = pRound(std::trunc(edge[1] + u * double(ey)));
            // Truncating to whole units can leave the point right of the edge; one step brings it
            // back. Points on the line or left of it stay.
            if (pSide(sx, sy, edge) == 1) pNudge(&sx, &sy, edge);
        }
        emit(sx, sy);
        if (flags) break;
        // The second query starts from a mesh position, so the contact point is looked up again.
        // If it has none, the point already emitted stands as the result.
        pos = pPosition(pe, sx, sy);
        if (pos.cell == -1) break;
        // Slide: what is left of the move, projected onto the edge.
        const double fx = double(ex), fy = double(ey);
        const double e2 = fx * fx + fy * fy;
        // An edge of no length has no direction to slide along, and the division below would be by
        // zero.
        if (e2 == 0.0) break;
        // With the edge vector (0, 20) and rx, ry = (20, 10), k is 200 / 400 = 0.5 and the slide
        // is (0, 10).
        const double k = (fx * rx + fy * ry) / e2;
        rx = k * fx;
        ry = k * fy;
        int32_t cx = pos.x + pRound(rx), cy = pos.y + pRound(ry);
        // The slide's end is held to the same side as the contact point. The one-unit correction
        // goes into rx, ry, from which the next pass computes its target.
        if (pSide(cx, cy, edge) == 1) {
            const int32_t bx = cx, by = cy;
            pNudge(&cx, &cy, edge);
            rx += cx - bx;
            ry += cy - by;
        }
    }
    *count = written;
}

// ---- Chunk handlers ----------------------------------------------------------------

void PeChunkCreate(const float*, uint32_t, uint32_t, MsProgress*, Map* map) {
    ASSERT(map->pathEngine == nullptr);
    map->pathEngine = PeCreate();
}

void PeChunkFree(uint32_t, Map* map) {
    PeDestroy(static_cast<PeObject*>(map->pathEngine));
    // Cleared so that a later create or import passes its assertion.
    map->pathEngine = nullptr;
}

uint32_t PeChunkImport(uint32_t, const char16_t*, uint32_t, uint32_t size, const uint8_t* data,
                       const char16_t*, MsProgress*, Map* map) {
    ASSERT(map->pathEngine == nullptr);
    map->pathEngine = PeImport(data, size);
    return map->pathEngine ? 1u : 0u;
}

uint32_t PeChunkBloat(uint32_t, uint32_t, uint32_t, const uint8_t*, const char16_t*,
                      MapBloatContext*, MsProgress*, Array<uint8_t>*) {
    // The chunk is kept as it is: success with nothing written copies it.
    return 1;
}
