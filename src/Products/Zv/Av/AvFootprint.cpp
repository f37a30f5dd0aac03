/*
 * Lays footprints on the ground as textured quads and offers them for drawing, grouped into square
 * map cells. AvFootprintInit must come first with a rectangle or a current map, as AvFootprintAdd
 * refuses work without the rectangle and material it sets up. Adding cuts a quad along the
 * ground's grid lines, turns the pieces into triangles and stores them in the cell under the foot,
 * where the oldest footprints make room once the buffer is full. AvFootprintGatherModels then
 * collects the cells around the camera. The functions share one static state, which
 * AvFootprintShutdown empties.
 */
#include "Products/Zv/Av/AvFootprint.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Random.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapQuery.h"
#include "Engine/graphics/GrDyn.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"
#include "Products/Zv/Av/AvSeq.h"

namespace {

// Without the footprint pixel shader the plain path draws: one texture stage.
constexpr uint32_t kTextureFile = 87548, kTextureFlags = 16;
constexpr uint32_t kFvf = 0x101;  // position, one texture pair: 20 bytes
constexpr float kGround = 96.0f;
constexpr float kLift = 1.0f;  // above the ground (z down)

// Five floats without padding make the 20 bytes that kFvf describes and pStore copies, so a new
// field must change all three.
struct Vertex {
    float x, y, z, u, v;
};

struct Batch {
    uint32_t indexCount, vertexCount;
};

// batches and firstSlots run in parallel, and indices holds the triangles in the same order, so
// the oldest footprint is at the front of each. freeSlots counts ring slots given up by dropped
// footprints and not yet refilled.
struct Cell {
    int32_t cx, cy;
    HGrDynaset dynaset = nullptr;
    Array<Batch> batches;  // oldest first
    uint32_t freeSlots = 0;
    float zMin = 0.0f, zMax = 0.0f;
    Array<uint16_t> indices;
    HGrModel model = nullptr;
    Array<Vertex> vertices;  // at most 512, a ring once full
    uint32_t writePos = 0;
    Array<uint32_t> firstSlots;  // the first ring slot of each footprint
};

struct AvFootprintState {
    HGrMaterial material = nullptr;
    std::map<std::pair<int32_t, int32_t>, Cell*> cells;
    Array<Cell*> order;  // creation order
    MapRect rect{};
    uint32_t hasRect = 0;
    // Far enough away that the first footprint passes the spacing test: the squared distance
    // overflows to infinity, which is not below the limit.
    Vector3 last{1e30f, 1e30f, 1e30f};
};

AvFootprintState& pState() {
    static AvFootprintState state;
    return state;
}

float pAltitude(float x, float y) {
    if (!MapGetCurrent()) return 0.0f;
    const MapPoint p{x, y, 0};
    return MapGetAltitude(&p, 0.0f);
}

void pDestroyCell(Cell* c) {
    if (c->model) HandleClose(c->model);
    if (c->dynaset) HandleClose(c->dynaset);
    delete c;
}

// Finds or creates a cell. Creating one may destroy the cell created longest ago, however recently
// it was used, so a Cell pointer should not be kept across calls.
Cell* pCell(int32_t cx, int32_t cy) {
    AvFootprintState& s = pState();
    auto it = s.cells.find({cx, cy});
    if (it != s.cells.end()) return it->second;
    auto* c = new Cell;
    c->cx = cx;
    c->cy = cy;
    c->dynaset = GrDynasetCreate(kFvf, 0);
    HGrMaterial m = s.material;
    c->model = GrModelCreate(1, &c->dynaset, &m, nullptr, nullptr);
    if (c->model) {
        // The vertices are already in world coordinates, so the model takes an identity transform;
        // push and pop preserve the caller's matrix.
        GrTransPush(GR_STACK_WORLD);
        GrTransIdentity(GR_STACK_WORLD);
        GrModelSetTransform(c->model, 0);
        GrTransPop(GR_STACK_WORLD, 1);
        GrModelSetLayer(c->model, 2);
    }
    s.cells[{cx, cy}] = c;
    s.order.Append(c);
    if (s.order.Count() > AV_FOOTPRINT_CELLS) {
        Cell* oldest = s.order[0];
        s.order.RemoveOrdered(0);
        s.cells.erase({oldest->cx, oldest->cy});
        pDestroyCell(oldest);
    }
    return c;
}

using Polygon = Array<Vertex>;

// Splits every polygon by the line f(x, y) = 0 where both sides hold area.
template <typename F>
void pCut(Array<Polygon>* polygons, F f) {
    Array<Polygon> out;
    for (const Polygon& p : *polygons) {
        Polygon front, back;
        const uint32_t n = p.Count();
        for (uint32_t i = 0; i < n; ++i) {
            const Vertex& a = p[i];
            const Vertex& b = p[(i + 1) % n];
            const float fa = f(a.x, a.y), fb = f(b.x, b.y);
            if (fa >= 0.0f) front.Append(a);
            if (fa <= 0.0f) back.Append(a);
            if ((fa > 0.0f && fb < 0.0f) || (fa < 0.0f && fb > 0.0f)) {
                // The share of the edge before the line: fa = 2 and fb = -6 give t = 0.25. The
                // height is then taken from the ground, not interpolated, so the new corner
                // follows the terrain.
                const float t = fa / (fa - fb);
                Vertex m{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), 0.0f, a.u + t * (b.u - a.u),
                         a.v + t * (b.v - a.v)};
                m.z = pAltitude(m.x, m.y) - kLift;
                front.Append(m);
                back.Append(m);
            }
        }
        // Corners on the line go to both sides, so a polygon that merely touches it leaves one
        // side with under three corners and is kept whole.
        if (front.Count() >= 3 && back.Count() >= 3) {
            out.Append(front);
            out.Append(back);
        } else {
            out.Append(p);
        }
    }
    *polygons = out;
}

