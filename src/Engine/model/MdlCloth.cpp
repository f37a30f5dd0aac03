// Cloth records: expansion of the packed form, constraints, the reduced
// simulation mesh and its check, and the reader of the expanded form.
#include "Engine/model/MdlCloth.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"

namespace {

// Marks a vertex that has no new place yet, and in ClothReduce also a render vertex with no
// triangle yet. Vertex counts are u16, so no real index can equal it.
constexpr uint32_t kUnplaced = UINT32_MAX;

// Reads n u32 / u16 / f32 values; false when the reader runs out.
bool pReadU32s(ByteReader* r, uint64_t n, Array<uint32_t>* out) {
    // The byte range is claimed before the array grows, so a count larger than the data fails
    // without a large allocation. n is 64 bits wide so that the product cannot wrap: 0x40000000
    // values ask for 4 GiB, not for 0 bytes.
    ByteReader values = r->Sub(n * 4);
    if (!r->Ok()) return false;
    out->Clear();
    out->GrowCount(uint32_t(n), true);
    for (uint32_t i = 0; i < n; ++i) (*out)[i] = values.U32();
    return values.Ok();
}
bool pReadU16s(ByteReader* r, uint64_t n, Array<uint16_t>* out) {
    ByteReader values = r->Sub(n * 2);
    if (!r->Ok()) return false;
    out->Clear();
    out->GrowCount(uint32_t(n), true);
    for (uint32_t i = 0; i < n; ++i) (*out)[i] = values.U16();
    return values.Ok();
}
bool pReadF32s(ByteReader* r, uint64_t n, Array<float>* out) {
    ByteReader values = r->Sub(n * 4);
    if (!r->Ok()) return false;
    out->Clear();
    out->GrowCount(uint32_t(n), true);
    // The bits are copied, not passed as floats: on 32-bit x86 a float return
    // goes through the x87 stack, which quiets a signalling NaN's bits.
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t bits = values.U32();
        std::memcpy(&(*out)[i], &bits, 4);
    }
    return values.Ok();
}

// Sets the weights from 3-byte records {u16 vertex; u8 weight}; slot gives a
// vertex's place in the weights, or -1 when the vertex may carry none.
template <class Slot>
bool pSetWeights(MdlClothRecord* c, ByteReader records, Slot slot) {
    // The slot is asked before the reader is checked, so a slot function has to cope with whatever
    // number a short read gives; both of them range-check it. A trailing partial record fails the
    // whole set. When a vertex is named twice the later weight stays. The caller must have sized
    // the weights to the free vertices: byte 255 becomes about 1.0 and byte 128 about 0.502.
    while (!records.AtEnd()) {
        const uint32_t v = records.U16(), weight = records.U8();
        const int64_t at = slot(v);
        if (!records.Ok() || at < 0) return false;
        c->weights[uint32_t(at)] = weight * 0.003921569f;
    }
    return true;
}

// The slot of an unreduced cloth's vertex: its place after the locked ones.
int64_t pUnreducedSlot(uint32_t v, uint32_t locked, uint32_t count) {
    // With 4 locked of 10 vertices, vertex 4 gives 0 and vertex 9 gives 5, while 3 and 10 give -1
    // and so reject the record.
    return v < locked || v >= count ? -1 : int64_t(v) - locked;
}

bool pAllBelow(const Array<uint16_t>& values, uint32_t limit) {
    for (uint16_t v : values) {
        if (v >= limit) return false;
    }
    return true;
}

// The sum is 64 bits wide because the counts come from the file: two counts of 0x80000000 would
// wrap to 0 in 32 bits and match an empty bone list.
bool pBoneSetsAddUp(const MdlClothRecord& c) {
    uint64_t sum = 0;
    for (uint32_t n : c.boneSetCounts) sum += n;
    return sum == c.boneTotal;
}

// Of 10 vertices with 4 locked, the record carries 10 words with the flag and 4 without it.
uint32_t pBindingCount(const MdlClothRecord& c) {
    return (c.flags & MDL_CLOTH_BIND_ALL) ? c.vertexCount : c.lockedCount;
}

