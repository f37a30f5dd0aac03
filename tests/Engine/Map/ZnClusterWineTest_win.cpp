// Groundcover clusters on the Direct3D 9 device under the test display (Wine
// over Mesa): the cluster programs against Wine's assembler; the shader
// material sways a sprite with the wind and lights it from its terrain
// chunk's light texture; with the device's shader flags cleared the
// fixed-function material draws it still and unlit.
//
// Two sprites (32 x 32 quads standing on the ground, white) face an
// orthographic camera that looks along +y, one pixel a unit: A at x = -32,
// B at x = 32, each its own cluster. Their sway weight (coordinate set 1's
// u) is 0 at the foot and 1 at the top, and each stands where x + y = 0, so
// the top moves by 16 cos(phase) along x. The light texture's left half is
// lit (alpha 0), its right half shadowed (alpha 255); A's chunk puts A at
// u = 0.1 (lit), B's puts B at u = 0.9 (shadowed).

#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "../graphics/DxCommon/GrDxAssemble.h"
#include "Base/rtl/Handle.h"
#include "Engine/Map/ZnTypes.h"
#include "Engine/graphics/Dx8/DxDdi.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrDx9TestDevice_win.h"
#include "Engine/graphics/GrFvf.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrMatConst.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/Img/ImgFmt.h"

namespace {

#define ZN_CLUSTER_PROGRAM_LISTINGS
#include "Engine/Map/ZnClusterPrograms.inc"

constexpr uint32_t kSize = 128;
constexpr GrColor kClear = 0xFF000000u;
constexpr float kPi = 3.14159265f;

template <size_t N>
void pExpectAssembles(const uint32_t (&tokens)[N], const char* text) {
    std::vector<uint32_t> want(tokens, tokens + N);
    EXPECT_EQ(RecAssembleNoComments(text), want) << text;
}

TEST(ZnClusterWineTest, ProgramsMatchTheAssembler) {
    pExpectAssembles(kZnVsAnimatedImage, kZnVsAnimatedImageText);
    pExpectAssembles(kZnVsPlainImage, kZnVsPlainImageText);
    pExpectAssembles(kZnVsProgram, kZnVsProgramText);
    pExpectAssembles(kZnPsProgram, kZnPsProgramText);
}

// Position, normal, set 0 (atlas), set 1 (u: the sway weight).
HGrGeoset pSwayingQuad() {
    const float v[4][10] = {{-16, 0, 0, 0, 0, -1, 0, 1, 0, 0},
                            {-16, 0, -32, 0, 0, -1, 0, 0, 1, 0},
                            {16, 0, 0, 0, 0, -1, 1, 1, 0, 0},
                            {16, 0, -32, 0, 0, -1, 1, 0, 1, 0}};
    const uint16_t ix[6] = {0, 1, 2, 2, 1, 3};
    return GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEX0 | (GR_FVF_TEX0 << 1), v,
                          6, ix, 0);
}

// 8 x 8 texels: the left half of colour left, the right half of right.
HGrTexture pTexture(uint32_t left, uint32_t right) {
    uint32_t argb[64];
    for (uint32_t i = 0; i < 64; ++i) argb[i] = (i % 8) < 4 ? left : right;
    const uint32_t size[2] = {8, 8};
    const void* level[2] = {argb, nullptr};
    return GrTextureCreate(level, IMG_FORMAT_ARGB8888, size, 1, 0);
}

void pSetConst(const char* name, float a, float b, float c, float d) {
    const float v[4] = {a, b, c, d};
    GrDevSetConstant(nullptr, GrMatConstGetId(name), v);
}

struct Sprite {
    HGrModel model = nullptr;
    ZoneCluster cluster{};
};

// A cluster of one swaying sprite at (x, y) over the map's atlas and the
// light texture, its chunk offsets giving u = 0.1 or 0.9 at the sprite.
void pBuild(ZoneMap* map, HGrGeoset quad, HGrTexture light, float x, float y, float u, Sprite* s) {
    ZoneCluster& c = s->cluster;
    c.offsetX = u * 3072.0f - x;
    c.offsetY = 0.0f;
    HGrMaterial m = ZnClusterMaterial(map, light, true, &c.flags);
    ASSERT_NE(m, nullptr);
    const float row0[1][4] = {{1, 0, 0, x}}, row1[1][4] = {{0, 1, 0, y}},
                row2[1][4] = {{0, 0, 1, 0}};
    const float texU[1][3] = {{1, 0, 0}}, texV[1][3] = {{0, 1, 0}};
    s->model = GrModelCreateMerged(1, &quad, m, row0, row1, row2, texU, texV, 0x120);
    HandleClose(m);
    ASSERT_NE(s->model, nullptr);
    c.model = s->model;
    GrDx9TestModelPlace(s->model, {0, 0, 0});
}

