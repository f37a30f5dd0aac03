// Primitive builders: vertex layouts and index lists of the box, cylinder,
// disc and rectangle, and the solid-colour blocks, textures and materials.
// Expected values are the builders' tables and hand computations.

#include <cmath>

#include "Base/rtl/RtlMath.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/Img/ImgDxt.h"
#include "GrMatFixture.h"

namespace grmat_test {
namespace {

// Each primitive is built through the engine, then its vertices and indices are copied out of the
// resolved geoset and compared with values worked out by hand. Vertices are read as packed runs of
// this struct, eight floats in 32 bytes, so the field order must match what the builders write.
// Handles given to Hold stay open until teardown, which lets the tests use raw geoset pointers to
// their end. The later tests move on to solid-colour blocks, materials and textures, and to the
// bounds of placed models.
struct V {
    float x, y, z, nx, ny, nz, u, v;
};

class GrPrimTest : public GrMatTest {
protected:
    void SetUp() override {
        GrMatTest::SetUp();
        GrModelInit();
    }
    // Held handles close first, while the model system is still up; the base fixture goes down
    // last because it was set up first.
    void TearDown() override {
        for (HHandle h : m_keep) HandleClose(h);
        m_keep.clear();
        GrModelShutdown();
        GrMatTest::TearDown();
    }
    // Inserting at the front makes teardown close in reverse order: a geoset held first and a
    // model built on it later close as model, then geoset.
    HHandle Hold(HHandle h) {
        m_keep.insert(m_keep.begin(), h);  // closed before the materials
        return h;
    }
    // The copy takes vertexCount x 32 bytes, so it suits only geosets whose vertex is exactly this
    // struct; a smaller vertex would make it read past the data.
    static std::vector<V> Vertices(GrGeoset* g) {
        std::vector<V> out(g->vertexCount);
        std::memcpy(out.data(), g->VertexData(), out.size() * sizeof(V));
        return out;
    }
    static std::vector<uint16_t> Indices(GrGeoset* g) {
        return std::vector<uint16_t>(g->indices.Data(), g->indices.Data() + g->indices.Count());
    }
    // Looks at part 0 alone and borrows the pointer, so the model must still be held while it is
    // used.
    GrGeoset* ModelGeoset(HHandle model) { return GrModelResolve(model)->parts[0].geoset; }
    std::vector<HHandle> m_keep;
};

TEST_F(GrPrimTest, BoxFacesAndFans) {
    const Vector3 mn{0, 0, 0}, mx{2, 4, 6};
    GrGeoset* g = GrGeosetResolve(Hold(GrBuildBoxGeoset(&mn, &mx)));
    EXPECT_EQ(g->Fvf(), 0x105u);
    auto v = Vertices(g);
    // Two z faces of 5 vertices (centre and corners) and four sides of 4: 10 + 16 = 26.
    ASSERT_EQ(v.size(), 26u);
    // Comparing bytes is stricter than ==, since -0.0f does not match 0.0f; it works because a
    // struct of floats has no padding.
    auto same = [](const V& a, const V& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    EXPECT_TRUE(same(v[0], V{1, 2, 0, 0, 0, -1, 0, 0}));
    EXPECT_TRUE(same(v[3], V{2, 4, 0, 0, 0, -1, 0.5f, 0.25f}));
    EXPECT_TRUE(same(v[5], V{1, 2, 6, 0, 0, 1, 0, 1}));
    EXPECT_TRUE(same(v[13], V{2, 0, 6, 0, -1, 0, 0.25f, 0.75f}));
    EXPECT_TRUE(same(v[17], V{2, 4, 6, 1, 0, 0, 0.5f, 0.75f}));
    EXPECT_TRUE(same(v[25], V{0, 0, 6, -1, 0, 0, 1, 0.75f}));
    auto ix = Indices(g);
    // Four triangles in each z face's fan and two in each side: (2 x 4 + 4 x 2) x 3 = 48.
    ASSERT_EQ(ix.size(), 48u);
    EXPECT_EQ(std::vector<uint16_t>(ix.begin(), ix.begin() + 12),
              (std::vector<uint16_t>{0, 2, 1, 0, 3, 2, 0, 4, 3, 0, 1, 4}));
    // The last side owns vertices 22 to 25; its two triangles share the edge 23-24.
    EXPECT_EQ(std::vector<uint16_t>(ix.end() - 6, ix.end()),
              (std::vector<uint16_t>{22, 23, 24, 24, 23, 25}));
    // min = max: every vertex on the one point.
    const Vector3 p{1, 1, 1};
    for (const V& x : Vertices(GrGeosetResolve(Hold(GrBuildBoxGeoset(&p, &p)))))
        EXPECT_TRUE(x.x == 1 && x.y == 1 && x.z == 1);
}

TEST_F(GrPrimTest, CylinderSplitsItsTextureStripByProportion) {
    // The 99 must not show up in any vertex: heights come from the separate z pair, and only x and
    // y of the centre count.
    const float c[3] = {0, 0, 99};
    // The rims sit at v = 0.5 +- atan2(half height, radius) / pi, so a flat cylinder leaves its
    // side a narrow band. Half heights here are (2 - 0) / 2 = 1 and (5 + 5) / 2 = 5.
    struct Case {
        float z0, z1, r;
        uint32_t n;
        float vTop, vBottom;
    } cases[] = {
        // atan2(1, 1) = pi / 4: 0.5 +- 0.25.
        {0, 2, 1, 3, 0.75f, 0.25f},
        // atan2(5, 100) / pi = 0.0159023 (Python's math.atan2).
        {-5, 5, 100, 6, 0.5159023f, 0.4840977f},
    };
    for (const Case& k : cases) {
        const float z[2] = {k.z0, k.z1};
        GrGeoset* g = GrGeosetResolve(Hold(GrBuildCylinderGeoset(c, z, k.r, k.n)));
        auto v = Vertices(g);
        // Each cap has a centre and n + 1 rim points, and the side has two more rings of n + 1:
        // 2(n + 2) + 2(n + 1) = 4n + 6. For n = 3 that is 18 vertices and 36 indices.
        ASSERT_EQ(v.size(), 4 * k.n + 6);
        EXPECT_EQ(g->indices.Count(), 12 * k.n);
        EXPECT_NEAR(v[1].v, k.vTop, 1e-5);
        EXPECT_NEAR(v[k.n + 3].v, k.vBottom, 1e-5);
        EXPECT_EQ(v[0].z, k.z1);                     // top centre
        EXPECT_EQ(v[k.n + 2].z, k.z0);               // bottom centre
        EXPECT_NEAR(v[1 + k.n].x, k.r, 1e-3 * k.r);  // rim point n repeats point 0
        EXPECT_NEAR(v[1 + k.n].y, 0, 1e-3 * k.r);
    }
    const float z[2] = {0, 1};
    auto ix = Indices(GrGeosetResolve(Hold(GrBuildCylinderGeoset(c, z, 1, 4))));
    // k = 0: top (0, 1, 2), bottom (6, 8, 7), side (12, 13, 14), (14, 13, 15).
    EXPECT_EQ(std::vector<uint16_t>(ix.begin(), ix.begin() + 12),
              (std::vector<uint16_t>{0, 1, 2, 6, 8, 7, 12, 13, 14, 14, 13, 15}));
}

TEST_F(GrPrimTest, DiscAndRectangleModels) {
    const uint8_t white[4] = {255, 255, 255, 255};
    HGrMaterial m = KeepMat(GrMatCreateSolidColorPlain(white));
    const Vector3 c{1, 2, 3};
    HHandle disc = Hold(GrBuildDiscModel(&c, 4, 2, 1, m));
    GrGeoset* g = ModelGeoset(disc);
    auto v = Vertices(g);
    ASSERT_EQ(v.size(), 5u);
    // Rim points go from +x towards +y in quarter turns of radius 2 around (1, 2): at 90 degrees,
    // (1 + 0, 2 + 2) = (1, 4).
    const float rim[4][2] = {{3, 2}, {1, 4}, {-1, 2}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(v[i + 1].x, rim[i][0], 1e-5);
        EXPECT_NEAR(v[i + 1].y, rim[i][1], 1e-5);
        EXPECT_EQ(v[i + 1].z, 3.0f);
        EXPECT_EQ(v[i + 1].nz, -1.0f);
    }
    EXPECT_EQ(v[0].u, 0.5f);          // uvMode 1: the centre of the unit square
    EXPECT_NEAR(v[2].v, 0.0f, 1e-6);  // 0.5 - sin(90 degrees) / 2
    // The rim does not repeat its first point as the cylinder's does, so the last triangle returns
    // to vertex 1.
    EXPECT_EQ(Indices(g), (std::vector<uint16_t>{0, 2, 1, 0, 3, 2, 0, 4, 3, 0, 1, 4}));

    // Order is left, top, right, bottom with y upward: vertex 1 takes entries 0 and 3, vertex 2
    // entries 2 and 1.
    const float rect[4] = {-2, 3, 4, -1};
    for (uint32_t layout : {0u, 1u, 2u}) {
        GrGeoset* r = ModelGeoset(Hold(GrBuildRectModel(rect, layout, 7, m)));
        auto q = Vertices(r);
        ASSERT_EQ(q.size(), 4u);
        EXPECT_EQ(q[1].x, -2.0f);  // left-bottom
        EXPECT_EQ(q[1].y, -1.0f);
        EXPECT_EQ(q[2].z, 7.0f);
        // Layout 1 spans 0 to 1 with v rising from the bottom; at the two corners checked, 0 and 2
        // both span -1 to 1 with v rising from the top.
        const float lo = layout == 1 ? 0.0f : -1.0f;
        EXPECT_EQ(q[1].u, lo);
        EXPECT_EQ(q[1].v, layout == 1 ? 0.0f : 1.0f);
        EXPECT_EQ(q[2].u, 1.0f);  // right-top
        EXPECT_EQ(q[2].v, layout == 1 ? 1.0f : -1.0f);
        EXPECT_EQ(Indices(r), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
        // The geoset family's rectangle is the same quad.
        GrGeoset* d = GrGeosetResolve(Hold(GrGeosetCreateRect(rect, layout, 7)));
        auto e = Vertices(d);
        ASSERT_EQ(e.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(e[i].x, q[i].x);
            EXPECT_EQ(e[i].y, q[i].y);
            EXPECT_EQ(e[i].u, q[i].u);
            EXPECT_EQ(e[i].v, q[i].v);
        }
        EXPECT_EQ(Indices(d), Indices(r));
    }
}

TEST_F(GrPrimTest, SolidColoursByAlpha) {
    struct Case {
        uint8_t color[4];  // B, G, R, A
        uint32_t format, op;
    } cases[] = {
        {{10, 200, 30, 0}, IMG_FORMAT_DXT1, 7},
        {{0, 0, 255, 254}, IMG_FORMAT_DXT5, 7},
        {{0, 0, 255, 255}, IMG_FORMAT_DXT1, 0},
    };
    for (const Case& c : cases) {
        // Room for the larger format: DXT1 fills 8 bytes, DXT5 all 16.
        uint8_t block[16] = {};
        EXPECT_EQ(GrBuildSolidBlock(c.color, block), c.format);
        uint32_t pixels[16];
        if (c.color[3] == 0) {
            // Equal end colours put a DXT1 block in its three-colour mode, where index 3 means
            // transparent; all bits set gives both.
            for (int i = 0; i < 8; ++i) EXPECT_EQ(block[i], 0xFF);
        } else if (c.format == IMG_FORMAT_DXT5) {
            // Both end alphas 254, every index 0; then opaque red (565 0xF800).
            const uint8_t alpha[8] = {254, 254, 0, 0, 0, 0, 0, 0};
            EXPECT_EQ(std::memcmp(block, alpha, 8), 0);
            ImgDxtDecodeBlock(pixels, block + 8, 1, 0);
            // The colour half of a DXT5 block says nothing about its alpha, so the top byte is
            // masked off.
            EXPECT_EQ(pixels[5] & 0xFFFFFF, 0xFF0000u);
        } else {
            ImgDxtDecodeBlock(pixels, block, 1, 0);
            EXPECT_EQ(pixels[9], 0xFFFF0000u);
        }
        HGrMaterial m = KeepMat(GrMatCreateSolidColor(c.color, 0x3E0, 0));
        auto* desc = static_cast<GrMatLayerDesc*>(Mat(m)->description);
        ASSERT_EQ(desc->ops.Count(), 1u);
        EXPECT_EQ(desc->ops[0], c.op);
        EXPECT_EQ(Mat(m)->textureSet->textures.Count(), 1u);
    }
    HGrTexture t = Keep(GrTextureCreateSolidColor(cases[1].color, 1));  // bit 0 is ignored
    // The chain is still whole, 4, 2 and 1 texels a side, despite the flag.
    Desc d = Describe(t);
    EXPECT_EQ(d.w, 4u);
    EXPECT_EQ(d.levels, 3u);
    HHandle cube = Keep(GrTextureCubeCreateSolidColor(cases[2].color, 0));
    EXPECT_EQ(GrTextureGetKind(GrTextureGetRef(cube)), 2u);
}

TEST_F(GrPrimTest, ModelListBoundsAroundAPoint) {
    const uint8_t white[4] = {255, 255, 255, 255};
    HGrMaterial m = KeepMat(GrMatCreateSolidColorPlain(white));
    // A box from (0, 0, 0) to (2, 4, 6): centre (1, 2, 3), half sizes (1, 2, 3).
    const Vector3 mn{0, 0, 0}, mx{2, 4, 6};
    HGrGeoset g = Hold(GrBuildBoxGeoset(&mn, &mx));
    HGrModel a = Hold(GrModelCreate(1, &g, &m, nullptr, nullptr));
    HGrModel b = Hold(GrModelCreate(1, &g, &m, nullptr, nullptr));
    // b stands 10 units along x and 4 up (z - 4).
    GrTransPush(GR_STACK_WORLD);
    const Vector3 offset{10, 0, -4};
    // Starting from identity keeps whatever the stack held before out of b's placement.
    GrTransIdentity(GR_STACK_WORLD);
    GrTransTranslate(GR_STACK_WORLD, &offset);
    // b takes the world matrix at this call, so the pop that follows does not move it back.
    GrModelSetTransform(b, 0);
    GrTransPop(GR_STACK_WORLD, 1);

    // From the box's middle: the half diagonal across, sqrt(1 + 4).
    const Vector2 middle{1, 2};
    // No radius is negative, so -1 shows whether an output was written.
    float radius = -1.0f, z[2] = {-1.0f, -1.0f};
    GrModelListGetBounds(&a, 1, &middle, &radius, z);
    EXPECT_NEAR(radius, std::sqrt(5.0f), 1e-4f);
    EXPECT_NEAR(z[0], 0.0f, 1e-4f);
    EXPECT_NEAR(z[1], 6.0f, 1e-4f);
    // Both, from the origin: b's centre (11, 2) is sqrt(125) away; z from -4 to 6.
    const HGrModel both[2] = {a, b};
    const Vector2 origin{0, 0};
    GrModelListGetBounds(both, 2, &origin, &radius, z);
    // Per part, the radius is the distance to its centre plus its half diagonal, and the largest
    // wins: about 13.42 for b against 4.47 for a. It bounds b's far corner (12, 4), 12.65 away,
    // without touching it.
    EXPECT_NEAR(radius, std::sqrt(125.0f) + std::sqrt(5.0f), 1e-3f);
    EXPECT_NEAR(z[0], -4.0f, 1e-4f);
    EXPECT_NEAR(z[1], 6.0f, 1e-4f);
    // Hidden parts and an empty list leave the outputs alone.
    GrModelSetVisible(a, 0);
    radius = -1.0f;
    GrModelListGetBounds(&a, 1, &origin, &radius, z);
    EXPECT_EQ(radius, -1.0f);
    GrModelListGetBounds(nullptr, 0, &origin, &radius, z);
    EXPECT_EQ(radius, -1.0f);
}

}  // namespace
}  // namespace grmat_test
