#include "Engine/model/MdlCloth.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "Base/rtl/Log.h"

namespace {

std::vector<std::string> g_lines;
void Sink(uint32_t level, const char16_t* text) {
    std::string s;
    for (const char16_t* p = text; *p; ++p) s += char(*p);
    g_lines.push_back(std::to_string(level) + ":" + s);
}

// A packed cloth record as the packed geometry chunk holds it.
struct Packed {
    uint32_t material = 7;
    uint8_t flags = 0;
    uint32_t weightBits = 0x11223344;
    uint8_t iterations = 5;
    uint8_t bend = 0;
    uint8_t texSets = 0;
    uint16_t locked = 0;
    std::vector<uint32_t> boneSets{2};
    std::vector<uint32_t> bones{3, 4};
    std::vector<uint32_t> bindings;  // n with flag 0x40, else k
    std::vector<float> vertices;     // 3 + 2t floats each
    std::vector<uint16_t> indices;
    std::vector<uint32_t> anchors;  // 9 words each
    std::vector<std::pair<uint16_t, uint8_t>> weights;

    uint16_t VertexCount() const { return uint16_t(vertices.size() / (3 + 2 * texSets)); }
    // Written field by field as the packed layout's table gives it.
    void Write(std::vector<uint8_t>* out) const {
        auto u8 = [&](uint32_t v) { out->push_back(uint8_t(v)); };
        auto u16 = [&](uint32_t v) { u8(v), u8(v >> 8); };
        auto u32 = [&](uint32_t v) { u16(v), u16(v >> 16); };
        auto f32 = [&](float f) {
            uint32_t b;
            std::memcpy(&b, &f, 4);
            u32(b);
        };
        u32(uint32_t(boneSets.size()));
        u32(uint32_t(bones.size()));
        u32(material);
        u8(flags);
        u32(weightBits);
        u8(iterations);
        u8(bend);
        u8(texSets);
        u16(VertexCount());
        u32(uint32_t(indices.size()));
        u16(locked);
        u8(uint32_t(anchors.size() / 9));
        u16(uint32_t(weights.size()));
        for (uint32_t v : boneSets) u32(v);
        for (uint32_t v : bones) u32(v);
        for (uint32_t v : bindings) u32(v);
        for (float f : vertices) f32(f);
        for (uint16_t i : indices) u16(i);
        for (uint32_t v : anchors) u32(v);
        for (auto& w : weights) u16(w.first), u8(w.second);
    }
};

// A strip of two triangles (0,1,2), (2,1,3) over the unit square, without reduction.
Packed Strip() {
    Packed p;
    p.flags = MDL_CLOTH_NO_REDUCTION;
    p.locked = 2;
    p.bindings = {0xA0, 0xA1};
    p.vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    p.indices = {0, 1, 2, 2, 1, 3};
    p.anchors = {4, 1, 2, 3, 4, 5, 6, 7, 8};
    return p;
}

// A planar grid of cells x cells in z = 0, the bottom row (y = 0) locked,
// to be reduced; one binding word per vertex.
Packed Grid(uint32_t cells) {
    Packed p;
    p.flags = MDL_CLOTH_BIND_ALL;
    p.texSets = 1;
    const uint32_t w = cells + 1;
    for (uint32_t j = 0; j < w; ++j) {
        for (uint32_t i = 0; i < w; ++i) {
            p.vertices.insert(p.vertices.end(), {float(i), float(j), 0.0f, i * 0.1f, j * 0.1f});
            p.bindings.push_back(0x100 + j * w + i);
        }
    }
    for (uint32_t j = 0; j < cells; ++j) {
        for (uint32_t i = 0; i < cells; ++i) {
            const uint16_t a = uint16_t(j * w + i), b = uint16_t(a + 1), c = uint16_t(a + w),
                           d = uint16_t(c + 1);
            p.indices.insert(p.indices.end(), {a, b, d, a, d, c});
        }
    }
    p.locked = uint16_t(w);
    return p;
}

uint32_t Expand(const std::vector<Packed>& records, Array<uint8_t>* out, uint32_t trim = 0) {
    std::vector<uint8_t> bytes;
    for (const Packed& p : records) p.Write(&bytes);
    return ClothExpand(uint32_t(bytes.size()) - trim, uint32_t(records.size()), bytes.data(), out);
}

// Expanded records behind the section's {size, count} words.
uint32_t Parse(const Array<uint8_t>& expanded, uint32_t count, Array<MdlClothRecord>* out) {
    std::vector<uint8_t> section(8, 0);
    section[4] = uint8_t(count);
    section.insert(section.end(), expanded.begin(), expanded.end());
    ByteReader r(section.data(), section.size());
    const uint32_t ok = MdlClothParse(&r, out);
    return ok && r.AtEnd();
}

float Dist(const float* a, const float* b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

TEST(ClothBuildConstraintsTest, EdgeOrderAndRestLengths) {
    // Unit square: 0 (0,0), 1 (1,0), 2 (0,1), 3 (1,1); triangles (0,1,2), (2,1,3).
    const float v[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
    MeshAdjacency adj;
    MeshBuildAdjacency(12, 4, v, 6, idx, 0.1f, &adj);
    const float r2 = 1.41421356f;
    struct Case {
        uint32_t bend, locked;
        std::vector<uint16_t> pairs;
        std::vector<float> lengths;
    };
    const Case cases[] = {
        // Per triangle its edges, then its bend edges: (0,3) across edge 1-2.
        {1, 0, {0, 1, 1, 2, 0, 2, 0, 3, 1, 3, 2, 3}, {1, r2, 1, r2, 1, 1}},
        {1, 2, {1, 2, 0, 2, 0, 3, 1, 3, 2, 3}, {r2, 1, r2, 1, 1}},  // (0,1) joins locked ones
        {0, 0, {0, 1, 1, 2, 0, 2, 1, 3, 2, 3}, {1, r2, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        Array<uint16_t> pairs;
        Array<float> lengths;
        ASSERT_EQ(ClothBuildConstraints(v, 12, 4, 6, idx, c.locked, &adj, c.bend, &pairs, &lengths),
                  1u);
        EXPECT_EQ(std::vector<uint16_t>(pairs.begin(), pairs.end()), c.pairs);
        ASSERT_EQ(lengths.Count(), c.lengths.size());
        for (uint32_t i = 0; i < lengths.Count(); ++i) EXPECT_NEAR(lengths[i], c.lengths[i], 1e-6);
    }
}

TEST(ClothBuildConstraintsTest, ZeroLengthBetweenFreeVerticesFails) {
    // Vertices 1 and 3 on one spot.
    const float v[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0};
    const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
    MeshAdjacency adj;
    MeshBuildAdjacency(12, 4, v, 6, idx, 0.1f, &adj);
    Array<uint16_t> pairs;
    Array<float> lengths;
    EXPECT_EQ(ClothBuildConstraints(v, 12, 4, 6, idx, 0, &adj, 0, &pairs, &lengths), 0u);
    // Both locked: the pair is left out, so nothing fails.
    EXPECT_EQ(ClothBuildConstraints(v, 12, 4, 6, idx, 4, &adj, 0, &pairs, &lengths), 1u);
    EXPECT_TRUE(pairs.Empty());
}

class ClothValidateTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_lines.clear();
        LogAddSink(&Sink);
    }
    void TearDown() override { LogRemoveSink(&Sink); }
};

TEST_F(ClothValidateTest, LockedVerticesUsedAndEveryEdgeReached) {
    struct Case {
        std::vector<uint16_t> idx;
        uint32_t vertices, locked, result;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {{0, 1, 2, 2, 1, 3}, 4, 1, 1, {}},
        {{0, 1, 2, 2, 1, 3}, 4, 2, 1, {}},
        // Locked vertex 1 is in no triangle: 0 without a line.
        {{0, 2, 3, 3, 2, 4}, 5, 2, 0, {}},
        // The island (3,4,5) touches no locked vertex: its first edge is named.
        {{0, 1, 2, 3, 4, 5}, 6, 1, 0, {"2:Cloth edge (3, 4) is not connected to a locked vertex."}},
    };
    for (const Case& c : cases) {
        g_lines.clear();
        EXPECT_EQ(ClothValidate(c.vertices, uint32_t(c.idx.size()), c.idx.data(), c.locked),
                  c.result);
        EXPECT_EQ(g_lines, c.lines);
    }
}

// Reads the expanded head's fields at their offsets.
struct Head {
    uint32_t flags, vertexCount, indexCount, locked, anchors, weights, edges, simEdges, simVertices,
        simIndices;
};
Head ReadHead(const uint8_t* d) {
    return {d[12],
            ByteLoad16(d + 20),
            ByteLoad32(d + 22),
            ByteLoad32(d + 26),
            ByteLoad32(d + 30),
            ByteLoad16(d + 34),
            ByteLoad16(d + 36),
            ByteLoad16(d + 38),
            ByteLoad16(d + 40),
            ByteLoad32(d + 42)};
}

TEST(ClothExpandTest, WithoutReductionWeightsAndLayout) {
    Packed p = Strip();
    p.bend = 1;
    p.weights = {{3, 255}};  // vertex 2 (free) has none and keeps 0.0
    Array<uint8_t> out;
    out.Append(uint8_t(0xEE));  // earlier content stays
    ASSERT_EQ(Expand({p}, &out), 1u);
    const uint8_t* d = out.Data() + 1;
    const Head h = ReadHead(d);
    EXPECT_EQ(h.flags, MDL_CLOTH_NO_REDUCTION);
    EXPECT_EQ(h.vertexCount, 4u);
    EXPECT_EQ(h.indexCount, 6u);
    EXPECT_EQ(h.locked, 2u);
    EXPECT_EQ(h.anchors, 1u);
    EXPECT_EQ(h.weights, 2u);
    EXPECT_EQ(h.edges, 5u);  // (0,1) joins the locked vertices
    EXPECT_EQ(h.simEdges + h.simVertices + h.simIndices, 0u);
    EXPECT_EQ(ByteLoad32(d + 8), 7u);
    EXPECT_EQ(ByteLoad32(d + 13), 0x11223344u);
    EXPECT_EQ(d[17], 5);
    // Tail: 4 (1 + 2 + 2) + 4 x 12 + 2 x 6 + 36 + 4 x 2 + 8 x 5 = 164 bytes.
    ASSERT_EQ(out.Count(), 1u + 46u + 164u);
    const uint8_t* tail = d + 46;
    EXPECT_EQ(ByteLoad32(tail + 12), 0xA0u);  // bindings after the 3 bone words
    EXPECT_EQ(ByteLoad32(tail + 16), 0xA1u);
    const uint8_t* weights = tail + 20 + 48 + 12 + 36;
    uint32_t w0 = ByteLoad32(weights), w1 = ByteLoad32(weights + 4);
    float f0, f1;
    std::memcpy(&f0, &w0, 4);
    std::memcpy(&f1, &w1, 4);
    EXPECT_EQ(f0, 0.0f);
    EXPECT_FLOAT_EQ(f1, 1.0f);  // 255 x 0.003921569
    // The edges in order after the weights: (1,2), (0,2), (0,3), (1,3), (2,3).
    const uint16_t want[10] = {1, 2, 0, 2, 0, 3, 1, 3, 2, 3};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(ByteLoad16(weights + 8 + 2 * i), want[i]) << i;
    // The reader takes the record back whole.
    Array<uint8_t> expanded;
    expanded.Append(d, out.Count() - 1);
    Array<MdlClothRecord> records;
    ASSERT_EQ(Parse(expanded, 1, &records), 1u);
    EXPECT_EQ(records[0].weights[1], f1);
    EXPECT_EQ(records[0].edgeCount, 5u);
}

TEST(ClothExpandTest, AllLockedExpandsWithoutReduction) {
    Packed p = Strip();
    p.flags = 0;  // reduction asked, but nothing is free
    p.locked = 4;
    p.bindings = {1, 2, 3, 4};
    Array<uint8_t> out;
    ASSERT_EQ(Expand({p}, &out), 1u);
    const Head h = ReadHead(out.Data());
    EXPECT_EQ(h.flags & MDL_CLOTH_NO_REDUCTION, MDL_CLOTH_NO_REDUCTION);
    EXPECT_EQ(h.simVertices, 0u);
    EXPECT_EQ(h.simIndices, 0u);
    EXPECT_EQ(h.edges, 0u);
    // Tail: 4 (1 + 2 + 4) + 48 + 12 + 36, no bindings of render vertices.
    EXPECT_EQ(out.Count(), 46u + 124u);
}

TEST(ClothExpandTest, IslandFailsValidationAndTheFullMeshIsSimulated) {
    // Triangle (0,1,2) hangs from locked 0 and 1; triangle (3,4,5) touches
    // no locked vertex. Two triangles ask for a target of 6 / 6 = 1, so
    // (2 - 1) / 2 = 0 collapses: the reduced mesh is the full one and its
    // check names the island's first edge.
    Packed p;
    p.locked = 2;
    p.bindings = {1, 2};
    p.vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 0, 0, 6, 0, 0, 5, 1, 0};
    p.indices = {0, 1, 2, 3, 4, 5};
    g_lines.clear();
    LogAddSink(&Sink);
    Array<uint8_t> out;
    const uint32_t ok = Expand({p}, &out);
    LogRemoveSink(&Sink);
    ASSERT_EQ(ok, 1u);
    EXPECT_EQ(g_lines,
              std::vector<std::string>{"2:Cloth edge (3, 4) is not connected to a locked vertex."});
    const Head h = ReadHead(out.Data());
    EXPECT_EQ(h.flags, MDL_CLOTH_NO_REDUCTION);
    EXPECT_EQ(h.simEdges + h.simVertices + h.simIndices, 0u);
    EXPECT_EQ(h.edges, 5u);  // (1,2), (0,2), (3,4), (4,5), (3,5)
    // Tail: 4 (1 + 2 + 2) + 6 x 12 + 2 x 6 + 8 x 5, no bindings of render vertices.
    EXPECT_EQ(out.Count(), 46u + 20u + 72u + 12u + 40u);
}

TEST(ClothExpandTest, ReducedGridBindsRenderVerticesOntoItsTriangles) {
    Packed p = Grid(4);  // 25 vertices, 32 triangles, 5 locked
    p.weights = {{24, 51}, {12, 255}};
    Array<uint8_t> out;
    ASSERT_EQ(Expand({p, Strip()}, &out), 1u);
    Array<MdlClothRecord> records;
    ASSERT_EQ(Parse(out, 2, &records), 1u);
    const MdlClothRecord& c = records[0];
    ASSERT_EQ(c.flags & MDL_CLOTH_NO_REDUCTION, 0) << "the grid hangs from its locked row";
    const uint32_t n = 25, k = 5, fpv = 5, s = c.simVertexCount;
    // Target 32 / 2 = 16 triangles: 8 collapses.
    EXPECT_GE(c.simIndexCount / 3, 16u);
    EXPECT_LT(c.simIndexCount / 3, 32u);
    EXPECT_GT(s, k);
    EXPECT_LT(s, n);
    // The locked row keeps its places; the vertices are a reordering.
    for (uint32_t i = 0; i < k; ++i) {
        EXPECT_EQ(c.vertices[fpv * i], float(i));
        EXPECT_EQ(c.vertices[fpv * i + 1], 0.0f);
    }
    std::vector<int> seen(n, 0);
    for (uint32_t i = 0; i < n; ++i) {
        const float* v = c.vertices.Data() + fpv * i;
        const uint32_t old = uint32_t(v[1]) * 5 + uint32_t(v[0]);
        ASSERT_LT(old, n);
        ++seen[old];
        EXPECT_EQ(c.bindings[i], 0x100 + old) << "binding words move with their vertices";
        // Weights at their vertices' new places: 51 / 255 = 0.2 and 1.0.
        if (i >= k) {
            const float want = old == 24 ? 0.2f : old == 12 ? 1.0f : 0.0f;
            EXPECT_NEAR(c.weights[i - k], want, 1e-6) << old;
        }
    }
    EXPECT_EQ(seen, std::vector<int>(n, 1));
    // Every render vertex lies in the plane of the grid, so its weights
    // rebuild its position from its triangle.
    ASSERT_EQ(c.bindWeights.Count(), 3 * (n - s));
    for (uint32_t r = 0; r < n - s; ++r) {
        const float* w = c.bindWeights.Data() + 3 * r;
        const uint16_t* t = c.bindTriangles.Data() + 3 * r;
        EXPECT_NEAR(w[0] + w[1] + w[2], 1.0f, 1e-5);
        for (uint32_t axis = 0; axis < 3; ++axis) {
            float p = 0;
            for (uint32_t j = 0; j < 3; ++j) p += w[j] * c.vertices[fpv * t[j] + axis];
            EXPECT_NEAR(p, c.vertices[fpv * (s + r) + axis], 1e-4) << r;
        }
    }
    // Rest lengths are the distances of the (reordered) positions.
    for (uint32_t e = 0; e < c.edgeCount; ++e) {
        const float* a = c.vertices.Data() + fpv * c.edges[2 * e];
        const float* b = c.vertices.Data() + fpv * c.edges[2 * e + 1];
        EXPECT_NEAR(c.restLengths[e], Dist(a, b), 1e-6);
        EXPECT_GE(std::max(c.edges[2 * e], c.edges[2 * e + 1]), k);
    }
    for (uint32_t i = 0; i < c.simIndexCount; ++i) EXPECT_LT(c.simIndices[i], s);
    EXPECT_EQ(records[1].vertexCount, 4u) << "the second record follows";
}

TEST(ClothExpandTest, DamagedRecordsAreRejectedAndOutputKept) {
    struct Case {
        const char* what;
        void (*spoil)(Packed*);
        uint32_t trim;
    };
    const Case cases[] = {
        {"runs past the packed size", [](Packed*) {}, 1},
        {"index past the vertices", [](Packed* p) { p->indices[4] = 4; }, 0},
        {"weight of a locked vertex",
         [](Packed* p) {
             p->weights = {{1, 9}};
         },
         0},
        {"weight past the vertices",
         [](Packed* p) {
             p->weights = {{4, 9}};
         },
         0},
        {"index count not a multiple of 3", [](Packed* p) { p->indices.push_back(0); }, 0},
        {"locked count above the vertices", [](Packed* p) { p->locked = 5; }, 0},
        {"bone sets that do not add up", [](Packed* p) { p->boneSets = {3}; }, 0},
        {"free vertices on one spot",
         [](Packed* p) {
             p->vertices[9] = 0, p->vertices[10] = 1;  // vertex 3 onto vertex 2
         },
         0},
        {"reduced cloth without locked vertices",
         [](Packed* p) {
             p->flags = 0;
             p->locked = 0;
             p->bindings.clear();
         },
         0},
        {"more than eight texture sets",
         [](Packed* p) {
             p->texSets = 9;
             p->vertices.resize(4 * 21, 0.5f);
             for (int i = 0; i < 4; ++i) {
                 p->vertices[21 * i] = float(i);
                 p->vertices[21 * i + 1] = float(i * i);
             }
         },
         0},
    };
    for (const Case& c : cases) {
        Packed p = Strip();
        c.spoil(&p);
        Array<uint8_t> out;
        out.Append(uint8_t(0x5A));
        EXPECT_EQ(Expand({Strip(), p}, &out, c.trim), 0u) << c.what;
        EXPECT_EQ(out.Count(), 1u) << c.what;
    }
}

TEST(MdlClothParseTest, EveryCutAndDamageFails) {
    Array<uint8_t> out;
    Packed grid = Grid(2);
    ASSERT_EQ(Expand({grid, Strip()}, &out), 1u);
    Array<MdlClothRecord> records;
    ASSERT_EQ(Parse(out, 2, &records), 1u);
    for (uint32_t cut = 0; cut < out.Count(); ++cut) {
        Array<uint8_t> part;
        part.Append(out.Data(), cut);
        EXPECT_EQ(Parse(part, 2, &records), 0u) << cut;
    }
    // Head fields that point past the arrays: vertex count (offset 20),
    // simulation vertex count (40, above the vertex count), weight count (34).
    struct Case {
        uint32_t at, width, value;
    };
    const Case cases[] = {{20, 2, 2}, {40, 2, 200}, {34, 2, 1}, {26, 4, 100}};
    for (const Case& c : cases) {
        Array<uint8_t> bad;
        bad.Append(out.Data(), out.Count());
        if (c.width == 2) {
            ByteStore16(bad.Data() + c.at, c.value);
        } else {
            ByteStore32(bad.Data() + c.at, c.value);
        }
        EXPECT_EQ(Parse(bad, 2, &records), 0u) << c.at;
    }
}

}  // namespace

namespace {

// A grid of 71 x 71 vertices reduces to thousands of triangles; binding
// each remaining render vertex to each of them takes over ten million
// tests: the record is refused with a log line instead.
TEST(ClothExpandTest, AClothTooLargeToBindIsRefusedQuickly) {
    const Packed p = Grid(70);
    Array<uint8_t> out;
    g_lines.clear();
    LogAddSink(&Sink);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Expand({p}, &out), 0u);
    LogRemoveSink(&Sink);
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_NE(g_lines[0].find("is too large to bind"), std::string::npos) << g_lines[0];
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 20.0);
}

}  // namespace
