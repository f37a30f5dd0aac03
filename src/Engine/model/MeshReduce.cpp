// Edge-collapse simplification by quadric error metrics.
#include "Engine/model/MeshReduce.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/GrFvf.h"

namespace {

// Reduces a triangle mesh by collapsing its cheapest edges until a collapse count or an error
// limit is reached, then writes the surviving triangles with their original vertex indices. The
// constructor builds vertices, edges, triangles and quadrics, prices each edge and puts it in a
// heap; the two run methods pop edges and pass them to pTryCollapse. Vertices welded into a group
// move together, so one collapse may take several merges, each of which reprices the edges around
// the kept vertex. Records refer to one another by index and are marked as out instead of being
// erased, so indices stay valid throughout.
constexpr float kInf = std::numeric_limits<float>::infinity();
// Marks the absence of a group, a removal choice, a heap place or a merge candidate.
constexpr uint32_t kNone = UINT32_MAX;

enum : uint32_t {
    // The edge has left play; its record stays, because other lists may still hold its index.
    EDGE_OUT = 0x1,
    EDGE_BORDER = 0x2,
    EDGE_SEAM = 0x4,
};

struct Vert {
    // Lets the summed squared texture distance to any u, v be computed without keeping the single
    // points. The first entry is the total weight.
    float tq[4] = {};  // w, w*u, w*v, w*(u*u + v*v)
    uint32_t index = 0;
    uint32_t fixed = 0;
    Vector3 position{};
    // The upper half of a symmetric 4 x 4 plane matrix in ten entries, with the total area in the
    // eleventh, which turns a sum into an average. Quadrics add entry by entry.
    float q[11] = {};  // a2 ab ac ad b2 bc bd c2 cd d2, each times area; area
    uint32_t group = kNone;
    // Set once the vertex has merged into another. Group lists still name it, so code that walks a
    // group has to test this.
    bool out = false;
    float u = 0, v = 0;
    std::vector<uint32_t> edges;
    std::vector<uint32_t> tris;
};

struct Edge {
    uint32_t v[2];
    std::vector<uint32_t> tris;
    uint32_t flags = 0;
    float cost = 0;
    uint32_t remove = kNone;  // the vertex its best collapse removes
    // kNone also while the edge is popped and waiting for a decision; pMerge uses that to know
    // which edges to push again.
    uint32_t heap = kNone;    // place in the queue
};

struct Tri {
    uint32_t v[3];
    // Entry c is the edge from corner c to corner (c + 1) % 3 as first built. The entries are
    // redirected when duplicate edges merge.
    uint32_t e[3];
    bool alive = true;
};

float pFastSqrt(float x) {
    // The negated test sends NaN to 0 along with zero and negative values, so a slightly negative
    // rounding result does no harm.
    if (!(x > 0)) return 0;
    if (x == kInf) return kInf;
    MathFastSqrt(&x);
    return x;
}

Vector3 pSub(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3 pCross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float pDot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Unit vector through the fast reciprocal square root; zero stays zero.
Vector3 pNormalize(const Vector3& v) {
    float l2 = pDot(v, v);
    // A degenerate triangle gives a zero normal, and its plane then adds nothing to a quadric.
    if (!(l2 > 0) || l2 == kInf) return {0, 0, 0};
    MathFastRsqrt(&l2);
    return {v.x * l2, v.y * l2, v.z * l2};
}

// Adds the plane (n, d) with the weight to the first ten entries of q.
void pAddPlane(float* q, const Vector3& n, float d, float weight) {
    // The products of (n.x, n.y, n.z, d) with one another, in the order of Vert::q. For the plane
    // z = 2, n is (0,0,1) and d is -2, so the last three entries are 1, -2 and 4.
    const float e[10] = {n.x * n.x, n.x * n.y, n.x * n.z, n.x * d, n.y * n.y,
                         n.y * n.z, n.y * d,   n.z * n.z, n.z * d, d * d};
    for (int i = 0; i < 10; ++i) q[i] += e[i] * weight;
}

class CReducer {
public:
    CReducer(uint32_t fvf, const void* vertices, uint32_t vertexCount, uint32_t indexCount,
             const uint16_t* indices, uint32_t fixedCount, const uint16_t* fixedVertices,
             const MeshAdjacency* adjacency, float borderWeight, float seamWeight);

    // Runs collapses; byError stops at maxError, else after `collapses`.
    void RunToCount(uint32_t collapses);
    void RunByError(float maxError);
    void Output(Array<uint16_t>* out) const;

private:
    uint32_t pFindOrAddEdge(uint32_t a, uint32_t b);
    void pComputeCost(uint32_t e);
    bool pMoveValid(uint32_t r, uint32_t k) const;
    float pTexArea(const uint32_t* v) const;
    float pGeomError(const float* q, float area, const Vector3& p) const;
    float pTexError(const float* t, float u, float v) const;
    void pCoupled(uint32_t e, std::vector<uint32_t>* coupled) const;
    bool pTryCollapse(uint32_t e);
    void pMerge(uint32_t r, uint32_t k);
    void pEdgeRemoveTri(uint32_t e, uint32_t t);
    void pVertRemove(std::vector<uint32_t>* list, uint32_t x);
    std::vector<uint32_t> pGroupOf(uint32_t v) const;

    // Heap of edge indices by cost.
    bool pBefore(uint32_t a, uint32_t b) const { return m_edges[a].cost < m_edges[b].cost; }
    void pHeapPush(uint32_t e);
    uint32_t pHeapPop();
    void pHeapRemove(uint32_t e);
    void pHeapFix(uint32_t pos);
    void pHeapUp(uint32_t pos);
    void pHeapDown(uint32_t pos);
    // Writes both directions of the link between heap place and edge. All moves within the heap go
    // through here, or pHeapRemove would take out the wrong entry.
    void pHeapSet(uint32_t pos, uint32_t e) {
        m_heap[pos] = e;
        m_edges[e].heap = pos;
    }

    bool m_tex;
    std::vector<Vert> m_verts;
    std::vector<Edge> m_edges;
    std::vector<Tri> m_tris;
    std::vector<std::vector<uint32_t>> m_groups;
    std::unordered_map<uint64_t, uint32_t> m_edgeHash;
    std::vector<uint32_t> m_heap;
};

CReducer::CReducer(uint32_t fvf, const void* vertices, uint32_t vertexCount, uint32_t indexCount,
                   const uint16_t* indices, uint32_t fixedCount, const uint16_t* fixedVertices,
                   const MeshAdjacency* adjacency, float borderWeight, float seamWeight) {
    ASSERT(vertices != nullptr && indices != nullptr && adjacency != nullptr);
    ASSERT(indexCount % 3 == 0);
    const uint32_t stride = GrFvfGetStride(fvf);
    // The position is read as three floats at the start of each vertex.
    ASSERT(stride >= 12);
    m_tex = (fvf & GR_FVF_TEX0) != 0;
    // The stride without the texture bits is where the texture coordinates begin, which relies on
    // their coming last in the vertex.
    const uint32_t uvOffset = GrFvfGetStride(fvf & ~GR_FVF_TEX_MASK);
    const uint8_t* bytes = static_cast<const uint8_t*>(vertices);

    // 1. Vertex records and their welded groups.
    m_verts.resize(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i) {
        Vert& v = m_verts[i];
        v.index = i;
        std::memcpy(&v.position, bytes + size_t(i) * stride, 12);
        if (m_tex) {
            std::memcpy(&v.u, bytes + size_t(i) * stride + uvOffset, 4);
            std::memcpy(&v.v, bytes + size_t(i) * stride + uvOffset + 4, 4);
        }
    }
    // The list is a run of counts, each followed by that many vertex indices: 2, 5, 9, 3, 1, 4, 6
    // gives the groups {5, 9} and {1, 4, 6}. A vertex may be in one group at most.
    const Array<uint16_t>& g = adjacency->groups;
    for (uint32_t i = 0; i < g.Count();) {
        const uint32_t n = g[i++];
        ASSERT(i + n <= g.Count());
        std::vector<uint32_t> members;
        for (uint32_t j = 0; j < n; ++j, ++i) {
            const uint32_t m = g[i];
            ASSERT(m < vertexCount);
            ASSERTMSG(m_verts[m].group == kNone, "Mesh: vertex in two groups");
            m_verts[m].group = uint32_t(m_groups.size());
            members.push_back(m);
        }
        m_groups.push_back(std::move(members));
    }

    // 2. Triangles, their edges and plane quadrics.
    const uint32_t triCount = indexCount / 3;
    const bool hasNeighbours = adjacency->exactNeighbour.Count() >= indexCount &&
                               adjacency->positionNeighbour.Count() >= indexCount;
    ASSERT(hasNeighbours);
    m_tris.resize(triCount);
    std::vector<Vector3> normals(triCount);
    std::vector<float> areas(triCount);
    for (uint32_t t = 0; t < triCount; ++t) {
        Tri& tri = m_tris[t];
        for (uint32_t c = 0; c < 3; ++c) {
            tri.v[c] = indices[3 * t + c];
            ASSERT(tri.v[c] < vertexCount);
        }
        for (uint32_t c = 0; c < 3; ++c) {
            // Two triangles that use the same pair of vertex indices get the same edge. Where a
            // seam has split the vertices, each side has an edge of its own.
            const uint32_t e = pFindOrAddEdge(tri.v[c], tri.v[(c + 1) % 3]);
            tri.e[c] = e;
            m_edges[e].tris.push_back(t);
            const uint32_t pn = adjacency->positionNeighbour[3 * t + c];
            // No neighbour even by position means that the surface ends here.
            if (pn == kMeshNoNeighbour) m_edges[e].flags |= EDGE_BORDER;
            // A neighbour by position that is not the same one by exact vertices means the surface
            // goes on but the vertices differ, which is a seam.
            if (adjacency->exactNeighbour[3 * t + c] != pn) m_edges[e].flags |= EDGE_SEAM;
            m_verts[tri.v[c]].tris.push_back(t);
        }
        const Vector3& p0 = m_verts[tri.v[0]].position;
        const Vector3& p1 = m_verts[tri.v[1]].position;
        const Vector3& p2 = m_verts[tri.v[2]].position;
        const Vector3 n = pNormalize(pCross(pSub(p1, p0), pSub(p2, p0)));
        const float d = -pDot(n, p0);
        const float area = float(MeshTriangleArea(&p0, &p1, &p2));
        normals[t] = n;
        areas[t] = area;
        // Each corner receives the full area of the triangle and not a third of it; the error
        // formulas divide by the same sum.
        for (uint32_t c = 0; c < 3; ++c) {
            float* q = m_verts[tri.v[c]].q;
            pAddPlane(q, n, d, area);
            q[10] += area;
        }
    }

    // 3. Texture quadrics weighted by the vertex's area.
    if (m_tex) {
        for (Vert& v : m_verts) {
            // Taken before the constraint planes below add their areas, so the texture weight
            // counts triangle area alone.
            const float w = v.q[10];
            v.tq[0] = w;
            v.tq[1] = w * v.u;
            v.tq[2] = w * v.v;
            v.tq[3] = w * (v.u * v.u + v.v * v.v);
        }
    }

    // 4. Constraint planes along borders and seams, perpendicular to each
    // triangle on the edge.
    for (Edge& e : m_edges) {
        if ((e.flags & (EDGE_BORDER | EDGE_SEAM)) == 0) continue;
        // An edge can be both, and then the weights add: 3 for a border and 2 for a seam give 5.
        const float weight = ((e.flags & EDGE_BORDER) ? borderWeight : 0.0f) +
                             ((e.flags & EDGE_SEAM) ? seamWeight : 0.0f);
        const Vector3& a = m_verts[e.v[0]].position;
        const Vector3& b = m_verts[e.v[1]].position;
        for (uint32_t t : e.tris) {
            // The cross product of the triangle's normal with the edge gives a plane that contains
            // the edge and stands upright on the triangle. Moving a vertex along the edge costs
            // nothing, moving it off the edge does.
            const Vector3 n = pNormalize(pCross(normals[t], pSub(b, a)));
            const float d = -pDot(n, a);
            float q[11] = {};
            pAddPlane(q, n, d, areas[t]);
            for (int i = 0; i < 10; ++i) q[i] *= weight;
            // The area goes in without the weight. If it were scaled as well, the division in
            // pGeomError would cancel much of the weight's effect.
            q[10] = areas[t];
            for (uint32_t end = 0; end < 2; ++end) {
                for (int i = 0; i < 11; ++i) m_verts[e.v[end]].q[i] += q[i];
            }
        }
    }

    // 5. The members of a group share the sums of their quadrics.
    for (const std::vector<uint32_t>& members : m_groups) {
        // Summed in full before any member is written, since each member's own value is part of
        // the sum. Afterwards each member carries the error of the whole corner.
        float q[11] = {}, tq[4] = {};
        for (uint32_t m : members) {
            for (int i = 0; i < 11; ++i) q[i] += m_verts[m].q[i];
            for (int i = 0; i < 4; ++i) tq[i] += m_verts[m].tq[i];
        }
        for (uint32_t m : members) {
            std::memcpy(m_verts[m].q, q, sizeof q);
            std::memcpy(m_verts[m].tq, tq, sizeof tq);
        }
    }

    // 6. Fixed vertices.
    for (uint32_t i = 0; i < fixedCount && fixedVertices != nullptr; ++i) {
        // A fixed vertex may still be the one that is kept; pComputeCost gives only its removal an
        // infinite cost. Indices outside the vertex range are ignored.
        if (fixedVertices[i] < vertexCount) m_verts[fixedVertices[i]].fixed = 1;
    }

    // Every edge gets its cost and joins the queue, in creation order.
    for (uint32_t e = 0; e < m_edges.size(); ++e) {
        pComputeCost(e);
        if (m_edges[e].heap == kNone) pHeapPush(e);
    }
}

uint32_t CReducer::pFindOrAddEdge(uint32_t a, uint32_t b) {
    // The smaller index goes in the upper half, so the pairs (7, 3) and (3, 7) give the same key.
    const uint64_t key = a < b ? (uint64_t(a) << 32 | b) : (uint64_t(b) << 32 | a);
    auto it = m_edgeHash.find(key);
    if (it != m_edgeHash.end()) return it->second;
    // Returned as an index and not as a reference, because a later push_back may move the records.
    const uint32_t e = uint32_t(m_edges.size());
    m_edges.push_back({});
    m_edges[e].v[0] = a;
    m_edges[e].v[1] = b;
    m_edgeHash.emplace(key, e);
    m_verts[a].edges.push_back(e);
    m_verts[b].edges.push_back(e);
    return e;
}

// Root of the area-weighted mean squared distance from p to the summed planes. Rounding can push
// the sum slightly below zero, so its absolute value is used.
float CReducer::pGeomError(const float* q, float area, const Vector3& p) const {
    if (!(area > 0)) return 0;
    const float x = p.x, y = p.y, z = p.z;
    const float e = q[0] * x * x + 2 * q[1] * x * y + 2 * q[2] * x * z + 2 * q[3] * x +
                    q[4] * y * y + 2 * q[5] * y * z + 2 * q[6] * y + q[7] * z * z + 2 * q[8] * z +
                    q[9];
    return pFastSqrt(std::fabs(e) / area);
}

float CReducer::pTexError(const float* t, float u, float v) const {
    const float w = t[0];
    if (!(w > 0)) return 0;
    // The mean squared distance from (u, v) to the summed texture points, expanded so that the
    // four totals are enough. For one point the terms cancel to 0 at the point itself.
    const float m = (w * (u * u + v * v) - 2 * (t[1] * u + t[2] * v) + t[3]) / w;
    const float r = pFastSqrt(m);
    return pFastSqrt(r * w * 1.4142135f * 0.15915494f);
}

// Prices both directions of the collapse, keeps the cheaper one in `remove` and moves the edge in
// the heap if its cost changed.
void CReducer::pComputeCost(uint32_t ei) {
    Edge& e = m_edges[ei];
    if (e.flags & EDGE_OUT) return;
    const Vert& a = m_verts[e.v[0]];
    const Vert& b = m_verts[e.v[1]];
    float q[11], t[4];
    for (int i = 0; i < 11; ++i) q[i] = a.q[i] + b.q[i];
    for (int i = 0; i < 4; ++i) t[i] = a.tq[i] + b.tq[i];
    const float area = q[10], w = t[0];
    // Removing a is judged at b's position, where the merged vertex will be, and with the quadrics
    // of both ends. An infinite cost shields a fixed vertex.
    const float costA = a.fixed ? kInf : pGeomError(q, area, b.position) * area;
    const float costB = b.fixed ? kInf : pGeomError(q, area, a.position) * area;
    float texA = 0, texB = 0;
    if (m_tex) {
        texA = pTexError(t, b.u, b.v) * w;
        texB = pTexError(t, a.u, a.v) * w;
    }
    // A mesh of zero area has nothing to weigh the costs by.
    const float weight = area + w;
    // Weighting by area and dividing again blends the two errors. Without textures w is 0 and the
    // cost is the geometric error itself: error 3 with area 2 gives 6 / 2 = 3.
    float finalA = weight > 0 ? (costA + texA) / weight : costA + texA;
    float finalB = weight > 0 ? (costB + texB) / weight : costB + texB;
    // A NaN would make every heap comparison false and break the order, so it counts as infinite.
    if (std::isnan(finalA)) finalA = kInf;
    if (std::isnan(finalB)) finalB = kInf;
    uint32_t r, k;
    float cost;
    // On a tie the second end is removed, which also covers two fixed ends, where both costs are
    // infinite.
    if (finalA >= finalB) {
        r = e.v[1], k = e.v[0], cost = finalB;
    } else {
        r = e.v[0], k = e.v[1], cost = finalA;
    }
    // The removed vertex's group moves with it.
    bool valid = pMoveValid(r, k);
    if (valid && m_verts[r].group != kNone) {
        for (uint32_t m : m_groups[m_verts[r].group]) {
            if (m != r && !m_verts[m].out && !pMoveValid(m, k)) {
                valid = false;
                break;
            }
        }
    }
    // A bad move is made dearer, not forbidden, so it can still happen when nothing cheaper is
    // left.
    if (!valid) cost *= 4;
    e.remove = r;
    if (e.cost != cost) {
        e.cost = cost;
        // Only an edge in the heap is moved. One being built or already popped just stores its
        // cost until somebody pushes it.
        if (e.heap != kNone) pHeapFix(e.heap);
    }
}

float CReducer::pTexArea(const uint32_t* v) const {
    if (!m_tex) return 0;
    const Vert& a = m_verts[v[0]];
    const Vert& b = m_verts[v[1]];
    const Vert& c = m_verts[v[2]];
    // Twice the signed area in texture space. The root of its square drops the sign, so mirrored
    // mappings count the same.
    const float z = (b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u);
    return 0.5f * pFastSqrt(z * z);
}

// Tests whether r can move onto k without flattening or flipping any of r's triangles, and without
// shrinking their texture area too far. Nothing is changed by the test.
bool CReducer::pMoveValid(uint32_t r, uint32_t k) const {
    float oldArea = 0, oldTex = 0, newTex = 0;
    for (uint32_t t : m_verts[r].tris) {
        const Tri& tri = m_tris[t];
        const Vector3& p0 = m_verts[tri.v[0]].position;
        const Vector3& p1 = m_verts[tri.v[1]].position;
        const Vector3& p2 = m_verts[tri.v[2]].position;
        const Vector3 n = pCross(pSub(p1, p0), pSub(p2, p0));
        oldArea += pFastSqrt(pDot(n, n));
        oldTex += pTexArea(tri.v);
        uint32_t v[3] = {tri.v[0], tri.v[1], tri.v[2]};
        for (uint32_t& x : v) {
            if (x == r) x = k;
        }
        // This triangle holds both r and k and vanishes in the collapse, so it has no new shape to
        // test. Its texture area has already been counted in the old sum.
        if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2]) continue;
        const Vector3& q0 = m_verts[v[0]].position;
        const Vector3& q1 = m_verts[v[1]].position;
        const Vector3& q2 = m_verts[v[2]].position;
        const Vector3 n2 = pCross(pSub(q1, q0), pSub(q2, q0));
        if (pFastSqrt(pDot(n2, n2)) < 0.001f && oldArea >= 0.001f) return false;
        // The dot product of old and new normal has to stay positive, or the triangle would turn
        // over. Written as a negation, the test also rejects NaN.
        if (!(pDot(n, n2) >= 0.001f)) return false;
        newTex += pTexArea(v);
    }
    // At least 60 percent of the texture area has to remain: from 1.0 down to 0.5 is refused, down
    // to 0.7 passes. Without textures both sides are 0 and the test passes.
    return 0.6f * oldTex <= newTex;
}

