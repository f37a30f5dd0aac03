#include "Engine/model/MdlFvf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Model format, the engine format and the vertex size, each worked out by
// hand from the bit tables (engine: position 12, index 4, normal 12, colour 4,
// tangent 12, binormal 12, 8 per texture set).
struct MeshCase {
    uint32_t normal, extra1, extra2, force, sets, groups;
    uint32_t fvf, size;
};

TEST(MdlFvfTest, MeshFormatFromTheMeshProperties) {
    const MeshCase cases[] = {
        {1, 0, 0, 0, 0, 1, 0x5, 24},     // position and normal
        {1, 0, 0, 0, 2, 2, 0x37, 44},    // (16<<2)-15 = 0x31, normal, index: 12+4+12+16
        {1, 1, 1, 0, 1, 1, 0x3015, 56},  // 0x11 | 4 | extras: 12+12+12+12+8
        {0, 0, 0, 1, 0, 1, 0x3, 16},     // forced index, one group
        {0, 0, 0, 0, 8, 1, 0xFF1, 76},   // eight sets: (16<<8)-15, 12+64
        {1, 0, 0, 0, 1, 3, 0x17, 36},    // three groups need an index: 12+4+12+8
    };
    for (const MeshCase& c : cases) {
        uint32_t fvf = 0, size = 0;
        EXPECT_EQ(
            ModelFvfForMesh(c.normal, c.extra1, c.extra2, c.force, c.sets, c.groups, &fvf, &size),
            c.size);
        EXPECT_EQ(fvf, c.fvf) << c.sets << " sets";
        EXPECT_EQ(size, c.size) << c.sets << " sets";
    }
    // Nine sets would run into the extra-vector bits.
    uint32_t fvf = 0x1234, size = 0x1234;
    EXPECT_EQ(ModelFvfForMesh(1, 0, 0, 0, 9, 1, &fvf, &size), 0u);
    EXPECT_EQ(fvf, 0x1234u);
}

TEST(MdlFvfTest, EngineFormatMovesTextureSetsAndExtras) {
    const struct {
        uint32_t model, engine;
    } cases[] = {
        {0x3037, 0x337},  // index, normal, both extras, sets 0 and 1
        {0x15, 0x105},    // position, normal, one set
        {0xFFF, 0xFF0F},  // all eight sets and bits 0-3
        {0x1001, 0x11},   // first extra vector only
        {0x2001, 0x21},   // second extra vector only
    };
    for (const auto& c : cases)
        EXPECT_EQ(ModelFvfToGrFvf(c.model), c.engine) << std::hex << c.model;
}

TEST(MdlFvfTest, ComponentOffsetsFollowTheEngineOrder) {
    // 0x337: position 0, index 12, normal 16, tangent 28, binormal 40,
    // set 0 at 52, set 1 at 60.
    const struct {
        uint32_t bit, offset;
    } cases[] = {{0x1, 0}, {0x2, 12}, {0x4, 16}, {0x10, 28}, {0x20, 40}, {0x100, 52}, {0x200, 60}};
    for (const auto& c : cases) EXPECT_EQ(ModelFvfComponentOffset(0x337, c.bit), c.offset) << c.bit;
}