// The part common to both forms after the head: bone sets, bones, binding
// words, vertices, indices and anchors.
bool pReadArrays(ByteReader* r, MdlClothRecord* c) {
    // Tested first because later code relies on both: vertexCount - lockedCount is taken unsigned
    // and would wrap, and triangles are walked as indexCount / 3 groups of three.
    if (c->lockedCount > c->vertexCount || c->indexCount % 3 != 0) return false;
    if (!pReadU32s(r, c->boneSetCount, &c->boneSetCounts)) return false;
    if (!pReadU32s(r, c->boneTotal, &c->bones) || !pBoneSetsAddUp(*c)) return false;
    if (!pReadU32s(r, pBindingCount(*c), &c->bindings)) return false;
    const uint64_t floats = uint64_t(c->vertexCount) * MdlClothVertexFloats(c->texSets);
    if (!pReadF32s(r, floats, &c->vertices)) return false;
    // From here on an index may address the vertex array without another check; the reduction, the
    // constraints and the binding all do so.
    if (!pReadU16s(r, c->indexCount, &c->indices) || !pAllBelow(c->indices, c->vertexCount))
        return false;
    return pReadU32s(r, uint64_t(c->anchorCount) * MDL_CLOTH_ANCHOR_WORDS, &c->anchors);
}

Vector3 pPos(const Array<float>& vertices, uint32_t floatsPerVertex, uint32_t i) {
    const float* p = vertices.Data() + size_t(i) * floatsPerVertex;
    return {p[0], p[1], p[2]};
}

// Gives the vertices new places: out[newIndex[i]] = in[i].
void pReorder(const std::vector<uint32_t>& newIndex, uint32_t floatsPerVertex,
              Array<float>* vertices) {
    // newIndex must be a permutation of the vertices, or some places of the new array would never
    // be written. A second array is needed because moving in place would overwrite vertices not
    // yet copied.
    Array<float> moved(vertices->Count());
    for (uint32_t i = 0; i < newIndex.size(); ++i) {
        std::memcpy(moved.Data() + size_t(newIndex[i]) * floatsPerVertex,
                    vertices->Data() + size_t(i) * floatsPerVertex, floatsPerVertex * 4);
    }
    *vertices = std::move(moved);
}