void pStore(Cell* c, const Array<Vertex>& vertices, const Array<uint16_t>& local) {
    const uint32_t n = vertices.Count();
    if (n == 0 || n > AV_FOOTPRINT_CELL_VERTICES) return;
    uint32_t first = 0;
    // Growing phase: holds until the first footprint that does not fit. From then on writePos
    // stays below the vertex count, so the buffer remains a ring of its size at that moment.
    if (c->vertices.Count() + n <= AV_FOOTPRINT_CELL_VERTICES && c->freeSlots == 0 &&
        c->writePos == c->vertices.Count()) {
        first = c->vertices.Count();
        for (const Vertex& v : vertices) c->vertices.Append(v);
        for (uint16_t i : local) c->indices.Append(uint16_t(first + i));
        c->writePos = c->vertices.Count() % AV_FOOTPRINT_CELL_VERTICES;
        if (c->vertices.Count() == AV_FOOTPRINT_CELL_VERTICES) c->writePos = 0;
    } else {
        // The ring: the oldest footprints make room.
        const uint32_t count = c->vertices.Count();
        uint32_t dropIndexes = 0;
        // Example: 510 vertices are stored and 4 more would exceed 512. Dropping an oldest
        // footprint of 4 vertices frees 4 slots, writePos 510 wraps to 0, slots 0 to 3 are
        // overwritten and writePos becomes 4.
        while (c->freeSlots < n && c->batches.Count()) {
            c->freeSlots += c->batches[0].vertexCount;
            dropIndexes += c->batches[0].indexCount;
            c->batches.RemoveOrdered(0);
            c->firstSlots.RemoveOrdered(0);
        }
        if (c->freeSlots < n) return;
        if (c->writePos >= count) c->writePos = 0;
        first = c->writePos;
        for (uint32_t i = 0; i < n; ++i) c->vertices[(first + i) % count] = vertices[i];
        for (uint32_t i = 0; i < dropIndexes; ++i) c->indices.RemoveOrdered(0);
        // A footprint can run over the ring's end, so its indices wrap in the same way as its
        // vertices.
        for (uint16_t i : local) c->indices.Append(uint16_t((first + i) % count));
        c->writePos = (first + n) % count;
        c->freeSlots -= n;
    }
    c->batches.Append(Batch{local.Count(), n});
    c->firstSlots.Append(first);
    if (!c->dynaset) return;
    void* out = GrDynasetLockVertices(c->dynaset, c->vertices.Count());
    if (out) {
        for (uint32_t i = 0; i < c->vertices.Count(); ++i)
            std::memcpy(static_cast<uint8_t*>(out) + 20 * i, &c->vertices[i], 20);
    }
    const Vector3 mn{float(c->cx) * AV_FOOTPRINT_CELL, float(c->cy) * AV_FOOTPRINT_CELL, c->zMin};
    const Vector3 mx{mn.x + AV_FOOTPRINT_CELL, mn.y + AV_FOOTPRINT_CELL, c->zMax};
    GrDynasetUnlockVertices(c->dynaset, &mn, &mx);
    GrDynasetSetIndices(c->dynaset, c->indices.Count(), c->indices.Data());
}

}  // namespace

