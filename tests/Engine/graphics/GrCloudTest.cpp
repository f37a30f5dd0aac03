#include "Engine/graphics/GrCloud.h"

#include <cmath>

#include "Base/rtl/Random.h"
#include "Engine/graphics/GrDdi.h"
#include "Engine/graphics/GrEffect.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrMatrix.h"
#include "Engine/graphics/GrModel.h"
#include "GrMatTestMaterial.h"
#include "GrTestUtil.h"

namespace {

const float kZero3[3] = {0, 0, 0};
const float kZero2[2] = {0, 0};
const float kMass[2] = {1, 1};

class GrCloudTest : public GrTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        GrCloudInit();
        RandomRand15Seed(1);
    }
    void TearDown() override {
        for (HGrCloud c : m_clouds) HandleClose(c);
        GrCloudShutdown();
        GrTest::TearDown();
    }
    HGrCloud Make(float lifeMin, float lifeMax, uint32_t flags = 0) {
        const float life[2] = {lifeMin, lifeMax};
        HGrCloud c = GrCloudCreate(0, kZero3, 1.0f, kZero3, 0, life, 0, nullptr, flags);
        if (c) m_clouds.push_back(c);
        return c;
    }
    int32_t AddEmitter(HGrCloud c, float interval) {
        return GrCloudAddEmitter(c, GR_CLOUD_SEGMENT, interval, kZero2, kZero3, kZero2, kZero2,
                                 kZero2, kMass);
    }
    // The emitter's transform: a translation.
    void Place(HGrCloud c, float x, float y, float z) {
        GrTransform t;
        GrMatrixIdentity(&t);
        t.rows[0][3] = x;
        t.rows[1][3] = y;
        t.rows[2][3] = z;
        GrTransLoad(GR_STACK_WORLD, &t);
        GrCloudSetEmitterTransform(c, 0);
    }
    uint32_t Update(HGrCloud c, float seconds) {
        const uint32_t on = 1;
        return GrCloudUpdate(c, nullptr, seconds, 1, &on);
    }
    std::vector<HGrCloud> m_clouds;
};

TEST_F(GrCloudTest, TablesSampleSixtyTimesASecondUpToTwoHundredFiftySix) {
    // n = min(256, floor(life x 60) + 1), samplesPerSecond = (n - 1) / life:
    // 2 s -> 121 and 60; 10 s -> 256 and 255 / 10 = 25.5.
    const float times[2] = {0, 2};
    const uint8_t colors[8] = {0, 0, 0, 0, 200, 100, 50, 255};
    HGrCloud two = Make(1, 2), ten = Make(5, 10);
    ASSERT_TRUE(GrCloudSetColorKeys(two, 2, times, colors));
    ASSERT_TRUE(GrCloudSetColorKeys(ten, 2, times, colors));
    EXPECT_EQ(GrCloudResolve(two)->colors.Count(), 121u);
    EXPECT_EQ(GrCloudResolve(two)->samplesPerSecond, 60.0f);
    EXPECT_EQ(GrCloudResolve(ten)->colors.Count(), 256u);
    EXPECT_EQ(GrCloudResolve(ten)->samplesPerSecond, 25.5f);
    // Entry 60 of the 2 s table is age 1, halfway: B 100, G 50, R 25, A 127
    // (127.5 truncated); past the last key the last colour holds.
    EXPECT_EQ(GrCloudResolve(two)->colors[60], 0x7F193264u);
    EXPECT_EQ(GrCloudResolve(two)->colors[120], 0xFF3264C8u);

    // Size keys resize the colour table to theirs.
    HGrCloud c = Make(1, 2);
    const float sizes[2] = {1, 3};
    ASSERT_TRUE(GrCloudSetSizeKeys(c, 2, times, sizes));
    EXPECT_EQ(GrCloudResolve(c)->sizes.Count(), 121u);
    EXPECT_EQ(GrCloudResolve(c)->colors.Count(), 121u);
    EXPECT_EQ(GrCloudResolve(c)->sizes[60], 2.0f);
    EXPECT_EQ(GrCloudResolve(c)->size, 3.0f);
}