// Reads one packed record and expands it into cloth. False rejects it.
bool pExpandOne(ByteReader* r, MdlClothRecord* c) {
    // The head is read field by field in file order, 31 bytes in total (MDL_CLOTH_PACKED_HEAD). It
    // is narrower than the expanded head: the locked count takes 2 bytes and the anchor count 1,
    // against 4 each in MdlClothWrite.
    c->boneSetCount = r->U32();
    c->boneTotal = r->U32();
    c->material = r->U32();
    c->flags = r->U8();
    c->weightBits = r->U32();
    c->iterations = r->U8();
    c->bend = r->U8();
    c->texSets = r->U8();
    c->vertexCount = r->U16();
    c->indexCount = r->U32();
    c->lockedCount = r->U16();
    c->anchorCount = r->U8();
    const uint32_t weightRecords = r->U16();
    if (!r->Ok() || !pReadArrays(r, c)) return false;
    // The reduction's vertex format has room for eight texture sets.
    if (c->texSets > 8) return false;
    // The weight records get a reader of their own, which lets pSetWeights run to its end, and r
    // already stands at the next record while this one is still being expanded.
    const ByteReader weights = r->Sub(weightRecords * 3ull);
    if (!r->Ok()) return false;

    const uint32_t n = c->vertexCount, k = c->lockedCount;
    const uint32_t fpv = MdlClothVertexFloats(c->texSets);
    // With every vertex locked there is nothing to simulate. No free slot exists then either, so a
    // weight record in such a cloth rejects it.
    if (k == n) c->flags |= MDL_CLOTH_NO_REDUCTION;
    // The count is all free vertices or 0, the two values MdlClothParse accepts. Ten vertices with
    // 4 locked and a single weight record still give 6 weights, five of them staying at the 0 set
    // below.
    c->weightCount = weightRecords != 0 ? uint16_t(n - k) : 0;
    c->weights.Clear();
    c->weights.GrowCount(c->weightCount, true);
    for (float& w : c->weights) w = 0.0f;

    MeshAdjacency adjacency;
    if (!(c->flags & MDL_CLOTH_NO_REDUCTION)) {
        // A reduced cloth needs locked vertices and triangles.
        if (k == 0 || c->indexCount == 0) return false;
        MeshBuildAdjacency(fpv * 4, n, c->vertices.Data(), c->indexCount, c->indices.Data(), 0.1f,
                           &adjacency);
        // The call may itself set MDL_CLOTH_NO_REDUCTION when nothing is left after reducing,
        // which is why the flag is tested again further down instead of being remembered from
        // above.
        if (!ClothReduce(c, &adjacency, weights)) return false;
    } else {
        if (!pSetWeights(c, weights, [&](uint32_t v) { return pUnreducedSlot(v, k, n); }))
            return false;
    }

    // Constraints of the full mesh as it now stands.
    if (c->indexCount != 0) {
        // A reduction has renumbered the vertices and indices by now, and an unreduced cloth has
        // no adjacency yet, so it is built here for both from the current arrays.
        MeshBuildAdjacency(fpv * 4, n, c->vertices.Data(), c->indexCount, c->indices.Data(), 0.1f,
                           &adjacency);
    } else {
        // Without triangles the constraint builder looks up no neighbour and returns no pairs, so
        // an empty list is enough for it.
        adjacency.exactNeighbour.Clear();
    }
    if (!ClothBuildConstraints(c->vertices.Data(), fpv * 4, n, c->indexCount, c->indices.Data(), k,
                               &adjacency, c->bend, &c->edges, &c->restLengths))
        return false;
    // The expanded head stores the count as u16; a larger one would be cut and no longer match the
    // arrays written after it.
    if (c->restLengths.Count() > 0xFFFF) return false;
    c->edgeCount = uint16_t(c->restLengths.Count());

    if (!(c->flags & MDL_CLOTH_NO_REDUCTION)) {
        MeshAdjacency simAdjacency;
        // The simulation mesh has no vertex array of its own. ClothReduce has moved its vertices
        // to the front, so the same array is passed with the smaller count.
        MeshBuildAdjacency(fpv * 4, c->simVertexCount, c->vertices.Data(), c->simIndexCount,
                           c->simIndices.Data(), 0.1f, &simAdjacency);
        if (!ClothBuildConstraints(c->vertices.Data(), fpv * 4, c->simVertexCount, c->simIndexCount,
                                   c->simIndices.Data(), k, &simAdjacency, c->bend, &c->simEdges,
                                   &c->simRestLengths))
            return false;
        if (c->simRestLengths.Count() > 0xFFFF) return false;
        c->simEdgeCount = uint16_t(c->simRestLengths.Count());
        // ClothValidate asserts nonzero index and locked counts. Both hold here: a cloth without
        // locked vertices was rejected above, and an empty reduced list has set the flag and
        // skipped this block.
        if (!ClothValidate(c->simVertexCount, c->simIndexCount, c->simIndices.Data(), k)) {
            // The full mesh is simulated instead.
            c->flags |= MDL_CLOTH_NO_REDUCTION;
            // Counts and arrays are cleared together because the writer emits the arrays by their
            // own length, and the parser refuses a flagged record whose simulation counts are not
            // 0. The new vertex order can stay: the indices, binding words and weights already
            // follow it, and the locked vertices still come first.
            c->simVertexCount = 0;
            c->simIndexCount = 0;
            c->simEdgeCount = 0;
            c->simIndices.Clear();
            c->simEdges.Clear();
            c->simRestLengths.Clear();
            c->bindWeights.Clear();
            c->bindTriangles.Clear();
        }
    }
    return true;
}

