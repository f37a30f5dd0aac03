#include "Engine/model/MeshReduce.h"

#include "Engine/graphics/GrFvf.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

struct P {
    float x, y, z;
};

// A planar grid of cells x cells unit squares in z = 0, vertex (i, j) at
// index j * (cells + 1) + i, two triangles a cell, all turned toward +z.
void MakeGrid(uint32_t cells, std::vector<P>* v, std::vector<uint16_t>* idx) {
    const uint32_t w = cells + 1;
    for (uint32_t j = 0; j < w; ++j) {
        for (uint32_t i = 0; i < w; ++i) v->push_back({float(i), float(j), 0.0f});
    }
    for (uint32_t j = 0; j < cells; ++j) {
        for (uint32_t i = 0; i < cells; ++i) {
            const uint16_t a = uint16_t(j * w + i), b = uint16_t(a + 1), c = uint16_t(a + w),
                           d = uint16_t(c + 1);
            idx->insert(idx->end(), {a, b, d, a, d, c});
        }
    }
}

// z of (p1 - p0) x (p2 - p0) / 2: the signed area seen from +z.
double SignedArea(const std::vector<P>& v, const uint16_t* t) {
    const P &a = v[t[0]], &b = v[t[1]], &c = v[t[2]];
    return 0.5 *
           ((double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x));
}

std::vector<uint16_t> ToVector(const Array<uint16_t>& a) {
    return std::vector<uint16_t>(a.begin(), a.end());
}

TEST(MeshTriangleAreaTest, HalfTheCrossProductLength) {
    struct Case {
        Vector3 p0, p1, p2;
        double area;
    };
    const Case cases[] = {
        {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}, 6.0},  // right triangle 4 x 3 / 2
        {{1, 1, 1}, {1, 1, 1}, {2, 5, 7}, 0.0},  // two corners on one spot
        {{0, 0, 0}, {0, 2, 0}, {0, 0, 2}, 2.0},  // in the x = 0 plane
        // (1,0,0) x (0,1,0)... corners (1,0,0), (0,1,0), (0,0,1): sqrt(3) / 2
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0.8660254037844386},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(MeshTriangleArea(&c.p0, &c.p1, &c.p2), c.area, 1e-12);
    }
}

TEST(MeshBuildAdjacencyTest, WeldsWithinToleranceInEitherOrder) {
    // Tolerance 0.1: key = trunc((x + y + z) / 1.0); a new class sits under its
    // own key, and a later point searches key - 1, key, key + 1. Points within
    // tolerance across a key boundary weld in either order.
    struct Case {
        P a, b;
        bool welded;
    };
    const Case cases[] = {
        {{0.50f, 0, 0}, {0.61f, 0, 0}, false},  // 0.11 apart
        {{0.61f, 0, 0}, {0.50f, 0, 0}, false},
        {{0.50f, 0, 0}, {0.59f, 0, 0}, true},  // 0.09 apart, both key 0
        // 0.09 apart across keys 0 and 1, both orders.
        {{0.95f, 0, 0}, {1.04f, 0, 0}, true},
        {{1.04f, 0, 0}, {0.95f, 0, 0}, true},
        // The same across keys 2 and 3.
        {{2.95f, 0, 0}, {3.04f, 0, 0}, true},
        {{3.04f, 0, 0}, {2.95f, 0, 0}, true},
        // 0.11 apart across a key boundary stay apart in both orders.
        {{0.95f, 0, 0}, {1.06f, 0, 0}, false},
        {{1.06f, 0, 0}, {0.95f, 0, 0}, false},
    };
    for (const Case& c : cases) {
        const P v[3] = {c.a, c.b, {10, 10, 10}};
        const uint16_t idx[3] = {0, 1, 2};
        MeshAdjacency adj;
        EXPECT_EQ(MeshBuildAdjacency(sizeof(P), 3, v, 3, idx, 0.1f, &adj), 0u);
        if (c.welded) {
            // Count, then the members, the later vertex first.
            EXPECT_EQ(ToVector(adj.groups), (std::vector<uint16_t>{2, 1, 0})) << c.a.x;
        } else {
            EXPECT_TRUE(adj.groups.Empty()) << c.a.x;
        }
    }
}