std::vector<uint32_t> CReducer::pGroupOf(uint32_t v) const {
    // A vertex without a group counts as a group of one, so callers need no special case.
    if (m_verts[v].group == kNone) return {v};
    return m_groups[m_verts[v].group];
}

// Every live edge between the removed vertex's group and the kept vertex's.
void CReducer::pCoupled(uint32_t ei, std::vector<uint32_t>* coupled) const {
    const Edge& e = m_edges[ei];
    // The kept end is whichever one is not named in `remove`, so the edge must have been priced
    // before this call.
    const uint32_t r = e.remove, k = e.v[0] == r ? e.v[1] : e.v[0];
    const std::vector<uint32_t> rs = pGroupOf(r), ks = pGroupOf(k);
    coupled->clear();
    for (uint32_t m : rs) {
        // Members merged away earlier stay in the group list and have to be passed over.
        if (m_verts[m].out) continue;
        for (uint32_t x : m_verts[m].edges) {
            const Edge& c = m_edges[x];
            if (c.flags & EDGE_OUT) continue;
            const uint32_t other = c.v[0] == m ? c.v[1] : c.v[0];
            for (uint32_t kk : ks) {
                if (kk == other) {
                    coupled->push_back(x);
                    break;
                }
            }
        }
    }
}

void CReducer::pEdgeRemoveTri(uint32_t e, uint32_t t) { pVertRemove(&m_edges[e].tris, t); }