void AvFootprintInit(const MapRect* rect) {
    AvFootprintState& s = pState();
    // Releases cells and material of an earlier run and clears hasRect, so that initialising again
    // starts afresh.
    AvFootprintShutdown();
    if (rect) {
        s.rect = *rect;
        s.hasRect = 1;
    } else if (MapGetCurrent()) {
        MapGetRect(&s.rect);
        s.hasRect = 1;
    }
    // Without a map there is no ground to lay footprints on.
    if (!s.hasRect) return;
    char16_t name[8];
    FileMakeName(kTextureFile, name);
    HGrTexture texture = GrTextureCreateFromFile(name, kTextureFlags);
    const uint32_t op = 14, value = 384;
    s.material = GrMatCreate(1, &texture, &op, &value, nullptr, nullptr, 64, 4);
    if (texture) HandleClose(texture);
}

void AvFootprintShutdown() {
    AvFootprintState& s = pState();
    for (Cell* c : s.order) pDestroyCell(c);
    s.order.Free();
    s.cells.clear();
    if (s.material) HandleClose(s.material);
    s.material = nullptr;
    s.hasRect = 0;
    s.last = {1e30f, 1e30f, 1e30f};
}

uint32_t AvFootprintAdd(const MapPoint* point, const Vector3* foot, const Vector2* direction,
                        float size, uint32_t kind) {
    AvFootprintState& s = pState();
    if (!s.hasRect || !s.material || kind > 3) return 0;
    const float margin = 7.0f * size;
    if (!(foot->x >= s.rect.minX + margin && foot->x <= s.rect.maxX - margin &&
          foot->y >= s.rect.minY + margin && foot->y <= s.rect.maxY - margin))
        return 0;
    const float lx = foot->x - s.last.x, ly = foot->y - s.last.y, lz = foot->z - s.last.z;
    if (lx * lx + ly * ly + lz * lz < AV_FOOTPRINT_SPACING * AV_FOOTPRINT_SPACING) return 0;
    // Stored before the plane test, so a step refused for its plane still counts for the spacing.
    s.last = *foot;
    if (point->plane != 0) return 0;

    // The walking frame on the ground.
    float dl = std::sqrt(direction->x * direction->x + direction->y * direction->y);
    const Vector2 d =
        dl > 0.0f ? Vector2{direction->x / dl, direction->y / dl} : Vector2{1.0f, 0.0f};
    const Vector2 side{-d.y, d.x};
    // Kinds 0 and 1 use the right half of the texture, kinds 2 and 3 the left, and a random bit
    // picks one of two quarters. Kind 0 with the bit set covers u 0.75 to 1.0.
    const float u0 = (kind < 2 ? 0.5f : 0.0f) + ((RandomInt() & 1) ? 0.25f : 0.0f);
    float ua = u0, ub = u0 + 0.25f;
    if (kind == 1 || kind == 3) std::swap(ua, ub);  // the other foot's mirror image
    const float v0 = 0.5f, v1 = 1.0f;               // the plain path's variant 1
    const float a = 3.5f * size, b = 7.0f * size;
    const float corner[4][2] = {{-a, -b}, {a, -b}, {a, b}, {-a, b}};
    const float uv[4][2] = {{ua, v1}, {ub, v1}, {ub, v0}, {ua, v0}};
    Polygon quad;
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (uint32_t i = 0; i < 4; ++i) {
        Vertex v{foot->x + side.x * corner[i][0] + d.x * corner[i][1],
                 foot->y + side.y * corner[i][0] + d.y * corner[i][1], 0.0f, uv[i][0], uv[i][1]};
        v.z = pAltitude(v.x, v.y) - kLift;
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
        quad.Append(v);
    }
    Array<Polygon> pieces;
    pieces.Append(quad);
    const bool spans = std::floor(minX / kGround) != std::floor(maxX / kGround) ||
                       std::floor(minY / kGround) != std::floor(maxY / kGround);
    if (spans) {
        // With x from 90 to 100, ceil(90 / 96) is 1, so the quad is cut at 96 and the loop ends at
        // 192. The third loop does the same for the diagonals, where y - x is a multiple of 96.
        for (float i = std::ceil(minX / kGround); i * kGround < maxX; ++i)
            pCut(&pieces, [x = i * kGround](float px, float) { return px - x; });
        for (float j = std::ceil(minY / kGround); j * kGround < maxY; ++j)
            pCut(&pieces, [y = j * kGround](float, float py) { return py - y; });
        for (float k = std::ceil((minY - maxX) / kGround); k * kGround < maxY - minX; ++k)
            pCut(&pieces, [e = k * kGround](float px, float py) { return (py - px) - e; });
    }
    Array<Vertex> vertices;
    Array<uint16_t> local;
    for (const Polygon& p : pieces) {
        const uint32_t base = vertices.Count();
        for (const Vertex& v : p) vertices.Append(v);
        // A fan from the first corner, which needs convex pieces; cutting a convex quad by lines
        // keeps them so. Four corners give 6 indices, five give 9.
        for (uint32_t i = 1; i + 1 < p.Count(); ++i) {
            local.Append(uint16_t(base));
            local.Append(uint16_t(base + i));
            local.Append(uint16_t(base + i + 1));
        }
    }
    // The foot's centre decides the cell, even for pieces reaching over its edge. floor puts
    // negative positions below zero into cell -1 rather than 0.
    Cell* c = pCell(int32_t(std::floor(foot->x / AV_FOOTPRINT_CELL)),
                    int32_t(std::floor(foot->y / AV_FOOTPRINT_CELL)));
    // The first footprint sets the height range, as the initial zeros would otherwise be included.
    // Later ones only widen it.
    if (c->batches.Count() == 0 && c->vertices.Count() == 0) {
        c->zMin = foot->z - 7.0f;
        c->zMax = foot->z + 7.0f;
    } else {
        c->zMin = std::min(c->zMin, foot->z - 7.0f);
        c->zMax = std::max(c->zMax, foot->z + 7.0f);
    }
    pStore(c, vertices, local);
    return 1;
}

