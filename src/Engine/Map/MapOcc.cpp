// Occluders of a map and their two-pivot ball tree.
#include "Engine/Map/MapOcc.h"

#include <algorithm>
#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapSection.h"

namespace {

// Reads occluder records into a set that owns them and answers radius queries on their centroids.
// The tree is built lazily: creating or filling a set only marks it dirty, and the next query
// rebuilds the tree before walking it. Tree nodes merely point at the set's occluders, so the tree
// can be thrown away and rebuilt without touching them. The map chunk functions at the end tie one
// such set to a map.
float pDist2(const float a[3], const float b[3]) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

void pFreeNode(OccluderNode* node) {
    if (!node) return;
    pFreeNode(node->nearA);
    pFreeNode(node->nearB);
    delete node;
}

// A node over items[0, n): pivot a is the first item, pivot b the one
// farthest from it; the others go below the pivot they are nearer (a tie to
// b), the split moved towards the middle where it would leave fewer than a
// quarter on one side, so the depth stays logarithmic whatever the centroids
// (collinear ones chain below a single pivot otherwise). Each radius covers
// every item below its pivot.
OccluderNode* pBuild(Occluder** items, uint32_t n, uint32_t depth) {
    ASSERTMSG(depth < 64, "MapOcc: tree deeper than its balance allows");
    if (n == 0) return nullptr;
    auto* node = new OccluderNode{};
    node->a = items[0];
    if (n == 1) return node;
    uint32_t far = 1;
    // Starting below zero lets an item at distance 0 be picked, so coinciding centroids still give
    // a second pivot.
    float farD2 = -1.0f;
    for (uint32_t i = 1; i < n; ++i) {
        const float d2 = pDist2(items[i]->centroid, items[0]->centroid);
        if (d2 > farD2) {
            farD2 = d2;
            far = i;
        }
    }
    // Both pivots now sit in the first two places, and the rest can be split in place.
    std::swap(items[1], items[far]);
    node->b = items[1];
    Occluder** rest = items + 2;
    const uint32_t m = n - 2;
    if (m == 0) return node;
    // Order key: below a when negative; non-finite centroids sort last.
    auto key = [&](const Occluder* o) {
        // With a at 0, b at 10 and an item at 3 the key is 9 - 49 = -40, so the item belongs below
        // a.
        const float k =
            pDist2(o->centroid, node->a->centroid) - pDist2(o->centroid, node->b->centroid);
        // A NaN key would break the strict ordering that nth_element requires.
        return std::isnan(k) ? INFINITY : k;
    };
    uint32_t nearA = 0;
    for (uint32_t i = 0; i < m; ++i)
        if (key(rest[i]) < 0) ++nearA;
    // With m = 10 and one item nearer a, the split is raised from 1 to 2; the upper limit is 8.
    const uint32_t split = std::clamp(nearA, m / 4, m - m / 4);
    if (split > 0 && split < m)
        std::nth_element(rest, rest + split, rest + m,
                         [&](const Occluder* x, const Occluder* y) { return key(x) < key(y); });
    // Radii are taken after the split, because balancing may have put an item below the pivot it
    // is farther from.
    for (uint32_t i = 0; i < m; ++i) {
        if (i < split)
            node->radiusA =
                std::fmax(node->radiusA, std::sqrt(pDist2(rest[i]->centroid, node->a->centroid)));
        else
            node->radiusB =
                std::fmax(node->radiusB, std::sqrt(pDist2(rest[i]->centroid, node->b->centroid)));
    }
    node->nearA = pBuild(rest, split, depth + 1);
    node->nearB = pBuild(rest + split, m - split, depth + 1);
    return node;
}

void pRebuild(OccSet* set) {
    set->dirty = 0;
    pFreeNode(set->root);
    Array<Occluder*> items;
    // The build reorders its array, so it gets a copy of the pointers and the set's own list keeps
    // its order.
    items.Append(set->occluders.Data(), set->occluders.Count());
    // An empty set still gets a blank node, since pQuery reads the root without a null check.
    set->root = items.Count() ? pBuild(items.Data(), items.Count(), 0) : new OccluderNode{};
}

void pQuery(const OccluderNode* node, const float p[3], float r, Array<const Occluder*>* found) {
    const Occluder* slots[2] = {node->a, node->b};
    const OccluderNode* children[2] = {node->nearA, node->nearB};
    const float radii[2] = {node->radiusA, node->radiusB};
    for (int i = 0; i < 2; ++i) {
        if (!slots[i]) continue;
        const float d2 = pDist2(slots[i]->centroid, p);
        // The pivot's own test does not decide about its children: a pivot out of range may still
        // have items in range below it.
        if (r * r >= d2) found->Append(slots[i]);
        // By the triangle inequality, with r = 5 and a ball radius of 3 a pivot 8 away is still
        // followed, but one 9 away cannot have a hit below it.
        if (children[i] && r + radii[i] >= std::sqrt(d2)) pQuery(children[i], p, r, found);
    }
}

}  // namespace