void pWriteU32s(ByteWriter* w, const Array<uint32_t>& a) {
    for (uint32_t v : a) w->U32(v);
}
void pWriteU16s(ByteWriter* w, const Array<uint16_t>& a) {
    for (uint16_t v : a) w->U16(v);
}
void pWriteF32s(ByteWriter* w, const Array<float>& a) {
    // Taken by reference and copied as bits, so the float is not passed by value on the way and a
    // signalling NaN is written as it was read.
    for (const float& v : a) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        w->U32(bits);
    }
}

}  // namespace

// Works in two passes: the first collects pairs without duplicates in a fixed order, the second
// drops those between locked vertices and measures the rest. The result holds two entries in pairs
// for each entry in lengths.
uint32_t ClothBuildConstraints(const float* vertices, uint32_t stride, uint32_t vertexCount,
                               uint32_t indexCount, const uint16_t* indices, uint32_t lockedCount,
                               const MeshAdjacency* adjacency, uint32_t bend,
                               Array<uint16_t>* pairs, Array<float>* lengths) {
    ASSERT(stride >= 12 && stride % 4 == 0);
    ASSERT(pairs != nullptr && lengths != nullptr);
    ASSERT(indexCount % 3 == 0);
    ASSERT(bend == 0 || adjacency->exactNeighbour.Count() >= indexCount);
    pairs->Clear();
    lengths->Clear();
    std::vector<uint32_t> order;
    std::unordered_map<uint32_t, uint32_t> seen;
    auto add = [&](uint32_t a, uint32_t b) {
        // The smaller index goes into the upper half, so the edge 7-3 of one triangle and 3-7 of
        // its neighbour both give 0x00030007 and count once. This needs indices below 65536, which
        // the u16 list ensures.
        const uint32_t key = a < b ? (a << 16 | b) : (b << 16 | a);
        // The map serves to find duplicates; the order is kept in a vector because walking an
        // unordered_map would give no defined order for the constraints.
        if (seen.emplace(key, 0).second) order.push_back(key);
    };
    const uint32_t triCount = indexCount / 3;
    for (uint32_t t = 0; t < triCount; ++t) {
        const uint16_t* tri = indices + 3 * t;
        for (uint32_t c = 0; c < 3; ++c) add(tri[c], tri[(c + 1) % 3]);
        if (!bend) continue;
        for (uint32_t c = 0; c < 3; ++c) {
            const uint32_t nt = adjacency->exactNeighbour[3 * t + c];
            // An open edge has no triangle across it and gives no bend pair; a number outside the
            // list is passed over as well.
            if (nt == kMeshNoNeighbour || nt >= triCount) continue;
            const uint32_t a = tri[c], b = tri[(c + 1) % 3];
            const uint32_t mine = tri[(c + 2) % 3];
            const uint16_t* other = indices + 3 * nt;
            for (uint32_t m = 0; m < 3; ++m) {
                // Triangles wound the same way run through a shared edge in opposite directions,
                // so the edge is looked for reversed. For (0, 1, 2) and (2, 1, 3) the edge 1-2 is
                // found as 2-1, and the corners left over give the pair 0-3.
                if (other[m] == b && other[(m + 1) % 3] == a) {
                    const uint32_t theirs = other[(m + 2) % 3];
                    // Two triangles back to back over the same three vertices share the far corner
                    // too; a pair of a vertex with itself would have length 0 and fail the cloth
                    // below.
                    if (theirs != mine) add(mine, theirs);
                    break;
                }
            }
        }
    }
    const uint32_t fpv = stride / 4;
    for (uint32_t key : order) {
        const uint32_t a = key >> 16, b = key & 0xFFFF;
        // b is the larger index and the locked vertices come first, so a locked b means that a is
        // locked as well. With 4 locked vertices the pair 2-3 is dropped and 3-4 is kept.
        if (b < lockedCount) continue;
        ASSERT(a < vertexCount && b < vertexCount);
        const float* p = vertices + size_t(a) * fpv;
        const float* q = vertices + size_t(b) * fpv;
        const double dx = double(p[0]) - q[0], dy = double(p[1]) - q[1], dz = double(p[2]) - q[2];
        const float length = float(std::sqrt(dx * dx + dy * dy + dz * dz));
        // Two free vertices on one spot cannot hold a distance.
        if (!(length > 0.001f)) return 0;
        pairs->Append(uint16_t(a));
        pairs->Append(uint16_t(b));
        lengths->Append(length);
    }
    return 1;
}