// Lit pixels: the sprite's rows and, per row, the mean column and brightness.
struct Row {
    uint32_t count = 0;
    double column = 0, green = 0;
};
std::vector<Row> pRows(const std::vector<uint32_t>& pixels, uint32_t x0, uint32_t x1) {
    std::vector<Row> rows(kSize);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = x0; x < x1; ++x) {
            const uint32_t p = pixels[y * kSize + x];
            const uint32_t g = (p >> 8) & 0xFF;
            if (g < 24) continue;
            ++rows[y].count;
            rows[y].column += x;
            rows[y].green += g;
        }
    for (Row& r : rows)
        if (r.count) r.column /= r.count, r.green /= r.count;
    return rows;
}

// The mean column of the first and the last n rows that hold the sprite.
void pTopAndFoot(const std::vector<Row>& rows, uint32_t n, double* top, double* foot,
                 double* brightness) {
    std::vector<uint32_t> lit;
    for (uint32_t y = 0; y < kSize; ++y)
        if (rows[y].count >= 4) lit.push_back(y);
    ASSERT_GE(lit.size(), 2 * n) << "the sprite is not drawn";
    *top = *foot = *brightness = 0;
    for (uint32_t i = 0; i < n; ++i) {
        *top += rows[lit[i]].column / n;
        *foot += rows[lit[lit.size() - 1 - i]].column / n;
    }
    for (uint32_t y : lit) *brightness += rows[y].green / static_cast<double>(lit.size());
}

class ZnClusterDraw : public ::testing::Test {
protected:
    virtual void InitBackEnd() { GrDx9TestInit(); }
    void SetUp() override {
        InitBackEnd();
        ASSERT_NO_FATAL_FAILURE(GrDx9TestDeviceCreate(&m_dev, kSize, kSize));
        m_map.atlas = pTexture(0xFFFFFFFFu, 0xFFFFFFFFu);
        m_light = pTexture(0x00FFFFFFu, 0xFFFFFFFFu);
        m_quad = pSwayingQuad();
        pSetConst("lightDiffusePlusAmbient", 1.0f, 1.0f, 1.0f, 1.0f);
        pSetConst("lightAmbient", 0.25f, 0.25f, 0.25f, 1.0f);
        // Looking along +y at the sprites' middle height, 128 units across.
        const Vector3 eye{0, -500, -16}, target{0, 0, -16}, up{0, 0, -1};
        const float window[4] = {-64, -64, 64, 64};
        GrTransIdentity(GR_STACK_PROJECTION);
        GrTransOrtho(GR_STACK_PROJECTION, window, 1000.0f);
        GrTransIdentity(GR_STACK_VIEW);
        GrTransLookAt(GR_STACK_VIEW, &eye, &target, &up);
    }
    void TearDown() override {
        for (Sprite* s : {&m_a, &m_b})
            if (s->model) HandleClose(s->model);
        for (HHandle h : {m_quad, m_light, m_map.atlas})
            if (h) HandleClose(h);
        m_map.atlas = nullptr;
        GrDx9TestShutdown(m_dev);
    }
    void Build() {
        ASSERT_NO_FATAL_FAILURE(pBuild(&m_map, m_quad, m_light, -32.0f, 32.0f, 0.1f, &m_a));
        ASSERT_NO_FATAL_FAILURE(pBuild(&m_map, m_quad, m_light, 32.0f, -32.0f, 0.9f, &m_b));
    }
    // The shader clusters at phases 0, pi / 2, pi and 3 pi: the sway and the
    // chunks' light (below).
    void ExpectSwayAndLight();
    // A frame at the sway phase (set through the animation step).
    std::vector<uint32_t> Frame(float phase) {
        m_map.phase = 0.0f;
        ZnAnimate(&m_map, phase, 1.0f);
        const HGrModel models[2] = {m_a.model, m_b.model};
        for (Sprite* s : {&m_a, &m_b})
            if (s->cluster.flags & 2u) ZnClusterTexMove(&s->cluster);
        return GrDx9TestClearDrawRead(m_dev, kClear, kSize, kSize,
                                      [&] { GrDevDrawModels(m_dev, 2, models, 0); });
    }
    HGrDevice m_dev = nullptr;
    ZoneMap m_map;
    HGrTexture m_light = nullptr;
    HGrGeoset m_quad = nullptr;
    Sprite m_a, m_b;
};