TEST_F(GrCloudTest, EmitterReleasesAlongItsPathAtTheInterval) {
    HGrCloud c = Make(1, 1);
    ASSERT_EQ(AddEmitter(c, 0.1f), 0);
    GrCloud* cloud = GrCloudResolve(c);
    Update(c, 0);  // the cloud counts as updated: the next transform is a move
    Place(c, 10, 0, 0);
    cloud->emitters[0].timer = 0;
    Update(c, 0.25f);
    // Releases at s = (0.25 - 0.15) / 0.25 = 0.4 and (0.25 - 0.05) / 0.25 = 0.8
    // on the Hermite path from 0 (speed 0) to 10 (speed 40 x 0.25 = 10):
    // P(s) = 20 s^2 - 10 s^3: P(0.4) = 2.56, P(0.8) = 7.68.
    ASSERT_EQ(cloud->particles.Count(), 2u);
    EXPECT_NEAR(cloud->particles[0].position.x, 2.56f, 1e-4f);
    EXPECT_NEAR(cloud->particles[1].position.x, 7.68f, 1e-4f);
    EXPECT_NEAR(cloud->particles[0].age, 0.15f, 1e-6f);
    EXPECT_NEAR(cloud->emitters[0].timer, 0.05f, 1e-6f);

    // dt 0.05 from 0.05 on the timer: a release every second update.
    std::vector<uint32_t> counts;
    for (int k = 0; k < 4; ++k) {
        Update(c, 0.05f);
        counts.push_back(cloud->particles.Count());
    }
    EXPECT_EQ(counts, (std::vector<uint32_t>{3, 3, 4, 4}));
}

// A mesh emitter with a model releases at the vertices of the model's part
// (here the three corners of one triangle), wherever the emitter is; the
// model is held until the emitter goes.
TEST_F(GrCloudTest, MeshEmitterReleasesAtTheModelsVertices) {
    GrDdiCallbacksInit();
    GrMatInternInit();
    GrModelInit();
    const float v[9] = {-1, -1, 5, 1, -1, 5, 0, 1, 5};
    const uint16_t ix[3] = {0, 1, 2};
    HGrGeoset g = GrGeosetCreate(3, 0x1, v, 3, ix, 0);
    HGrMaterial mat = GrTestMaterial(3, 1);
    HGrModel model = GrModelCreate(1, &g, &mat, nullptr, nullptr);
    ASSERT_NE(model, nullptr);
    const uint32_t refs = GrModelResolve(model)->RefCount();

    HGrCloud c = Make(1, 1);
    ASSERT_EQ(
        GrCloudAddEmitter(c, GR_CLOUD_MESH, 0.1f, kZero2, kZero3, kZero2, kZero2, kZero2, kMass),
        0);
    const uint32_t list[1] = {0};
    GrCloudSetEmitterModel(c, 0, model, 1, list);
    EXPECT_EQ(GrModelResolve(model)->RefCount(), refs + 1);
    Place(c, 100, 0, 0);
    Update(c, 0);
    GrCloudResolve(c)->emitters[0].timer = 0;
    Update(c, 0.25f);
    const GrCloud* cloud = GrCloudResolve(c);
    ASSERT_EQ(cloud->particles.Count(), 2u);
    for (const GrCloudParticle& q : cloud->particles) {
        bool atCorner = false;
        for (int k = 0; k < 3; ++k)
            atCorner = atCorner || (q.position.x == v[3 * k] && q.position.y == v[3 * k + 1] &&
                                    q.position.z == v[3 * k + 2]);
        EXPECT_TRUE(atCorner) << q.position.x << " " << q.position.y << " " << q.position.z;
    }
    // Stopping lets the model go.
    GrCloudStop(c);
    EXPECT_EQ(GrModelResolve(model)->RefCount(), refs);
    HandleClose(model);
    HandleClose(g);
    HandleClose(mat);
    GrModelShutdown();
    GrMatInternShutdown();
}

TEST_F(GrCloudTest, ALongUpdateReleasesOnlyTheLastLifetime) {
    // Lifetime 3 s, interval 0.1 s, 100 s at once: the timer (100.1) is cut
    // by round(97.1 / 0.1) = 971 intervals to 3.0 (float32 replay in Python:
    // 30 releases), not 1000.
    HGrCloud c = Make(3, 3);
    AddEmitter(c, 0.1f);
    EXPECT_EQ(Update(c, 100.0f), 1u);
    EXPECT_EQ(GrCloudResolve(c)->particles.Count(), 30u);
    // Every particle is younger than its 3 s lifetime.
    float left = GrCloudStop(c);
    EXPECT_GT(left, 2.9f);
    EXPECT_LE(left, 3.0f);
    EXPECT_EQ(GrCloudResolve(c)->emitters.Count(), 0u);
    EXPECT_EQ(Update(c, 3.1f), 0u);
}