// Vertex-triangle tests a reduced cloth's binding may take (a cape of a few
// thousand vertices takes a few million).
constexpr uint64_t kBindTestsMax = uint64_t(1) << 23;

// Must run before constraints are built, since it changes the vertex order, and it needs weights
// already sized to the free vertices. A return of 0 can leave the record half changed, so the
// caller has to drop it.
uint32_t ClothReduce(MdlClothRecord* c, const MeshAdjacency* adjacency, ByteReader weightRecords) {
    const uint32_t n = c->vertexCount, k = c->lockedCount;
    const uint32_t fpv = MdlClothVertexFloats(c->texSets);
    ASSERT(c->texSets <= 8);
    // a. The reduced index list, the locked vertices fixed.
    const uint32_t fvf = 0x1 | ((1u << c->texSets) - 1) << 8;
    // The locked vertices are handed over as a list of their indices, 0 to k - 1.
    std::vector<uint16_t> fixed(k);
    for (uint32_t i = 0; i < k; ++i) fixed[i] = uint16_t(i);
    Array<uint16_t> reduced;
    // The count passed, indexCount / 6, is half the number of triangles: 600 indices are 200
    // triangles and give 100.
    MeshReduceToCount(fvf, c->vertices.Data(), n, c->indexCount, c->indices.Data(), k, fixed.data(),
                      adjacency, c->indexCount / 6, 100.0f, 100.0f, &reduced);

    // Nothing left to simulate apart: the full mesh is simulated.
    if (reduced.Count() == 0) {
        // No vertex has moved at this point, so the weight records are placed by their original
        // numbers.
        c->flags |= MDL_CLOTH_NO_REDUCTION;
        auto slot = [&](uint32_t v) { return pUnreducedSlot(v, k, n); };
        return pSetWeights(c, weightRecords, slot) ? 1 : 0;
    }

    // b. New places: locked vertices, then the reduced list's, then the rest.
    std::vector<uint32_t> newIndex(n, kUnplaced);
    uint32_t next = 0;
    for (; next < k; ++next) newIndex[next] = next;
    for (uint16_t v : reduced) {
        if (newIndex[v] == kUnplaced) newIndex[v] = next++;
    }
    for (uint16_t v : c->indices) {
        if (newIndex[v] == kUnplaced) newIndex[v] = next++;
    }
    // A vertex of no triangle has no place in the simulation.
    if (next != n) return 0;
    for (uint16_t& v : c->indices) v = uint16_t(newIndex[v]);
    for (uint16_t& v : reduced) v = uint16_t(newIndex[v]);
    pReorder(newIndex, fpv, &c->vertices);

    // c. Simulation vertices: up to the largest index of the reduced list.
    uint32_t s = 0;
    // The free vertices of the reduced list were numbered without gaps from k, so the largest
    // index bounds them. If the list names no free vertex, s can be below k. The count fits in u16
    // because an index is at most 65534.
    for (uint16_t v : reduced) s = v + 1u > s ? v + 1u : s;
    c->simVertexCount = uint16_t(s);
    c->simIndexCount = reduced.Count();
    c->simIndices = std::move(reduced);

    // d. Each render vertex is bound to the reduced triangle whose point of
    // its area weights lies nearest to it.
    c->bindWeights.Clear();
    // Three entries for each vertex from s on; the group of vertex v starts at (v - s) * 3.
    c->bindWeights.GrowCount((n - s) * 3, true);
    c->bindTriangles.Clear();
    c->bindTriangles.GrowCount((n - s) * 3, true);
    const uint32_t triCount = c->simIndexCount / 3;
    // Every render vertex is tested against every reduced triangle: a cloth
    // whose tests pass the bound is refused, so a file cannot stall the load.
    if (uint64_t(n - s) * triCount > kBindTestsMax) {
        LogPrintfA(kLogError, "Cloth: %u render vertices over %u triangles is too large to bind",
                   n - s, triCount);
        return 0;
    }
    for (uint32_t v = s; v < n; ++v) {
        const Vector3 pv = pPos(c->vertices, fpv, v);
        double best = std::numeric_limits<double>::infinity();
        uint32_t bestTri = kUnplaced;
        float bw[3] = {};
        for (uint32_t t = 0; t < triCount; ++t) {
            const uint16_t* tri = c->simIndices.Data() + 3 * t;
            const Vector3 a = pPos(c->vertices, fpv, tri[0]);
            const Vector3 b = pPos(c->vertices, fpv, tri[1]);
            const Vector3 cc = pPos(c->vertices, fpv, tri[2]);
            // The weight of a corner is the area spanned by the vertex and the other two corners.
            // For corners (0, 0), (4, 0), (0, 4) and a vertex at (1, 1) the areas are 4, 2 and 2,
            // the weights 0.5, 0.25 and 0.25, and the weighted point is the vertex itself, at
            // distance 0.
            const double areaA = MeshTriangleArea(&pv, &b, &cc);
            const double areaB = MeshTriangleArea(&pv, &cc, &a);
            const double areaC = MeshTriangleArea(&pv, &a, &b);
            const double sum = areaA + areaB + areaC;
            if (!(sum > 0) || std::isinf(sum)) continue;  // weights need an area
            const float wa = float(areaA / sum), wb = float(areaB / sum), wc = float(areaC / sum);
            const double px = wa * a.x + wb * b.x + wc * cc.x;
            const double py = wa * a.y + wb * b.y + wc * cc.y;
            const double pz = wa * a.z + wb * b.z + wc * cc.z;
            // Squared distances are enough for finding the nearest and spare a root in the
            // innermost loop.
            const double d =
                (px - pv.x) * (px - pv.x) + (py - pv.y) * (py - pv.y) + (pz - pv.z) * (pz - pv.z);
            // The strict comparison keeps the earlier triangle on a tie, and a NaN distance is not
            // taken.
            if (d < best) {
                best = d;
                bestTri = t;
                bw[0] = wa, bw[1] = wb, bw[2] = wc;
            }
        }
        // Reached when each triangle was passed over for its area or gave no finite distance.
        if (bestTri == kUnplaced) return 0;
        for (uint32_t j = 0; j < 3; ++j) {
            c->bindWeights[(v - s) * 3 + j] = bw[j];
            // The three vertex numbers are stored rather than the triangle number, so the binding
            // can be used without the simulation index list.
            c->bindTriangles[(v - s) * 3 + j] = c->simIndices[3 * bestTri + j];
        }
    }

    // e. Binding words move with their vertices; weights go to the new places.
    if (c->bindings.Count() == n) {
        Array<uint32_t> moved(n);
        for (uint32_t i = 0; i < n; ++i) moved[newIndex[i]] = c->bindings[i];
        c->bindings = std::move(moved);
    }
    auto slot = [&](uint32_t v) {
        // The records name vertices by their old numbers. The range test has to come first, as it
        // guards the lookup. With k = 2, an old vertex 4 now at place 2 gets slot 0.
        return v >= n || newIndex[v] < k ? -1 : int64_t(newIndex[v]) - k;
    };
    return pSetWeights(c, weightRecords, slot) ? 1 : 0;
}