void ZnClusterDraw::ExpectSwayAndLight() {
    // The shader form, swaying: cluster flags 1 and 2.
    EXPECT_EQ(m_a.cluster.flags, 3u);
    EXPECT_EQ(m_b.cluster.flags, 3u);
    // Phase 0: cos 1, the top 16 units toward +x (toward B); pi / 2: cos 0,
    // upright; pi: 16 units the other way. The top rows' weights lie between
    // 1 and 0.81 (mean 29 / 32), the foot rows' between 0 and 0.19 (mean 3 / 32): their
    // mean columns lie 16 x 26 / 32 = 13 units apart.
    const struct {
        float phase;
        double shift;
    } cases[] = {{0.0f, 16.0}, {kPi / 2, 0.0}, {kPi, -16.0}, {2 * kPi + kPi, -16.0}};
    double litA = 0, litB = 0;
    for (const auto& k : cases) {
        const std::vector<uint32_t> px = Frame(k.phase);
        double topA, footA, topB, footB;
        ASSERT_NO_FATAL_FAILURE(pTopAndFoot(pRows(px, 0, kSize / 2), 6, &topA, &footA, &litA));
        ASSERT_NO_FATAL_FAILURE(pTopAndFoot(pRows(px, kSize / 2, kSize), 6, &topB, &footB, &litB));
        // B stands to the +x side of A on the screen.
        const double toward = (footB - footA) > 0 ? 1.0 : -1.0;
        ASSERT_GT(std::fabs(footB - footA), 40.0);
        for (double moved : {(topA - footA) * toward, (topB - footB) * toward}) {
            EXPECT_NEAR(moved, 0.8125 * k.shift, 3.0) << "phase " << k.phase;
        }
    }
    // A takes the lit texel (white x 1), B the shadowed one (white x 0.25).
    EXPECT_GT(litA, 220.0);
    EXPECT_NEAR(litB, 64.0, 16.0);
}

TEST_F(ZnClusterDraw, ShaderSpritesSwayWithThePhaseAndTakeTheirChunksLight) {
    ASSERT_NO_FATAL_FAILURE(Build());
    // Direct3D 9 takes the material images.
    EXPECT_EQ(m_map.materialFlags, 1u);
    ExpectSwayAndLight();
}

TEST_F(ZnClusterDraw, WithoutShadersTheSpritesDrawStillAndUnlit) {
    GrDevClearDeviceFlags(m_dev, 0x1000 | 0x100000);
    ASSERT_NO_FATAL_FAILURE(Build());
    EXPECT_EQ(m_a.cluster.flags, 0u);
    EXPECT_EQ(m_b.cluster.flags, 0u);
    const std::vector<uint32_t> first = Frame(0.0f), second = Frame(kPi);
    EXPECT_EQ(first, second);
    double top, foot, lit;
    for (uint32_t half : {0u, 1u}) {
        ASSERT_NO_FATAL_FAILURE(pTopAndFoot(pRows(first, half * kSize / 2, (half + 1) * kSize / 2),
                                            6, &top, &foot, &lit));
        EXPECT_NEAR(top, foot, 1.0);
        EXPECT_GT(lit, 220.0);  // the atlas as it is, no light texture
    }
}

// Direct3D 8 runs none of the images' techniques but has the program form
// (device flag 0x80): the cluster programs, prepared once, sway and light
// the sprites as the images do on Direct3D 9.
class ZnClusterDraw8 : public ZnClusterDraw {
protected:
    void InitBackEnd() override {
        static const GrBackEnds kDx8 = {DxDdiExecute, nullptr};
        GrDxTestInit(&kDx8);
    }
};

TEST_F(ZnClusterDraw8, OnDirect3D8TheProgramsSwayAndLightTheSprites) {
    ASSERT_EQ(GrDevGetBackEnd(m_dev), 2u);
    ASSERT_NE(GrDevGetSetting(nullptr, 18) & 0x80, 0u);
    ASSERT_NO_FATAL_FAILURE(Build());
    EXPECT_EQ(m_map.materialFlags, 2u);  // prepared, and works
    ExpectSwayAndLight();
}

}  // namespace