TEST_F(GrCloudTest, AHugeUpdateOnATinyIntervalStaysBounded) {
    // 1000 s on an emitter of interval 1e-7 and lifetime 1e-3: the cut by
    // whole intervals loses all precision in float (1000 has an ulp of 6e-5),
    // yet at most one lifetime of releases (1e-3 / 1e-7 = 10000) is made.
    HGrCloud c = Make(1e-3f, 1e-3f);
    ASSERT_EQ(AddEmitter(c, 1e-7f), 0);
    Update(c, 1000.0f);
    EXPECT_LE(GrCloudResolve(c)->particles.Count(), 10001u);
    EXPECT_GE(GrCloudResolve(c)->particles.Count(), 9000u);
}

TEST_F(GrCloudTest, KillAndBouncePlanes) {
    // A particle at z = 0 falling at 10 per second onto the plane z = -1
    // (normal +z, d = 1), stepped by 0.2 s: it would reach z = -2.
    const float plane[4] = {0, 0, 1, 1};
    const float half = 0.5f;
    for (uint32_t mode : {GR_CLOUD_KILL, GR_CLOUD_BOUNCE}) {
        HGrCloud c = Make(10, 10);
        ASSERT_TRUE(GrCloudSetPlanes(c, 1, plane, &mode, &half));
        GrCloudParticle q{};
        q.velocity = {0, 0, -10};
        q.lifetime = 10;
        GrCloudResolve(c)->particles.Append(q);
        Update(c, 0.2f);
        const Array<GrCloudParticle>& p = GrCloudResolve(c)->particles;
        if (mode == GR_CLOUD_KILL) {
            EXPECT_EQ(p.Count(), 0u);
            continue;
        }
        // Crossing at f = 1 / (1 + 1) = 0.5 (z = -1), reflected to +10, halved
        // to 5, then 5 x (0.5 x 0.2) = 0.5 further: z = -0.5.
        ASSERT_EQ(p.Count(), 1u);
        EXPECT_NEAR(p[0].position.z, -0.5f, 1e-5f);
        EXPECT_NEAR(p[0].velocity.z, 5.0f, 1e-5f);
    }
}

TEST_F(GrCloudTest, FlipbookFrameIsRateTimesAgeModCount) {
    HGrCloud c = Make(10, 10);
    EXPECT_FALSE(GrCloudSetFlipbook(c, 0, 4, 0, 4, 10));
    EXPECT_FALSE(GrCloudSetFlipbook(c, 4, 0, 0, 4, 10));
    EXPECT_FALSE(GrCloudSetFlipbook(c, 4, 4, 0, 0, 10));
    EXPECT_EQ(GrCloudResolve(c)->flipbook, nullptr);
    // 4 x 4 cells, first 2, 4 frames, 10 per second. Age 0.52: round(5.2) = 5,
    // 5 mod 4 = frame 1 = cell 3: column 3, row 0, u from 0.75 to 1.
    ASSERT_TRUE(GrCloudSetFlipbook(c, 4, 4, 2, 4, 10));
    GrCloudParticle q{};
    q.age = 0.52f;
    q.lifetime = 10;
    GrCloud* cloud = GrCloudResolve(c);
    cloud->particles.Append(q);
    ASSERT_EQ(cloud->GetVertexCount(), 4u);
    ASSERT_EQ(cloud->GetIndexCount(), 6u);
    struct V {
        float x, y, z;
        uint32_t color;
        float u, v;
    } out[4];
    uint16_t idx[6];
    GrTransform identity;
    GrMatrixIdentity(&identity);
    GrCamera camera;
    camera.view = identity;
    uint32_t pre = 0;
    cloud->OutputVertices(4, out, 265, 6, idx, &identity, &camera, &pre, 0x2000);
    EXPECT_EQ(pre, 1u);
    EXPECT_EQ(out[0].u, 0.75f);
    EXPECT_EQ(out[0].v, 0.0f);
    EXPECT_EQ(out[2].u, 1.0f);
    EXPECT_EQ(out[2].v, 0.25f);
    // Draw flag 0x2000 halves every channel: 0xFF -> 0x7F.
    EXPECT_EQ(out[0].color, 0x7F7F7F7Fu);
    const uint16_t expect[6] = {0, 1, 3, 3, 1, 2};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(idx[k], expect[k]);
}