uint32_t ClothValidate(uint32_t simVertexCount, uint32_t indexCount, const uint16_t* indices,
                       uint32_t lockedCount) {
    ASSERT(indexCount != 0 && indexCount % 3 == 0);
    ASSERT(lockedCount != 0);
    // The larger of the two, because the locked vertices are looked up below even when the
    // simulation mesh ends before the last of them; that vertex then counts as unused and the
    // result is 0.
    const uint32_t vertexCount = simVertexCount > lockedCount ? simVertexCount : lockedCount;
    std::vector<bool> used(vertexCount, false);
    for (uint32_t i = 0; i < indexCount; ++i) {
        ASSERT(indices[i] < vertexCount);
        used[indices[i]] = true;
    }
    for (uint32_t v = 0; v < lockedCount; ++v) {
        if (!used[v]) return 0;
    }
    // The edge graph: sorted pairs, each once, listed under both vertices.
    std::vector<std::pair<uint32_t, uint32_t>> edges;
    std::unordered_map<uint32_t, uint32_t> seen;
    std::vector<std::vector<uint32_t>> around(vertexCount);
    for (uint32_t t = 0; t < indexCount / 3; ++t) {
        for (uint32_t c = 0; c < 3; ++c) {
            uint32_t a = indices[3 * t + c], b = indices[3 * t + (c + 1) % 3];
            if (a > b) std::swap(a, b);
            if (!seen.emplace(a << 16 | b, uint32_t(edges.size())).second) continue;
            // The edge's number is the list size before it is appended, so both vertices must be
            // given it ahead of the append.
            around[a].push_back(uint32_t(edges.size()));
            around[b].push_back(uint32_t(edges.size()));
            edges.emplace_back(a, b);
        }
    }
    // Depth first from every locked vertex, marking each edge reached.
    std::vector<bool> marked(edges.size(), false), visited(vertexCount, false);
    std::vector<uint32_t> stack;
    for (uint32_t v = 0; v < lockedCount; ++v) {
        if (visited[v]) continue;
        // A vertex is marked when it is pushed, not when it is popped, so it enters the stack once
        // even if several edges lead to it. The explicit stack keeps a long strip of cloth from
        // deepening the call stack.
        visited[v] = true;
        stack.push_back(v);
        while (!stack.empty()) {
            const uint32_t x = stack.back();
            stack.pop_back();
            for (uint32_t e : around[x]) {
                // Marked even if the far vertex was visited before: in a closed loop the last edge
                // joins two visited vertices and would otherwise be reported as unconnected.
                marked[e] = true;
                const uint32_t other = edges[e].first == x ? edges[e].second : edges[e].first;
                if (!visited[other]) {
                    visited[other] = true;
                    stack.push_back(other);
                }
            }
        }
    }
    for (uint32_t e = 0; e < edges.size(); ++e) {
        // An unmarked edge belongs to a piece with no path to a locked vertex, which nothing would
        // hold in place. The first one found is logged and ends the check.
        if (!marked[e]) {
            LogPrintfA(kLogError, "Cloth edge (%u, %u) is not connected to a locked vertex.",
                       edges[e].first, edges[e].second);
            return 0;
        }
    }
    return 1;
}