void CReducer::pVertRemove(std::vector<uint32_t>* list, uint32_t x) {
    for (size_t i = 0; i < list->size(); ++i) {
        if ((*list)[i] == x) {
            list->erase(list->begin() + ptrdiff_t(i));
            return;
        }
    }
}

// Moves vertex r onto vertex k: the triangles on their edge go, the rest of
// r's triangles and edges pass to k, and duplicate edges merge.
void CReducer::pMerge(uint32_t r, uint32_t k) {
    // Earlier merges of the same grouped collapse may already have taken one of the vertices, so a
    // repeated request does nothing.
    if (r == k || m_verts[r].out || m_verts[k].out) return;
    Vert& vr = m_verts[r];
    // Triangles holding both vertices collapse to nothing.
    const std::vector<uint32_t> rTris = vr.tris;
    for (uint32_t t : rTris) {
        Tri& tri = m_tris[t];
        if (tri.v[0] != k && tri.v[1] != k && tri.v[2] != k) continue;
        tri.alive = false;
        // The dead triangle is taken from its three edges and three corners, including the third
        // vertex, which otherwise plays no part in the merge.
        for (uint32_t c = 0; c < 3; ++c) {
            pEdgeRemoveTri(tri.e[c], t);
            pVertRemove(&m_verts[tri.v[c]].tris, t);
        }
    }
    // The remaining triangles take k in place of r.
    for (uint32_t t : m_verts[r].tris) {
        Tri& tri = m_tris[t];
        for (uint32_t& x : tri.v) {
            if (x == r) x = k;
        }
        m_verts[k].tris.push_back(t);
    }
    m_verts[r].tris.clear();
    // The edges of r: the one to k leaves play, the others pass to k and
    // merge with an edge k already has to the same vertex.
    const std::vector<uint32_t> rEdges = m_verts[r].edges;
    m_verts[r].edges.clear();
    for (uint32_t ei : rEdges) {
        Edge& e = m_edges[ei];
        if (e.flags & EDGE_OUT) continue;
        const uint32_t other = e.v[0] == r ? e.v[1] : e.v[0];
        const uint64_t oldKey =
            r < other ? (uint64_t(r) << 32 | other) : (uint64_t(other) << 32 | r);
        // The key contains r, which is about to disappear; it has to go before the edge is entered
        // under k.
        m_edgeHash.erase(oldKey);
        if (other == k) {
            e.flags |= EDGE_OUT;
            pHeapRemove(ei);
            pVertRemove(&m_verts[k].edges, ei);
            continue;
        }
        const uint64_t key = k < other ? (uint64_t(k) << 32 | other) : (uint64_t(other) << 32 | k);
        auto it = m_edgeHash.find(key);
        // k has no edge to that vertex yet, so this one is renamed and keeps its place in the
        // heap. It is repriced at the end.
        if (it == m_edgeHash.end()) {
            if (e.v[0] == r) e.v[0] = k;
            if (e.v[1] == r) e.v[1] = k;
            m_edgeHash.emplace(key, ei);
            m_verts[k].edges.push_back(ei);
            continue;
        }
        // Duplicate: its triangles join the surviving edge.
        Edge& keep = m_edges[it->second];
        for (uint32_t t : e.tris) {
            keep.tris.push_back(t);
            // The triangles must name the surviving edge, or a later merge would try to remove
            // them from the dead one.
            for (uint32_t& x : m_tris[t].e) {
                if (x == ei) x = it->second;
            }
        }
        // Border and seam marks outlive the merge of two edges.
        keep.flags |= e.flags & (EDGE_BORDER | EDGE_SEAM);
        e.tris.clear();
        e.flags |= EDGE_OUT;
        pHeapRemove(ei);
        // r's own list was emptied above, so the other end is the only vertex that still lists
        // this edge.
        pVertRemove(&m_verts[other].edges, ei);
    }
    vr.out = true;
    Vert& vk = m_verts[k];
    // Added before the edges of k are repriced, because the costs read these sums.
    for (int i = 0; i < 11; ++i) vk.q[i] += vr.q[i];
    for (int i = 0; i < 4; ++i) vk.tq[i] += vr.tq[i];
    for (uint32_t ei : vk.edges) {
        pComputeCost(ei);
        // Puts back edges that had been popped but are still in play.
        if (m_edges[ei].heap == kNone && !(m_edges[ei].flags & EDGE_OUT)) pHeapPush(ei);
    }
}