TEST_F(GrCloudTest, RefusesBadRecords) {
    const float badLife[2] = {0, 1}, swapped[2] = {2, 1};
    EXPECT_EQ(GrCloudCreate(0, kZero3, 1, kZero3, 0, badLife, 0, nullptr, 0), nullptr);
    EXPECT_EQ(GrCloudCreate(0, kZero3, 1, kZero3, 0, swapped, 0, nullptr, 0), nullptr);
    const float life[2] = {1, 2};
    EXPECT_EQ(GrCloudCreate(0, kZero3, 1, kZero3, 0, life, 1.0f, nullptr, 0), nullptr);

    HGrCloud c = Make(1, 2);
    const float zeroMass[2] = {0, 1}, minAboveMax[2] = {3, 1};
    EXPECT_EQ(GrCloudAddEmitter(c, 5, 0.1f, kZero2, kZero3, kZero2, kZero2, kZero2, kMass), -1);
    EXPECT_EQ(GrCloudAddEmitter(c, 0, 0, kZero2, kZero3, kZero2, kZero2, kZero2, kMass), -1);
    EXPECT_EQ(GrCloudAddEmitter(c, 0, 0.1f, kZero2, kZero3, kZero2, kZero2, kZero2, zeroMass), -1);
    EXPECT_EQ(GrCloudAddEmitter(c, 0, 0.1f, minAboveMax, kZero3, kZero2, kZero2, kZero2, kMass),
              -1);
    // A million releases per lifetime cannot be drawn with 16-bit indices.
    EXPECT_EQ(GrCloudAddEmitter(c, 0, 1e-6f, kZero2, kZero3, kZero2, kZero2, kZero2, kMass), -1);
    EXPECT_EQ(GrCloudResolve(c)->emitters.Count(), 0u);

    const float plane[4] = {0, 0, 1, 0}, damping = 0;
    const uint32_t badMode = 4;
    EXPECT_FALSE(GrCloudSetPlanes(c, 1, plane, &badMode, &damping));
    const float t = 0;
    const uint8_t col[4] = {1, 2, 3, 4};
    EXPECT_FALSE(GrCloudSetColorKeys(c, 0, &t, col));
    EXPECT_FALSE(GrCloudSetSizeKeys(c, 0, &t, &t));
    // One colour key and no size keys: that colour at every age.
    EXPECT_TRUE(GrCloudSetColorKeys(c, 1, &t, col));
    EXPECT_EQ(GrCloudResolve(c)->colors.Count(), 1u);
    EXPECT_EQ(GrCloudResolve(c)->colors[0], 0x04030201u);
}

// Keys as far apart as floats go (-3e38 and 3e38 s) overflow a float
// difference: the weights are 1/2, 2/3 and 5/6 at ages 0, 1e38 and 2e38
// (by hand), never zero or not a number.
TEST(GrEffectKeys, FarApartKeysBlendByTheirTrueWeights) {
    const float times[2] = {-3e38f, 3e38f};
    const uint8_t colors[8] = {0, 0, 0, 0, 255, 255, 255, 255};
    Array<uint32_t> out;
    GrEffectSampleColors(&out, 3, 1e-38f, 2, times, colors);
    ASSERT_EQ(out.Count(), 3u);
    EXPECT_EQ(out[0], 0x7F7F7F7Fu);
    EXPECT_EQ(out[1], 0xAAAAAAAAu);
    EXPECT_EQ(out[2], 0xD4D4D4D4u);
    uint32_t k = 9;
    float w = -1;
    GrEffectFindKey(2, times, NAN, &k, &w);
    EXPECT_EQ(k, 0u);
    EXPECT_TRUE(w >= 0.0f && w <= 1.0f) << w;
}

}  // namespace