uint32_t ClothExpand(uint32_t packedSize, uint32_t count, const void* records,
                     Array<uint8_t>* out) {
    ASSERT(out != nullptr);
    const uint32_t start = out->Count();
    // The records must lie within the packed size.
    ByteReader r(records, records ? packedSize : 0);
    for (uint32_t i = 0; i < count; ++i) {
        MdlClothRecord cloth;
        if (!pExpandOne(&r, &cloth)) {
            // Also drops the records of this call that were already appended, so the caller sees
            // its array unchanged.
            out->SetCount(start);
            return 0;
        }
        MdlClothWrite(cloth, out);
    }
    return 1;
}

void MdlClothWrite(const MdlClothRecord& c, Array<uint8_t>* out) {
    ByteWriter w(out);
    // Fields and arrays must stay in the order MdlClothParse reads them. The head comes to 46
    // bytes, MDL_CLOTH_EXPANDED_HEAD, and a new field has to change all three places.
    w.U32(c.boneSetCount);
    w.U32(c.boneTotal);
    w.U32(c.material);
    w.U8(c.flags);
    w.U32(c.weightBits);
    w.U8(c.iterations);
    w.U8(c.bend);
    w.U8(c.texSets);
    w.U16(c.vertexCount);
    w.U32(c.indexCount);
    w.U32(c.lockedCount);
    w.U32(c.anchorCount);
    w.U16(c.weightCount);
    w.U16(c.edgeCount);
    w.U16(c.simEdgeCount);
    w.U16(c.simVertexCount);
    w.U32(c.simIndexCount);
    // The arrays carry no lengths of their own; the reader derives them from the head, so the
    // counts there must agree with the arrays.
    pWriteU32s(&w, c.boneSetCounts);
    pWriteU32s(&w, c.bones);
    pWriteU32s(&w, c.bindings);
    pWriteF32s(&w, c.vertices);
    pWriteU16s(&w, c.indices);
    pWriteU32s(&w, c.anchors);
    pWriteF32s(&w, c.weights);
    pWriteU16s(&w, c.edges);
    pWriteF32s(&w, c.restLengths);
    pWriteU16s(&w, c.simEdges);
    pWriteF32s(&w, c.simRestLengths);
    pWriteU16s(&w, c.simIndices);
    if (!(c.flags & MDL_CLOTH_NO_REDUCTION)) {
        pWriteF32s(&w, c.bindWeights);
        pWriteU16s(&w, c.bindTriangles);
    }
}