// Performs the grouped collapse of a popped edge, or puts it back with the
// highest cost of its coupled edges. Returns whether it collapsed.
bool CReducer::pTryCollapse(uint32_t ei) {
    std::vector<uint32_t> coupled;
    pCoupled(ei, &coupled);
    float highest = m_edges[ei].cost;
    for (uint32_t c : coupled) {
        if (m_edges[c].cost > highest) highest = m_edges[c].cost;
    }
    // A cheap edge must not pull dearer coupled edges along at its own price. It returns to the
    // heap at the highest price, and when popped again at that price it passes this test. With
    // costs 1 and 4 it goes back at 4.
    if (m_edges[ei].cost < highest) {
        m_edges[ei].cost = highest;
        pHeapPush(ei);
        return false;
    }
    const uint32_t r = m_edges[ei].remove;
    const uint32_t k = m_edges[ei].v[0] == r ? m_edges[ei].v[1] : m_edges[ei].v[0];
    // Both groups are copied before the first merge, and decide below which end of each coupled
    // edge is removed.
    const std::vector<uint32_t> rs = pGroupOf(r), ks = pGroupOf(k);
    pMerge(r, k);
    // Each coupled edge collapses in the same direction: its member on the
    // removed side goes.
    for (uint32_t c : coupled) {
        const Edge& e = m_edges[c];
        // The popped edge is in the coupled list too; the merge above has already put it out.
        if (e.flags & EDGE_OUT) continue;
        uint32_t from = e.v[0], to = e.v[1];
        bool fromRemoved = false;
        for (uint32_t m : rs) fromRemoved = fromRemoved || m == from;
        if (!fromRemoved) std::swap(from, to);
        pMerge(from, to);
    }
    // The other members of the removed group go to the kept group's member
    // nearest in texture coordinates (the kept vertex tried first).
    std::vector<uint32_t> order{k};
    for (uint32_t m : ks) {
        if (m != k) order.push_back(m);
    }
    for (uint32_t m : rs) {
        if (m_verts[m].out) continue;
        uint32_t best = kNone;
        float bestD = 0;
        for (uint32_t x : order) {
            if (m_verts[x].out) continue;
            const float du = m_verts[x].u - m_verts[m].u, dv = m_verts[x].v - m_verts[m].v;
            const float d = du * du + dv * dv;
            if (best == kNone || d < bestD) best = x, bestD = d;
        }
        if (best != kNone) pMerge(m, best);
    }
    return true;
}