TEST(MeshBuildAdjacencyTest, NeighboursByIndexAndByPosition) {
    const uint32_t none = kMeshNoNeighbour;
    // Two triangles over the shared edge 1-2; vertices 4 and 5 copy 1 and 2
    // (a texture seam), used by the third triangle over the same edge.
    const P v[6] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}};
    struct Case {
        std::vector<uint16_t> idx;
        std::vector<uint32_t> exact, position;
        std::vector<uint16_t> groups;
    };
    const Case cases[] = {
        {{0, 1, 2, 2, 1, 3},
         {none, 1, none, 0, none, none},
         {none, 1, none, 0, none, none},
         {2, 4, 1, 2, 5, 2}},  // the copies weld whether used or not
        // Tri 1 uses the copies: exact neighbours vanish, welded ones stay.
        {{0, 1, 2, 5, 4, 3},
         {none, none, none, none, none, none},
         {none, 1, none, 0, none, none},
         {2, 4, 1, 2, 5, 2}},
    };
    for (const Case& c : cases) {
        MeshAdjacency adj;
        EXPECT_EQ(
            MeshBuildAdjacency(sizeof(P), 6, v, uint32_t(c.idx.size()), c.idx.data(), 0.1f, &adj),
            0u);
        EXPECT_EQ(std::vector<uint32_t>(adj.exactNeighbour.begin(), adj.exactNeighbour.end()),
                  c.exact);
        EXPECT_EQ(std::vector<uint32_t>(adj.positionNeighbour.begin(), adj.positionNeighbour.end()),
                  c.position);
        EXPECT_EQ(ToVector(adj.groups), c.groups);
    }
}

