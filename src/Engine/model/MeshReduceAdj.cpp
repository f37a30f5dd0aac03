// Vertex welding and triangle neighbours for the mesh reduction.
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Engine/model/MeshReduce.h"

namespace {

struct WeldClass {
    Vector3 position;
    std::vector<uint32_t> members;  // most recently added first
};

Vector3 pPosition(const uint8_t* vertices, uint32_t stride, uint32_t i) {
    Vector3 p;
    std::memcpy(&p, vertices + size_t(i) * stride, sizeof p);
    return p;
}

// Bucket key of a position: the coordinate sum over ten tolerances, toward
// zero. Sums that do not fit (or are not numbers) share the extreme buckets.
int64_t pWeldKey(const Vector3& p, float tolerance) {
    const double s = (double(p.x) + double(p.y) + double(p.z)) / (10.0 * double(tolerance));
    if (!(s > -1e15)) return std::isnan(s) ? 0 : int64_t(-1e15);
    if (s > 1e15) return int64_t(1e15);
    return int64_t(std::trunc(s));
}

uint64_t pPairKey(uint32_t a, uint32_t b) { return uint64_t(a) << 32 | b; }

}  // namespace

uint32_t MeshBuildAdjacency(uint32_t stride, uint32_t vertexCount, const void* vertices,
                            uint32_t indexCount, const uint16_t* indices, float tolerance,
                            MeshAdjacency* out) {
    ASSERT(stride >= 12);
    ASSERT(indexCount % 3 == 0);
    ASSERT(vertices != nullptr && indices != nullptr);
    ASSERT(out != nullptr);
    const uint8_t* bytes = static_cast<const uint8_t*>(vertices);

    // 1. Weld: each vertex joins the first class within tolerance among the
    // buckets k - 1, k, k + 1, or starts a class in its own bucket k, so that
    // two points within tolerance weld whichever comes first.
    std::vector<WeldClass> classes;
    std::unordered_multimap<int64_t, uint32_t> buckets;
    std::vector<uint32_t> classOf(vertexCount);
    const float tolerance2 = tolerance * tolerance;
    for (uint32_t v = 0; v < vertexCount; ++v) {
        const Vector3 p = pPosition(bytes, stride, v);
        const int64_t k = pWeldKey(p, tolerance);
        uint32_t found = UINT32_MAX;
        for (int64_t key = k - 1; key <= k + 1 && found == UINT32_MAX; ++key) {
            // Within one bucket the earliest class is searched first.
            auto range = buckets.equal_range(key);
            for (auto it = range.first; it != range.second; ++it) {
                const Vector3& c = classes[it->second].position;
                const float dx = p.x - c.x, dy = p.y - c.y, dz = p.z - c.z;
                if (dx * dx + dy * dy + dz * dz <= tolerance2 &&
                    (found == UINT32_MAX || it->second < found)) {
                    found = it->second;
                }
            }
        }
        if (found == UINT32_MAX) {
            found = uint32_t(classes.size());
            classes.push_back({p, {}});
            buckets.emplace(k, found);
        }
        classes[found].members.insert(classes[found].members.begin(), v);
        classOf[v] = found;
    }

    // 2. Directed edges by welded class and by vertex index.
    const uint32_t triCount = indexCount / 3;
    std::unordered_map<uint64_t, uint32_t> welded;
    std::unordered_map<uint64_t, uint32_t> exact;
    welded.reserve(indexCount);
    exact.reserve(indexCount);
    uint32_t nonManifold = 0;
    for (uint32_t t = 0; t < triCount; ++t) {
        for (uint32_t c = 0; c < 3; ++c) {
            const uint32_t a = indices[3 * t + c], b = indices[3 * t + (c + 1) % 3];
            ASSERT(a < vertexCount && b < vertexCount);
            if (!welded.emplace(pPairKey(classOf[a], classOf[b]), t).second) nonManifold = 1;
            exact.emplace(pPairKey(a, b), t);
        }
    }

    // 3. The neighbour across each corner edge is the triangle of the reverse edge.
    out->exactNeighbour.Clear();
    out->exactNeighbour.GrowCount(indexCount, true);
    out->positionNeighbour.Clear();
    out->positionNeighbour.GrowCount(indexCount, true);
    for (uint32_t t = 0; t < triCount; ++t) {
        for (uint32_t c = 0; c < 3; ++c) {
            const uint32_t a = indices[3 * t + c], b = indices[3 * t + (c + 1) % 3];
            auto w = welded.find(pPairKey(classOf[b], classOf[a]));
            out->positionNeighbour[3 * t + c] = w == welded.end() ? kMeshNoNeighbour : w->second;
            auto e = exact.find(pPairKey(b, a));
            out->exactNeighbour[3 * t + c] = e == exact.end() ? kMeshNoNeighbour : e->second;
        }
    }

    // 4. Groups of the classes with two or more members.
    out->groups.Clear();
    for (const WeldClass& c : classes) {
        if (c.members.size() < 2) continue;
        out->groups.Append(uint16_t(c.members.size()));
        for (uint32_t m : c.members) out->groups.Append(uint16_t(m));
    }
    return nonManifold;
}