// Counts grouped collapses, not merges. An edge put back at a higher price does not count, and an
// empty heap ends the run early.
void CReducer::RunToCount(uint32_t collapses) {
    uint32_t done = 0;
    while (done < collapses && !m_heap.empty()) {
        const uint32_t e = pHeapPop();
        // The heap gives the lowest cost first, so once that is infinite every remaining edge is
        // infinite too.
        if (m_edges[e].cost == kInf) break;
        if (pTryCollapse(e)) ++done;
    }
}

void CReducer::RunByError(float maxError) {
    while (!m_heap.empty()) {
        // The limit itself is excluded: with maxError 0.5 an edge of cost 0.5 stays.
        if (!(m_edges[m_heap[0]].cost < maxError)) break;
        const uint32_t e = pHeapPop();
        if (m_edges[e].cost == kInf) break;
        pTryCollapse(e);
    }
}

void CReducer::Output(Array<uint16_t>* out) const {
    for (const Tri& t : m_tris) {
        if (!t.alive) continue;
        // The indices came in as 16-bit values and merges only replace them by one another, so the
        // cast loses nothing. Triangles keep their original order and are appended to what `out`
        // already holds.
        for (uint32_t v : t.v) out->Append(uint16_t(v));
    }
}

void CReducer::pHeapPush(uint32_t e) {
    m_heap.push_back(e);
    m_edges[e].heap = uint32_t(m_heap.size() - 1);
    pHeapUp(uint32_t(m_heap.size() - 1));
}