TEST(MeshBuildAdjacencyTest, SameDirectedEdgeTwiceIsNonManifold) {
    const P v[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    const uint16_t idx[6] = {0, 1, 2, 0, 1, 3};  // both hold 0 -> 1
    MeshAdjacency adj;
    EXPECT_EQ(MeshBuildAdjacency(sizeof(P), 4, v, 6, idx, 0.1f, &adj), 1u);
    // The second record of 0 -> 1 is not stored: the edge 1 -> 0 finds none.
    EXPECT_EQ(adj.positionNeighbour[0], kMeshNoNeighbour);
}

TEST(MeshReduceTest, TargetAtOrOneBelowTheCountCollapsesNothing) {
    std::vector<P> v;
    std::vector<uint16_t> idx;
    MakeGrid(4, &v, &idx);  // 32 triangles
    MeshAdjacency adj;
    MeshBuildAdjacency(12, uint32_t(v.size()), v.data(), uint32_t(idx.size()), idx.data(), 0.1f,
                       &adj);
    for (uint32_t target : {32u, 31u}) {
        Array<uint16_t> out;
        MeshReduceToCount(GR_FVF_POSITION, v.data(), uint32_t(v.size()), uint32_t(idx.size()),
                          idx.data(), 0, nullptr, &adj, target, 100.0f, 100.0f, &out);
        EXPECT_EQ(ToVector(out), idx) << target;
    }
    // By error: no collapse costs below 0.
    Array<uint16_t> out;
    MeshReduceByError(GR_FVF_POSITION, v.data(), uint32_t(v.size()), uint32_t(idx.size()),
                      idx.data(), 0, nullptr, &adj, 0.0f, 100.0f, 100.0f, &out);
    EXPECT_EQ(ToVector(out), idx);
}

TEST(MeshReduceTest, PlanarGridKeepsItsOutline) {
    std::vector<P> v;
    std::vector<uint16_t> idx;
    MakeGrid(4, &v, &idx);  // 32 triangles covering 4 x 4
    MeshAdjacency adj;
    MeshBuildAdjacency(12, uint32_t(v.size()), v.data(), uint32_t(idx.size()), idx.data(), 0.1f,
                       &adj);
    struct Case {
        bool byError;
        uint32_t target;
        float maxError;
    };
    // Target 16: (32 - 16) / 2 = 8 collapses, each taking one or two triangles.
    const Case cases[] = {{false, 16, 0}, {false, 0, 0}, {true, 0, 0.01f}};
    for (const Case& c : cases) {
        Array<uint16_t> out;
        if (c.byError) {
            MeshReduceByError(GR_FVF_POSITION, v.data(), uint32_t(v.size()), uint32_t(idx.size()),
                              idx.data(), 0, nullptr, &adj, c.maxError, 100.0f, 100.0f, &out);
        } else {
            MeshReduceToCount(GR_FVF_POSITION, v.data(), uint32_t(v.size()), uint32_t(idx.size()),
                              idx.data(), 0, nullptr, &adj, c.target, 100.0f, 100.0f, &out);
        }
        ASSERT_EQ(out.Count() % 3, 0u);
        const uint32_t tris = out.Count() / 3;
        if (!c.byError && c.target == 16) {
            EXPECT_GE(tris, 16u);
            EXPECT_LE(tris, 24u);
        } else {
            EXPECT_LT(tris, 16u) << "a flat grid reduces far";
        }
        // Collapses inside the plane and along the straight border keep the
        // signed area of the square 4 x 4 = 16; the corners stay.
        double area = 0;
        std::set<uint16_t> used;
        for (uint32_t t = 0; t < tris; ++t) {
            area += SignedArea(v, out.Data() + 3 * t);
            for (uint32_t k = 0; k < 3; ++k) used.insert(out[3 * t + k]);
        }
        EXPECT_NEAR(area, 16.0, 1e-4);
        for (uint16_t corner : {0, 4, 20, 24}) EXPECT_TRUE(used.count(corner)) << corner;
    }
}

TEST(MeshReduceTest, FixedVerticesAreNeverRemoved) {
    // Square 0 (0,0), 1 (1,0), 2 (1,1), 3 (0,1); triangles (0,1,2), (0,2,3).
    const P v[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
    MeshAdjacency adj;
    MeshBuildAdjacency(12, 4, v, 6, idx, 0.1f, &adj);
    struct Case {
        std::vector<uint16_t> fixed;
        std::vector<uint16_t> out;
    };
    const Case cases[] = {
        // Every edge joins two fixed vertices: nothing collapses.
        {{0, 1, 2, 3}, {0, 1, 2, 0, 2, 3}},
        // Only 1 can go; it takes its one triangle with it.
        {{0, 2, 3}, {0, 2, 3}},
        {{0, 1, 2}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        Array<uint16_t> out;
        // Target 0: (2 - 0) / 2 = 1 collapse asked.
        MeshReduceToCount(GR_FVF_POSITION, v, 4, 6, idx, uint32_t(c.fixed.size()), c.fixed.data(),
                          &adj, 0, 100.0f, 100.0f, &out);
        EXPECT_EQ(ToVector(out), c.out) << c.fixed.size();
    }
}

TEST(MeshReduceTest, CollapseThatTurnsATriangleOverCostsFourTimes) {
    // Vertex 0 inside the fixed ring 1-2-3-4. Its quadric costs, worked out
    // apart (sqrt(|p Q p| / area) with the border planes at weight 100):
    // onto 4 0.0564, onto 2 0.0818, onto 1 0.1155, onto 3 0.1952. Moving onto
    // 4 turns triangle (0, 2, 3) over, so it costs 4 x 0.0564 = 0.2254 and
    // the collapse onto 2 goes first: (0,1,2) and (0,2,3) vanish.
    const P v[5] = {{-0.1f, -0.2f, 0.1f},
                    {-0.3f, 0.2f, 0.1f},
                    {-0.5f, -1.5f, -0.1f},
                    {1.2f, 0.4f, -0.2f},
                    {-0.3f, 0.6f, 0.3f}};
    const uint16_t idx[12] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1};
    const uint16_t fixed[4] = {1, 2, 3, 4};
    MeshAdjacency adj;
    MeshBuildAdjacency(12, 5, v, 12, idx, 0.1f, &adj);
    Array<uint16_t> out;
    MeshReduceToCount(GR_FVF_POSITION, v, 5, 12, idx, 4, fixed, &adj, 2, 100.0f, 100.0f, &out);
    EXPECT_EQ(ToVector(out), (std::vector<uint16_t>{2, 3, 4, 2, 4, 1}));
}

TEST(MeshReduceTest, SpikeOutlivesTheFlatCollapses) {
    std::vector<P> v;
    std::vector<uint16_t> idx;
    MakeGrid(4, &v, &idx);
    v[12].z = 1.0f;  // the middle vertex stands out of the plane
    MeshAdjacency adj;
    MeshBuildAdjacency(12, uint32_t(v.size()), v.data(), uint32_t(idx.size()), idx.data(), 0.1f,
                       &adj);
    Array<uint16_t> out;
    MeshReduceByError(GR_FVF_POSITION, v.data(), uint32_t(v.size()), uint32_t(idx.size()),
                      idx.data(), 0, nullptr, &adj, 0.001f, 100.0f, 100.0f, &out);
    EXPECT_LT(out.Count(), idx.size()) << "the flat ring around the spike collapses";
    bool spike = false;
    for (uint16_t i : out) spike = spike || i == 12;
    EXPECT_TRUE(spike);
}

// The surface of the cube [-1, 1]^3, each face a 2 x 2 grid of unit cells,
// shared vertices welded by index, triangles turned outward.
void MakeCube(std::vector<P>* v, std::vector<uint16_t>* idx) {
    struct Face {
        int n[3], u[3], w[3];  // normal and the two axes, u x w = n
    };
    const Face faces[6] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                           {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                           {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
    auto index = [&](int x, int y, int z) {
        for (uint32_t i = 0; i < v->size(); ++i) {
            if ((*v)[i].x == x && (*v)[i].y == y && (*v)[i].z == z) return uint16_t(i);
        }
        v->push_back({float(x), float(y), float(z)});
        return uint16_t(v->size() - 1);
    };
    for (const Face& f : faces) {
        auto at = [&](int i, int j, int k) { return f.n[k] + f.u[k] * (i - 1) + f.w[k] * (j - 1); };
        auto vertex = [&](int i, int j) { return index(at(i, j, 0), at(i, j, 1), at(i, j, 2)); };
        for (int j = 0; j < 2; ++j) {
            for (int i = 0; i < 2; ++i) {
                const uint16_t a = vertex(i, j), b = vertex(i + 1, j), c = vertex(i, j + 1),
                               d = vertex(i + 1, j + 1);
                idx->insert(idx->end(), {a, b, d, a, d, c});
            }
        }
    }
}

TEST(MeshReduceTest, ClosedMeshReducesByGeometryAlone) {
    std::vector<P> v;
    std::vector<uint16_t> idx;
    MakeCube(&v, &idx);
    ASSERT_EQ(v.size(), 26u);  // 8 corners, 12 edge middles, 6 face middles
    ASSERT_EQ(idx.size(), 48u * 3);
    MeshAdjacency adj;
    EXPECT_EQ(MeshBuildAdjacency(12, 26, v.data(), uint32_t(idx.size()), idx.data(), 0.1f, &adj),
              0u);
    for (uint32_t i = 0; i < idx.size(); ++i) {
        EXPECT_NE(adj.positionNeighbour[i], kMeshNoNeighbour) << "closed: no border";
    }
    Array<uint16_t> out;
    MeshReduceByError(GR_FVF_POSITION, v.data(), 26, uint32_t(idx.size()), idx.data(), 0, nullptr,
                      &adj, 0.001f, 100.0f, 100.0f, &out);
    // Face middles collapse inside their planes and edge middles along the
    // cube's edges at no cost; a corner costs (three planes meet there).
    EXPECT_LT(out.Count(), idx.size());
    std::set<uint16_t> used(out.begin(), out.end());
    for (uint16_t i = 0; i < 26; ++i) {
        const bool corner = v[i].x != 0 && v[i].y != 0 && v[i].z != 0;
        if (corner) {
            EXPECT_TRUE(used.count(i)) << i;
        }
    }
    // The volume, sum of p0 . (p1 x p2) / 6, stays that of the cube: 2^3 = 8.
    double volume = 0;
    for (uint32_t t = 0; t < out.Count(); t += 3) {
        const P &a = v[out[t]], &b = v[out[t + 1]], &c = v[out[t + 2]];
        volume += (double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) -
                   double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
                   double(a.z) * (double(b.x) * c.y - double(b.y) * c.x)) /
                  6.0;
    }
    EXPECT_NEAR(volume, 8.0, 1e-4);
}

TEST(MeshReduceTest, TextureSeamKeepsItsLine) {
    // A 4 x 2 grid whose columns 0-2 and 2-4 map to different texture
    // regions: column 2 is doubled (seam), the right half uses the copies.
    std::vector<float> v;  // x y z u v
    std::vector<uint16_t> idx;
    auto add = [&](float x, float y, float u, float vv) {
        v.insert(v.end(), {x, y, 0.0f, u, vv});
        return uint16_t(v.size() / 5 - 1);
    };
    uint16_t left[3][3], right[3][3];
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) left[j][i] = add(float(i), float(j), i * 0.1f, j * 0.1f);
        for (int i = 0; i < 3; ++i)
            right[j][i] = add(float(i + 2), float(j), 0.5f + i * 0.1f, j * 0.1f);
    }
    for (auto* g : {left, right}) {
        for (int j = 0; j < 2; ++j) {
            for (int i = 0; i < 2; ++i) {
                idx.insert(idx.end(), {g[j][i], g[j][i + 1], g[j + 1][i + 1], g[j][i],
                                       g[j + 1][i + 1], g[j + 1][i]});
            }
        }
    }
    const uint32_t n = uint32_t(v.size() / 5);
    MeshAdjacency adj;
    MeshBuildAdjacency(20, n, v.data(), uint32_t(idx.size()), idx.data(), 0.1f, &adj);
    Array<uint16_t> out;
    MeshReduceToCount(GR_FVF_POSITION | GR_FVF_TEX0, v.data(), n, uint32_t(idx.size()), idx.data(),
                      0, nullptr, &adj, 0, 100.0f, 100.0f, &out);
    ASSERT_LT(out.Count(), idx.size());
    // No surviving triangle crosses the seam at x = 2: each lies wholly on
    // one side (its corners' x all <= 2 or all >= 2).
    for (uint32_t t = 0; t < out.Count() / 3; ++t) {
        bool below = false, above = false;
        for (uint32_t k = 0; k < 3; ++k) {
            const float x = v[5 * out[3 * t + k]];
            below = below || x < 2.0f - 1e-6f;
            above = above || x > 2.0f + 1e-6f;
        }
        EXPECT_FALSE(below && above) << t;
    }
}

}  // namespace
