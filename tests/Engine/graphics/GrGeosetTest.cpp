// Geosets: strides, group counting, index replacement, sharing, ownership
// and the refusal of inconsistent model-file data.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Base/rtl/Mem.h"
#include "Engine/graphics/GrGeoset.h"
#include "GrTestUtil.h"

namespace {

// Vertices of format 0x3 (position, group index): 16 bytes each.
std::vector<uint8_t> GroupedVertices(const std::vector<uint32_t>& groups) {
    std::vector<uint8_t> v(groups.size() * 16, 0);
    for (size_t i = 0; i < groups.size(); ++i) {
        float p[3] = {float(i), 0.0f, 0.0f};
        std::memcpy(&v[i * 16], p, 12);
        ByteStore32(&v[i * 16 + 12], groups[i]);
    }
    return v;
}

class GrGeosetTest : public GrTest {};

TEST_F(GrGeosetTest, StrideFollowsTheFormat) {
    // 12 position + 8 per texture set; 0x107: 12 + 4 index + 12 normal + 8.
    struct Case {
        uint32_t fvf, stride;
    } cases[] = {{0x0101, 20}, {0x0107, 36}, {0x0301, 28}, {0x0001, 12}};
    for (const Case& c : cases) {
        std::vector<uint8_t> v(c.stride * 2, 0);
        HGrGeoset h = GrGeosetCreate(2, c.fvf, v.data(), 0, nullptr, 0);
        ASSERT_NE(h, nullptr) << std::hex << c.fvf;
        EXPECT_EQ(GrGeosetResolve(h)->stride, c.stride) << std::hex << c.fvf;
        HandleClose(h);
    }
}

TEST_F(GrGeosetTest, RefusesFormatsAndDataThatDoNotHoldTogether) {
    std::vector<uint8_t> v(76 * 3, 0);
    const uint16_t badIndex[3] = {0, 1, 3};
    EXPECT_EQ(GrGeosetCreate(3, 0x8001, v.data(), 0, nullptr, 0), nullptr);  // gapped sets
    EXPECT_EQ(GrGeosetCreate(3, 0x0100, v.data(), 0, nullptr, 0), nullptr);  // no position
    EXPECT_EQ(GrGeosetCreate(3, 0x0001, v.data(), 3, badIndex, 0), nullptr);
    // Two groups need a group index.
    EXPECT_EQ(GrGeosetCreateEx(3, 0x0001, v.data(), 0, nullptr, 2, nullptr, 0, nullptr, 0),
              nullptr);
    auto grouped = GroupedVertices({0, 1, 2});
    EXPECT_EQ(GrGeosetCreateEx(3, 0x3, grouped.data(), 0, nullptr, 2, nullptr, 0, nullptr, 0),
              nullptr);  // group 2 of 2
    const uint32_t zeroBones[3] = {1, 0, 1}, fiveBones[3] = {1, 5, 1}, twoBones[3] = {2, 2, 1};
    EXPECT_EQ(GrGeosetCreateEx(3, 0x3, grouped.data(), 0, nullptr, 3, zeroBones, 0, nullptr, 0),
              nullptr);
    EXPECT_EQ(GrGeosetCreateEx(3, 0x3, grouped.data(), 0, nullptr, 3, fiveBones, 0, nullptr, 0),
              nullptr);
    const uint32_t bones[5] = {0, 1, 1, 2, 3};
    // Five bone references need five list entries.
    EXPECT_EQ(GrGeosetCreateEx(3, 0x3, grouped.data(), 0, nullptr, 3, twoBones, 4, bones, 0),
              nullptr);
    HGrGeoset ok = GrGeosetCreateEx(3, 0x3, grouped.data(), 0, nullptr, 3, twoBones, 5, bones, 0);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(GrGeosetResolve(ok)->boneCount, 4u);
    HandleClose(ok);
    const uint32_t hugeBone[3] = {0, 0x10000, 0};
    EXPECT_EQ(GrGeosetCreateEx(3, 0x3, grouped.data(), 0, nullptr, 3, nullptr, 3, hugeBone, 0),
              nullptr);
}

TEST_F(GrGeosetTest, CountsVerticesPerGroup) {
    auto v = GroupedVertices({0, 0, 2});
    HGrGeoset h = GrGeosetCreateEx(3, 0x3, v.data(), 0, nullptr, 3, nullptr, 0, nullptr, 0);
    ASSERT_NE(h, nullptr);
    GrGeoset* g = GrGeosetResolve(h);
    ASSERT_EQ(g->verticesPerGroup.Count(), 3u);
    EXPECT_EQ(g->verticesPerGroup[0], 2u);
    EXPECT_EQ(g->verticesPerGroup[1], 0u);
    EXPECT_EQ(g->verticesPerGroup[2], 1u);
    EXPECT_EQ(g->bones.Count(), 3u);
    HandleClose(h);

    // Group count 0: one group of every vertex, bone 0, bone count 1.
    std::vector<uint8_t> p(12 * 4, 0);
    h = GrGeosetCreateEx(4, 0x1, p.data(), 0, nullptr, 0, nullptr, 0, nullptr, 0);
    g = GrGeosetResolve(h);
    EXPECT_EQ(g->groupCount, 1u);
    EXPECT_EQ(g->verticesPerGroup[0], 4u);
    EXPECT_EQ(g->bones.Count(), 1u);
    EXPECT_EQ(g->bones[0], 0u);
    EXPECT_EQ(g->boneCount, 1u);
    HandleClose(h);
}

TEST_F(GrGeosetTest, SetIndicesKeepsTheGroupsThatStartWithinTheCount) {
    std::vector<uint32_t> groups;
    for (uint32_t k = 0; k < 3; ++k)
        for (int i = 0; i < 4; ++i) groups.push_back(k);
    auto v = GroupedVertices(groups);
    HGrGeoset h = GrGeosetCreateEx(12, 0x3, v.data(), 0, nullptr, 3, nullptr, 0, nullptr, 0);
    ASSERT_NE(h, nullptr);
    const uint16_t tri[3] = {0, 1, 4};
    ASSERT_TRUE(GrGeosetSetIndices(h, 3, tri, 5, 0));
    EXPECT_EQ(GrGeosetResolve(h)->groupCount, 2u);
    EXPECT_EQ(GrGeosetResolve(h)->vertexCount, 5u);
    ASSERT_TRUE(GrGeosetSetIndices(h, 3, tri, 12, 0));
    EXPECT_EQ(GrGeosetResolve(h)->groupCount, 3u);
    // An index at or beyond the count is refused and changes nothing.
    const uint16_t beyond[3] = {0, 1, 5};
    EXPECT_FALSE(GrGeosetSetIndices(h, 3, beyond, 5, 0));
    EXPECT_FALSE(GrGeosetSetIndices(h, 3, tri, 13, 0));
    EXPECT_EQ(GrGeosetResolve(h)->vertexCount, 12u);
    HandleClose(h);
}

TEST_F(GrGeosetTest, AdoptsOrCopiesAndSharesTheVertexBlock) {
    auto* vertices = static_cast<float*>(ALLOCZERO(3 * 12));
    vertices[3] = 5.0f;
    auto* indices = static_cast<uint16_t*>(ALLOC(6));
    indices[0] = 0, indices[1] = 1, indices[2] = 2;
    HGrGeoset h = GrGeosetCreate(3, 0x1, vertices, 3, indices, 3);
    ASSERT_NE(h, nullptr);
    GrGeoset* g = GrGeosetResolve(h);
    EXPECT_EQ(g->VertexData(), reinterpret_cast<uint8_t*>(vertices));  // adopted
    EXPECT_EQ(g->indices.Data(), indices);

    const uint16_t other[3] = {2, 1, 0};
    HGrGeoset s = GrGeosetCreateShared(h, 3, other, 0);
    GrGeoset* sg = GrGeosetResolve(s);
    EXPECT_EQ(sg->vertices, g->vertices);
    EXPECT_NE(sg->indices.Data(), other);  // copied
    EXPECT_EQ(sg->indices[0], 2u);
    EXPECT_EQ(g->vertices->RefCount(), 2u);

    // The back ends read both through slots 16 and 17.
    uint32_t n = 0, vc = 0, fvf = 0;
    const uint16_t* ix = nullptr;
    const void* vx = nullptr;
    DdiGeosetGetIndices(sg->Id(), &n, &ix, &vc);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(vc, 3u);
    DdiVertexBlockGet(sg->vertices->Id(), &vc, &vx, &fvf);
    EXPECT_EQ(vx, vertices);
    EXPECT_EQ(fvf, 1u);
    HandleClose(h);
    HandleClose(s);  // frees the adopted blocks (the leak checker sees the rest)
}

TEST_F(GrGeosetTest, GroupBoundsCoverEachGroupsRun) {
    auto v = GroupedVertices({0, 0, 1});  // x = 0, 1 in group 0; x = 2 in group 1
    HGrGeoset h = GrGeosetCreateEx(3, 0x3, v.data(), 0, nullptr, 2, nullptr, 0, nullptr, 0);
    GrBoundingVolume b[2];
    pGrGeosetComputeGroupBounds(GrGeosetResolve(h), b);
    EXPECT_FLOAT_EQ(b[0].centre.x, 0.5f);
    EXPECT_FLOAT_EQ(b[0].half.x, 0.5f);
    EXPECT_FLOAT_EQ(b[1].centre.x, 2.0f);
    EXPECT_FLOAT_EQ(b[1].half.x, 0.0f);
    HandleClose(h);
}

}  // namespace