OccSet* OccCreate() {
    OccSet* set = new OccSet{};
    set->dirty = 1;
    return set;
}

OccSet* OccImport(uint32_t size, const uint8_t* data, const char16_t*) {
    ByteReader r(data, size);
    if (r.U32() != MAP_OCC_MAGIC || r.U32() != MAP_OCC_VERSION || !r.Ok()) return nullptr;
    OccSet* set = OccCreate();
    bool ok = MsChunkReadTag(MS_CHUNK_MODE_STRIPPED, r, 0, nullptr) != 0;
    const uint32_t count = ok ? r.U16() : 0;
    ok = ok && r.Ok();
    for (uint32_t i = 0; ok && i < count; ++i) {
        // Five bytes are the fixed part of a record: a one-byte point count and a four-byte value.
        if (r.Left() < 5) {
            ok = false;
            break;
        }
        const uint32_t m = r.U8();
        const uint32_t value = r.U32();
        // Each point takes three floats, so 3 points need 36 bytes; checking first means no
        // occluder is allocated for a cut-off record.
        if (r.Left() < m * 12u) {
            ok = false;
            break;
        }
        // A record without points has no centroid: it is dropped.
        Occluder* o = m ? new Occluder{} : nullptr;
        float sum[3] = {0, 0, 0};
        for (uint32_t k = 0; k < m; ++k) {
            Vector3 p;
            p.x = r.F32();
            p.y = r.F32();
            p.z = r.F32();
            sum[0] += p.x;
            sum[1] += p.y;
            sum[2] += p.z;
            o->points.Append(p);
        }
        // This also keeps the division by m below from running with m = 0.
        if (!o) continue;
        o->value = value;
        for (int c = 0; c < 3; ++c) o->centroid[c] = sum[c] / static_cast<float>(m);
        set->occluders.Append(o);
        set->dirty = 1;
    }
    if (ok) ok = MsChunkReadEnd(MS_CHUNK_MODE_STRIPPED, r) != 0;
    // One bad record rejects the whole chunk, and OccFree releases the occluders already added.
    if (!ok) {
        OccFree(set);
        return nullptr;
    }
    return set;
}

void OccFree(OccSet* set) {
    if (!set) return;
    for (Occluder* o : set->occluders) delete o;
    pFreeNode(set->root);
    delete set;
}

// The set is not const because a query may rebuild its tree. Results are appended to the list and
// remain owned by the set.
void OccQuery(OccSet* set, const float point[3], float radius, Array<const Occluder*>* found) {
    ASSERT(set != nullptr && found != nullptr);
    if (set->dirty) pRebuild(set);
    pQuery(set->root, point, radius, found);
}

void OccCollectNear(OccSet* set, const float eye[3], Array<Vector3>* points, uint32_t* count) {
    Array<const Occluder*> found;
    OccQuery(set, eye, MAP_OCC_NEAR, &found);
    // This counts occluders, not points; the points of all of them are joined into one array.
    if (count) *count = found.Count();
    for (const Occluder* o : found) points->Append(o->points.Data(), o->points.Count());
}

void MapOccChunkCreate(const float*, uint32_t, uint32_t, MsProgress*, Map* map) {
    ASSERT(map->occluders == nullptr);
    map->occluders = OccCreate();
}

void MapOccChunkFree(uint32_t, Map* map) {
    OccFree(map->occluders);
    // The cleared pointer satisfies the assertion in create and import when the chunk is loaded
    // again.
    map->occluders = nullptr;
}

uint32_t MapOccChunkImport(uint32_t, const char16_t*, uint32_t, uint32_t size, const uint8_t* data,
                           const char16_t* deps, MsProgress*, Map* map) {
    ASSERT(map->occluders == nullptr);
    // A failed import leaves the map without a set and returns 0.
    map->occluders = OccImport(size, data, deps);
    return map->occluders ? 1u : 0u;
}