// The heap must not be empty; both run methods test that first.
uint32_t CReducer::pHeapPop() {
    const uint32_t top = m_heap[0];
    pHeapRemove(top);
    return top;
}

void CReducer::pHeapRemove(uint32_t e) {
    const uint32_t pos = m_edges[e].heap;
    // An edge that was already popped is left alone, so pMerge can call this for every edge it
    // retires.
    if (pos == kNone) return;
    m_edges[e].heap = kNone;
    const uint32_t last = m_heap.back();
    m_heap.pop_back();
    // The removed entry was itself the last one, so there is no gap to fill.
    if (pos == m_heap.size()) return;
    pHeapSet(pos, last);
    pHeapFix(pos);
}

void CReducer::pHeapFix(uint32_t pos) {
    const uint32_t e = m_heap[pos];
    pHeapUp(pos);
    // At most one of the two directions moves the entry. The place is read again from the edge,
    // because going up may have changed it.
    pHeapDown(m_edges[e].heap);
}

// An element moving up stops below a parent of equal cost.
void CReducer::pHeapUp(uint32_t pos) {
    const uint32_t e = m_heap[pos];
    while (pos > 0) {
        const uint32_t parent = (pos - 1) / 2;
        if (!pBefore(e, m_heap[parent])) break;
        pHeapSet(pos, m_heap[parent]);
        pos = parent;
    }
    pHeapSet(pos, e);
}