TEST(MdlFvfTest, VertexBuildInterleavesTheStreamsAndNumbersTheGroups) {
    // Engine format 0x337 (68 bytes a vertex) over 5 vertices, groups {3, 10}.
    const uint32_t f = 0x337, stride = 68, n = 5;
    std::vector<float> pos(15), nrm(15), e1(15), e2(15), t0(10), t1(10);
    for (uint32_t i = 0; i < 15; ++i) {
        pos[i] = 100.0f + i;
        nrm[i] = 200.0f + i;
        e1[i] = 300.0f + i;
        e2[i] = 400.0f + i;
    }
    for (uint32_t i = 0; i < 10; ++i) {
        t0[i] = 500.0f + i;
        t1[i] = 600.0f + i;
    }
    const float* sets[2] = {t0.data(), t1.data()};
    const uint32_t groups[2] = {3, 10};
    std::vector<uint8_t> out(stride * n, 0xEE);
    ModelVertexBuild(out.data(), f, stride, n, pos.data(), nrm.data(), e1.data(), e2.data(), sets,
                     2, groups);
    auto f32 = [&](uint32_t v, uint32_t off) {
        float x;
        std::memcpy(&x, out.data() + v * stride + off, 4);
        return x;
    };
    auto u32 = [&](uint32_t v, uint32_t off) {
        uint32_t x;
        std::memcpy(&x, out.data() + v * stride + off, 4);
        return x;
    };
    const uint32_t expectGroup[5] = {0, 0, 0, 1, 1};
    for (uint32_t v = 0; v < n; ++v) {
        EXPECT_EQ(f32(v, 0), 100.0f + 3 * v);
        EXPECT_EQ(f32(v, 8), 102.0f + 3 * v);
        EXPECT_EQ(u32(v, 12), expectGroup[v]) << v;
        EXPECT_EQ(f32(v, 16), 200.0f + 3 * v);
        EXPECT_EQ(f32(v, 28), 300.0f + 3 * v);
        EXPECT_EQ(f32(v, 40), 400.0f + 3 * v);
        EXPECT_EQ(f32(v, 52), 500.0f + 2 * v);
        EXPECT_EQ(f32(v, 64), 601.0f + 2 * v);
    }
}

TEST(MdlFvfTest, VerticesPastTheLastGroupKeepTheirIndex) {
    // Groups {2} over 4 vertices: vertices 2 and 3 are not written.
    const uint32_t f = 0x3, stride = 16;
    std::vector<uint8_t> out(stride * 4, 0xAB);
    const uint32_t groups[1] = {2};
    ModelVertexBuild(out.data(), f, stride, 4, nullptr, nullptr, nullptr, nullptr, nullptr, 1,
                     groups);
    uint32_t idx[4];
    for (uint32_t v = 0; v < 4; ++v) std::memcpy(&idx[v], out.data() + v * stride + 12, 4);
    EXPECT_EQ(idx[0], 0u);
    EXPECT_EQ(idx[1], 0u);
    EXPECT_EQ(idx[2], 0xABABABABu);
    EXPECT_EQ(idx[3], 0xABABABABu);
}

TEST(MdlFvfTest, CopyComponentStepsByTheStride) {
    const uint32_t src[3] = {1, 2, 3};
    uint32_t dst[9] = {};
    ModelVertexCopyComponent(dst, 4, 12, src, 4, 3);
    const uint32_t expect[9] = {0, 1, 0, 0, 2, 0, 0, 3, 0};
    EXPECT_EQ(std::memcmp(dst, expect, sizeof(dst)), 0);
}

TEST(MdlFvfTest, UvCompareAllowsOne256th) {
    // Engine format 0x105: position, normal, one set at 24; stride 32.
    const struct {
        float du, dv;
        uint32_t equal;
    } cases[] = {
        {0.0f, 0.0f, 1},    {0.00390625f, 0.0f, 1}, {0.0f, -0.00390625f, 1},
        {0.0040f, 0.0f, 0}, {0.0f, 0.0040f, 0},     {-0.5f, 0.0f, 0},
    };
    for (const auto& c : cases) {
        float a[8] = {1, 2, 3, 0, 0, 1, 0.25f, 0.75f};
        float b[8] = {9, 9, 9, 1, 1, 0, 0.25f + c.du, 0.75f + c.dv};
        EXPECT_EQ(ModelVertexUvEqual(0x105, 32, a, b), c.equal) << c.du << " " << c.dv;
    }
    // A second set is compared too.
    float a[10] = {0, 0, 0, 0, 0, 0, 0.5f, 0.5f, 0.1f, 0.1f};
    float b[10] = {0, 0, 0, 0, 0, 0, 0.5f, 0.5f, 0.2f, 0.1f};
    EXPECT_EQ(ModelVertexUvEqual(0x305, 40, a, b), 0u);
}

}  // namespace