void AvFootprintGatherModels(Array<HGrModel>* drawList) {
    AvFootprintState& s = pState();
    const Vector3* eye = AvCameraGetEye();
    const int32_t ex = int32_t(std::floor(eye->x / AV_FOOTPRINT_CELL));
    const int32_t ey = int32_t(std::floor(eye->y / AV_FOOTPRINT_CELL));
    const uint32_t before = drawList->Count();
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) {
            auto it = s.cells.find({ex + dx, ey + dy});
            // The list gets its own handle, so destroying the cell does not take that reference
            // away.
            if (it != s.cells.end() && it->second->model && it->second->indices.Count())
                drawList->Append(HandleDuplicate(it->second->model));
        }
    // The camera is set for the models appended here; entries already in the list are left alone.
    const uint32_t added = drawList->Count() - before;
    if (added) GrModelListSetCamera(added, drawList->Data() + before);
}

uint32_t AvFootprintGetCellCount() { return pState().order.Count(); }

uint32_t AvFootprintGetCellPrints(int32_t cx, int32_t cy) {
    auto it = pState().cells.find({cx, cy});
    return it == pState().cells.end() ? 0u : it->second->batches.Count();
}

uint32_t AvFootprintGetCellVertices(int32_t cx, int32_t cy) {
    auto it = pState().cells.find({cx, cy});
    return it == pState().cells.end() ? 0u : it->second->vertices.Count();
}

// Appends to the caller's array without clearing it, oldest footprint first, and adds nothing for
// an unknown cell.
void AvFootprintGetCellSlots(int32_t cx, int32_t cy, Array<uint32_t>* firstSlots) {
    auto it = pState().cells.find({cx, cy});
    if (it != pState().cells.end())
        for (uint32_t f : it->second->firstSlots) firstSlots->Append(f);
}