void CReducer::pHeapDown(uint32_t pos) {
    const uint32_t n = uint32_t(m_heap.size());
    const uint32_t e = m_heap[pos];
    for (;;) {
        uint32_t child = 2 * pos + 1;
        if (child >= n) break;
        // Descends toward the cheaper child; on a tie the left one is taken.
        if (child + 1 < n && pBefore(m_heap[child + 1], m_heap[child])) ++child;
        if (!pBefore(m_heap[child], e)) break;
        pHeapSet(pos, m_heap[child]);
        pos = child;
    }
    pHeapSet(pos, e);
}

}  // namespace

void MeshReduceByError(uint32_t fvf, const void* vertices, uint32_t vertexCount,
                       uint32_t indexCount, const uint16_t* indices, uint32_t fixedCount,
                       const uint16_t* fixedVertices, const MeshAdjacency* adjacency,
                       float maxError, float borderWeight, float seamWeight, Array<uint16_t>* out) {
    ASSERT(out != nullptr);
    CReducer r(fvf, vertices, vertexCount, indexCount, indices, fixedCount, fixedVertices,
               adjacency, borderWeight, seamWeight);
    r.RunByError(maxError);
    r.Output(out);
}

void MeshReduceToCount(uint32_t fvf, const void* vertices, uint32_t vertexCount,
                       uint32_t indexCount, const uint16_t* indices, uint32_t fixedCount,
                       const uint16_t* fixedVertices, const MeshAdjacency* adjacency,
                       uint32_t targetTriangles, float borderWeight, float seamWeight,
                       Array<uint16_t>* out) {
    ASSERT(out != nullptr);
    CReducer r(fvf, vertices, vertexCount, indexCount, indices, fixedCount, fixedVertices,
               adjacency, borderWeight, seamWeight);
    const uint32_t triangles = indexCount / 3;
    // Each collapse is taken to remove two triangles, as one on an inner edge does: going from 100
    // to 60 asks for 20. Borders and grouped collapses can differ, so the target is approximate. A
    // target at or above the current count removes nothing.
    r.RunToCount(targetTriangles < triangles ? (triangles - targetTriangles) / 2 : 0);
    r.Output(out);
}

double MeshTriangleArea(const Vector3* p0, const Vector3* p1, const Vector3* p2) {
    // Widened to double before subtracting, which keeps precision for small triangles far from the
    // origin.
    const double ax = double(p1->x) - p0->x, ay = double(p1->y) - p0->y, az = double(p1->z) - p0->z;
    const double bx = double(p2->x) - p0->x, by = double(p2->y) - p0->y, bz = double(p2->z) - p0->z;
    const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
    // Half the length of the cross product, so the winding does not matter and a degenerate
    // triangle gives 0. Corners (0,0,0), (2,0,0) and (0,3,0) give 0.5 * 6 = 3.
    return 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
}