uint32_t MdlClothParse(ByteReader* r, Array<MdlClothRecord>* out) {
    ASSERT(r != nullptr && out != nullptr);
    r->U32();  // byte size of the section, not relied on
    const uint32_t count = r->U32();
    if (!r->Ok()) return 0;
    // Every record takes at least its head: no more can follow.
    if (count > r->Left() / MDL_CLOTH_EXPANDED_HEAD) return 0;
    out->Clear();
    out->GrowCount(count);
    for (MdlClothRecord& c : *out) {
        c.boneSetCount = r->U32();
        c.boneTotal = r->U32();
        c.material = r->U32();
        c.flags = r->U8();
        c.weightBits = r->U32();
        c.iterations = r->U8();
        c.bend = r->U8();
        c.texSets = r->U8();
        c.vertexCount = r->U16();
        c.indexCount = r->U32();
        c.lockedCount = r->U32();
        c.anchorCount = r->U32();
        c.weightCount = r->U16();
        c.edgeCount = r->U16();
        c.simEdgeCount = r->U16();
        c.simVertexCount = r->U16();
        c.simIndexCount = r->U32();
        // On a failure here or below, out keeps the records read so far and must not be used.
        if (!r->Ok() || !pReadArrays(r, &c)) return 0;
        const uint32_t n = c.vertexCount, s = c.simVertexCount;
        // pReadArrays has made sure that lockedCount is not above vertexCount, so the difference
        // cannot wrap.
        if (c.weightCount != 0 && c.weightCount != n - c.lockedCount) return 0;
        // s must not pass n, since n - s gives the number of bound vertices read at the end.
        if (s > n || c.simIndexCount % 3 != 0) return 0;
        if ((c.flags & MDL_CLOTH_NO_REDUCTION) && (s != 0 || c.simIndexCount != 0)) return 0;
        if (!pReadF32s(r, c.weightCount, &c.weights)) return 0;
        if (!pReadU16s(r, uint64_t(c.edgeCount) * 2, &c.edges) || !pAllBelow(c.edges, n)) return 0;
        if (!pReadF32s(r, c.edgeCount, &c.restLengths)) return 0;
        // Simulation edges are held to s, not n. For a record without reduction s is 0, so a
        // single edge is enough to reject it.
        if (!pReadU16s(r, uint64_t(c.simEdgeCount) * 2, &c.simEdges) || !pAllBelow(c.simEdges, s))
            return 0;
        if (!pReadF32s(r, c.simEdgeCount, &c.simRestLengths)) return 0;
        if (!pReadU16s(r, c.simIndexCount, &c.simIndices) || !pAllBelow(c.simIndices, s)) return 0;
        if (!(c.flags & MDL_CLOTH_NO_REDUCTION)) {
            if (!pReadF32s(r, uint64_t(n - s) * 3, &c.bindWeights)) return 0;
            // The bound vertices follow simulation vertices, so the numbers stored for them must
            // lie below s.
            if (!pReadU16s(r, uint64_t(n - s) * 3, &c.bindTriangles) ||
                !pAllBelow(c.bindTriangles, s))
                return 0;
        }
    }
    return 1;
}
