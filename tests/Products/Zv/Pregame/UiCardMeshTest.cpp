// The card carousel's geometry: the frame's four rigid corners and the
// straight edges between them, the radial texture's texels, the glow rings.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "Products/Zv/Pregame/UiCardMesh.h"

namespace {

// Each vertex belongs to the bone of its quadrant, the bones' vertices come
// in runs 0, 1, 2, 3 (the geoset counts a group per run), everything lies
// within the frame's bounds, and a triangle spans at most two bones, which
// are then neighbours along one straight edge; all four edges are there.
TEST(UiCardMeshTest, FrameCornersAreRigidAndJoinedByTheEdges) {
    Array<CardVertex> vertices;
    Array<uint16_t> indices;
    UiCardSelectFrameMesh(&vertices, &indices);
    ASSERT_GT(vertices.Count(), 0u);
    ASSERT_LE(vertices.Count(), 65536u);
    uint32_t lastBone = 0;
    for (const CardVertex& v : vertices) {
        ASSERT_LT(v.bone, 4u);
        EXPECT_GE(v.bone, lastBone) << "the bones' vertices are not in runs";
        lastBone = v.bone;
        const bool left = v.bone == 0 || v.bone == 2, upper = v.bone < 2;
        EXPECT_EQ(v.position[0] < 0, left) << v.bone;
        EXPECT_EQ(v.position[1] > 0, upper) << v.bone;
        EXPECT_LE(std::fabs(v.position[0]), 0.1946f + 1e-6f);
        EXPECT_LE(std::fabs(v.position[1]), 0.1946f + 1e-6f);
        EXPECT_GE(v.position[2], -0.0191f - 1e-6f);
        EXPECT_LE(v.position[2], 0.0159f + 1e-6f);
        for (float t : {v.u, v.v}) {
            EXPECT_GE(t, 0.0005f - 1e-6f);
            EXPECT_LE(t, 0.9995f + 1e-6f);
        }
    }
    // The frame goes round the square the bones carry: past its corners outward.
    float maxX = 0;
    for (const CardVertex& v : vertices) maxX = std::fmax(maxX, v.position[0]);
    EXPECT_GT(maxX, UI_CARD_CORNER);

    ASSERT_EQ(indices.Count() % 3, 0u);
    // Neighbours: 0-1 the upper edge, 1-3 the right, 2-3 the lower, 0-2 the left.
    const std::set<std::pair<uint32_t, uint32_t>> neighbours = {{0, 1}, {1, 3}, {2, 3}, {0, 2}};
    std::set<std::pair<uint32_t, uint32_t>> joined;
    for (uint32_t t = 0; t < indices.Count(); t += 3) {
        std::set<uint32_t> bones;
        for (uint32_t k = 0; k < 3; ++k) {
            ASSERT_LT(indices[t + k], vertices.Count());
            bones.insert(vertices[indices[t + k]].bone);
        }
        ASSERT_LE(bones.size(), 2u) << "triangle " << t / 3;
        if (bones.size() == 2) {
            const std::pair<uint32_t, uint32_t> pair{*bones.begin(), *bones.rbegin()};
            EXPECT_TRUE(neighbours.count(pair)) << pair.first << "-" << pair.second;
            joined.insert(pair);
        }
    }
    EXPECT_EQ(joined, neighbours);
    vertices.Free();
    indices.Free();
}

// s = max(1 - r, 0) with r the distance from the centre in -1..1 units;
// grey = floor(200 s^2) (values by hand: r = 0.5 gives 50; r = sqrt(0.125)
// gives floor(200 x 0.417893) = 83).
TEST(UiCardMeshTest, RadialTexels) {
    struct Case {
        uint32_t x, y, grey;
    };
    const Case cases[] = {
        {16, 16, 200},  // the centre
        {24, 16, 50},   // u = 0.5
        {16, 8, 50},    // v = -0.5
        {20, 20, 83},   // u = v = 0.25
        {0, 0, 0},      // a corner, r = sqrt(2)
        {0, 16, 0},     // r = 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(UiCardSelectRadialTexel(c.x, c.y), 0xFF000000u | c.grey * 0x010101u)
            << c.x << "," << c.y;
}

// The rings run from (left, bottom) through (right, bottom), (right, top),
// (left, top) back to (left, bottom) (bottom the upper edge), u in quarters;
// the inner line is 0.0234375 inside; part 0 takes v 0.5 outside and 1
// inside, part 1 v 0 and 0.5; all at depth -0.015.
TEST(UiCardMeshTest, GlowRings) {
    const float rect[4] = {-0.175f, -0.175f, 0.175f, 0.175f};
    const float d = 0.175f - 0.0234375f;
    const float corners[5][2] = {
        {-1, 1}, {1, 1}, {1, -1}, {-1, -1}, {-1, 1}};  // signs of (x, y) from the centre
    for (uint32_t part = 0; part < 2; ++part) {
        CardQuadVertex v[UI_CARD_GLOW_VERTICES];
        UiCardSelectGlowRing(rect, part, v);
        for (uint32_t i = 0; i < 5; ++i) {
            EXPECT_FLOAT_EQ(v[i].position[0], 0.175f * corners[i][0]) << part << " " << i;
            EXPECT_FLOAT_EQ(v[i].position[1], 0.175f * corners[i][1]) << part << " " << i;
            EXPECT_FLOAT_EQ(v[5 + i].position[0], d * corners[i][0]) << part << " " << i;
            EXPECT_FLOAT_EQ(v[5 + i].position[1], d * corners[i][1]) << part << " " << i;
            EXPECT_FLOAT_EQ(v[i].u, 0.25f * i);
            EXPECT_FLOAT_EQ(v[5 + i].u, 0.25f * i);
            EXPECT_FLOAT_EQ(v[i].v, part == 0 ? 0.5f : 0.0f);
            EXPECT_FLOAT_EQ(v[5 + i].v, part == 0 ? 1.0f : 0.5f);
            EXPECT_FLOAT_EQ(v[i].position[2], -0.015f);
        }
    }
    for (uint16_t i : kUiCardGlowIndices) EXPECT_LT(i, UI_CARD_GLOW_VERTICES);
}

// The picture quad of a profession card (inner rectangle of a 0.33296 x 1.3
// card: 0.875 of the halves, 0.145670 and 0.56875; texture rectangle 0, 0 to
// 0.8984375, 0.876953125): (left, top) takes (uMin, vMax), (left, bottom)
// (uMin, vMin), (right, top) (uMax, vMax), (right, bottom) (uMax, vMin),
// where top is the lower edge; two triangles 0, 1, 2 and 2, 1, 3 at -0.005.
TEST(UiCardMeshTest, FaceQuadShowsTheTextureRectangleUpright) {
    const float hw = 0.33296f * 0.5f * 0.875f, hh = 1.3f * 0.5f * 0.875f;
    const float rect[4] = {-hw, -hh, hw, hh};
    const float uv[4] = {0, 0, 0.8984375f, 0.876953125f};
    CardQuadVertex v[UI_CARD_FACE_VERTICES];
    UiCardSelectFaceQuad(rect, uv, v);
    const float expected[4][4] = {{-0.1456700f, -0.56875f, 0, 0.876953125f},
                                  {-0.1456700f, 0.56875f, 0, 0},
                                  {0.1456700f, -0.56875f, 0.8984375f, 0.876953125f},
                                  {0.1456700f, 0.56875f, 0.8984375f, 0}};
    for (uint32_t i = 0; i < UI_CARD_FACE_VERTICES; ++i) {
        EXPECT_NEAR(v[i].position[0], expected[i][0], 1e-6f) << i;
        EXPECT_NEAR(v[i].position[1], expected[i][1], 1e-6f) << i;
        EXPECT_FLOAT_EQ(v[i].position[2], -0.005f) << i;
        EXPECT_FLOAT_EQ(v[i].u, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(v[i].v, expected[i][3]) << i;
    }
    const uint16_t triangles[UI_CARD_FACE_INDICES] = {0, 1, 2, 2, 1, 3};
    for (uint32_t i = 0; i < UI_CARD_FACE_INDICES; ++i)
        EXPECT_EQ(kUiCardFaceIndices[i], triangles[i]);
}

}  // namespace
