#include "Engine/model/MdlFx.h"

#include <cmath>
#include <cstdio>

#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrLight.h"
#include "Engine/graphics/GrLightning.h"
#include "Engine/graphics/GrStreak.h"
#include "MdlGrFixture.h"

namespace {

TEST(MdlFxTables, FileValuesBecomeEngineValues) {
    // The file's emitter shapes 3 and 4 are the engine's 4 and 3; values
    // outside a table take its last column.
    struct Case {
        uint32_t file, emitter, endpoint, light;
    } cases[] = {
        {0, GR_CLOUD_RING, 0, 1},   {1, GR_CLOUD_SEGMENT, 1, 0},   {2, GR_CLOUD_MESH, 2, 1},
        {3, GR_CLOUD_BALL, 0, 1},   {4, GR_CLOUD_RECTANGLE, 0, 1}, {7, GR_CLOUD_BALL, 0, 1},
        {255, GR_CLOUD_BALL, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pModelEmitterShape(c.file), c.emitter) << c.file;
        EXPECT_EQ(pModelEndpointShape(c.file), c.endpoint) << c.file;
        EXPECT_EQ(pModelLightType(static_cast<uint8_t>(c.file)), c.light) << c.file;
    }
    EXPECT_EQ(pModelEmitterShape(0xFFFFFFFF), uint32_t(GR_CLOUD_BALL));
}

class MdlFxTest : public MdlGrTest {};

TEST_F(MdlFxTest, CloudsGetTheirRecordsAndEmittersWithShapesSwapped) {
    auto [g, a] = Load(0xF001, "fx-all");
    Array<ModelCloudSlot> clouds;
    ASSERT_TRUE(pModelBuildClouds(g, a, &clouds));
    ASSERT_EQ(clouds.Count(), 2u);
    // Emitters 1-3 (file shapes 3, 4, 7) belong to cloud 0, emitter 4
    // (shape 0) to cloud 1.
    const uint32_t expected[2][3] = {{GR_CLOUD_BALL, GR_CLOUD_RECTANGLE, GR_CLOUD_BALL},
                                     {GR_CLOUD_RING}};
    const uint32_t counts[2] = {3, 1};
    for (uint32_t c = 0; c < 2; ++c) {
        EXPECT_EQ(clouds[c].enabled, 1u);
        GrCloud* cloud = GrCloudResolve(clouds[c].cloud);
        ASSERT_NE(cloud, nullptr);
        ASSERT_EQ(cloud->emitters.Count(), counts[c]);
        for (uint32_t e = 0; e < counts[c]; ++e) {
            EXPECT_EQ(cloud->emitters[e].kind, expected[c][e]) << c << " " << e;
            EXPECT_FLOAT_EQ(cloud->emitters[e].interval, 0.1f);
        }
        // The record's values: life {1, 2}, size 1, drag 0.5, acceleration z -10.
        EXPECT_FLOAT_EQ(cloud->lifeMin, 1.0f);
        EXPECT_FLOAT_EQ(cloud->lifeRange, 1.0f);
        EXPECT_FLOAT_EQ(cloud->size, 1.0f);
        EXPECT_FLOAT_EQ(cloud->drag, 0.5f);
        EXPECT_FLOAT_EQ(cloud->acceleration.z, -10.0f);
        // No bone in the record: the default bone.
        uint32_t *boneCounts = nullptr, *bones = nullptr;
        cloud->GetParts(&boneCounts, &bones);
        EXPECT_EQ(bones[0], 0u);
    }
    // Cloud 1 names scale track 77, which the model lacks: logged with the
    // model's archive name, the cloud is built all the same.
    char expectedLine[64];
    std::snprintf(expectedLine, sizeof(expectedLine), "%#08x: missing cloud scale anim", 0xF001);
    EXPECT_TRUE(Logged(MdlUtf16(expectedLine))) << expectedLine;
    ModelEffectObjects fx;
    fx.clouds = clouds;
    pModelReleaseEffects(&fx);
}

// A cloud with a scale track of two keys (size 1 at 0 s, 3 at 1 s) builds
// with its size table rising from 1 toward 3.
TEST_F(MdlFxTest, ACloudsScaleTrackBecomesItsSizeTable) {
    auto [g, a] = Load(0xF00A, "fx-scale-track");
    Array<ModelCloudSlot> clouds;
    ASSERT_TRUE(pModelBuildClouds(g, a, &clouds));
    ASSERT_EQ(clouds.Count(), 1u);
    GrCloud* cloud = GrCloudResolve(clouds[0].cloud);
    ASSERT_NE(cloud, nullptr);
    ASSERT_GT(cloud->sizes.Count(), 1u);
    EXPECT_FLOAT_EQ(cloud->sizes[0], 1.0f);
    for (uint32_t i = 1; i < cloud->sizes.Count(); ++i) {
        EXPECT_GE(cloud->sizes[i], cloud->sizes[i - 1]) << i;
        EXPECT_LE(cloud->sizes[i], 3.0f) << i;
    }
    EXPECT_GT(cloud->sizes.Last(), 1.0f);
    ModelEffectObjects fx;
    fx.clouds = clouds;
    pModelReleaseEffects(&fx);
}

TEST_F(MdlFxTest, LightsTakeTheSwappedTypeAndARangeOnlyWhenItEnds) {
    auto [g, a] = Load(0xF002, "fx-all");
    Array<HGrLight> lights;
    ASSERT_TRUE(pModelBuildLights(g, &lights));
    ASSERT_EQ(lights.Count(), 4u);
    for (HGrLight l : lights) GrLightEnable(l);
    GrBoundingVolume bound{};
    const Vector3 lo = {-1, -1, -1}, hi = {1, 1, 1};
    GrBoundFromBox(&bound, &lo, &hi);
    uint32_t mask = 0, batch = 0;
    GrLightGather(GrDevGetDefaultId(), nullptr, nullptr, &bound, 1, &mask, &batch);
    Rec().records.clear();
    GrDevEndScene(nullptr);
    // Type bytes 0, 1, 9, 0 give engine types 1, 0, 1, 1. A range end of 0
    // leaves the range as it was (unbounded); the directional light ignores
    // the range its record carries; the last point light reaches 10 to 20.
    uint32_t directional = 0, unbounded = 0, ranged = 0;
    for (const RecRecord& r : Rec().records) {
        if (r.opcode != DDI_OP_LIGHT) continue;
        const uint32_t type = Word(r, 12);
        const float r0 = FWord(r, 52), r1 = FWord(r, 56);
        if (type == GR_LIGHT_DIRECTIONAL) {
            ++directional;
            EXPECT_TRUE(std::isinf(r0) && std::isinf(r1));
            continue;
        }
        EXPECT_EQ(type, uint32_t(GR_LIGHT_POINT));
        if (std::isinf(r0) && std::isinf(r1)) {
            ++unbounded;
        } else {
            ++ranged;
            EXPECT_FLOAT_EQ(r0, 10.0f);
            EXPECT_FLOAT_EQ(r1, 20.0f);
        }
    }
    EXPECT_EQ(directional, 1u);
    EXPECT_EQ(unbounded, 2u);
    EXPECT_EQ(ranged, 1u);
    for (HGrLight l : lights) HandleClose(l);
}

TEST_F(MdlFxTest, GeometryLevelsShareWhatTheirIndexCountsShare) {
    auto [g, a] = Load(0xF003, "fx-all");
    ASSERT_TRUE(pModelBuildGeosets(g));
    const HGrGeoset* sets = pModelGetGeosets(g);
    ASSERT_NE(sets, nullptr);
    // Counts 300, 300, 120: level 1 is a second handle on level 0; level 2
    // a geometry set of its own with 120 indices over level 0's vertices.
    EXPECT_NE(sets[1], sets[0]);
    EXPECT_EQ(GrGeosetResolve(sets[1]), GrGeosetResolve(sets[0]));
    GrGeoset* l0 = GrGeosetResolve(sets[0]);
    GrGeoset* l2 = GrGeosetResolve(sets[2]);
    EXPECT_NE(l2, l0);
    EXPECT_EQ(l0->indices.Count(), 300u);
    EXPECT_EQ(l2->indices.Count(), 120u);
    EXPECT_EQ(l2->vertices, l0->vertices);
    // Built once per record.
    const HGrGeoset first = sets[0];
    ASSERT_TRUE(pModelBuildGeosets(g));
    EXPECT_EQ(pModelGetGeosets(g)[0], first);
}

TEST_F(MdlFxTest, StreaksAndLightningFollowTheirRecords) {
    auto [g, a] = Load(0xF004, "fx-all");
    Array<HGrStreak> streaks;
    Array<ModelStreakState> state;
    ASSERT_TRUE(pModelBuildStreaks(g, a->list3, &streaks, &state));
    ASSERT_EQ(streaks.Count(), 1u);
    ASSERT_EQ(state.Count(), 1u);
    EXPECT_EQ(state[0].colorTrack, 0u);
    GrStreak* s = GrStreakResolve(streaks[0]);
    uint32_t *counts = nullptr, *bones = nullptr;
    s->GetParts(&counts, &bones);
    EXPECT_EQ(bones[0], 0u);  // bone 0xFFFFFFFF: the default bone
    ASSERT_EQ(s->trails.Count(), 1u);
    EXPECT_EQ(s->trails[0]->flags, 7u);  // flags 0xF & 7
    EXPECT_FLOAT_EQ(s->trails[0]->duration, 1.0f);
    // A second build into a used state array is refused.
    EXPECT_FALSE(pModelBuildStreaks(g, a->list3, &streaks, &state));
    EXPECT_EQ(streaks.Count(), 1u);

    Array<HGrLightning> bolts;
    ASSERT_TRUE(pModelBuildLightnings(g, a->list3, &bolts));
    ASSERT_EQ(bolts.Count(), 1u);
    GrLightning* l = GrLightningResolve(bolts[0]);
    EXPECT_EQ(l->flags, 1u);  // record flags bit 2
    EXPECT_EQ(l->segments, 8u);
    ASSERT_EQ(l->sources.Count(), 1u);
    EXPECT_EQ(l->sources[0].spread, 1u);
    EXPECT_FLOAT_EQ(l->sources[0].position.x, -100.0f);
    ASSERT_EQ(l->targetList.Count(), 1u);
    EXPECT_EQ(l->targetList[0].spread, 0u);  // end shape 7 falls back to 0
    EXPECT_FLOAT_EQ(l->targetList[0].position.x, 100.0f);

    ModelEffectObjects fx;
    fx.streaks = streaks;
    fx.streakState = state;
    fx.lightnings = bolts;
    pModelReleaseEffects(&fx);
}

TEST_F(MdlFxTest, ClothsTakeTheirFlagsFromTheRecordAndTheDevice) {
    auto [g, a] = Load(0xF007, "fx-all");
    Array<HGrCloth> cloths;
    ASSERT_TRUE(pModelBuildCloths(g, &cloths));
    ASSERT_EQ(cloths.Count(), 1u);
    GrCloth* c = GrClothResolve(cloths[0]);
    ASSERT_NE(c, nullptr);
    // The record: flags 0x2 (no coarse level), three vertices, one locked,
    // one texture set. The recording device's capability word 0x181000
    // lacks 0x40, so the cloth renormalises; it is neither double-sided
    // nor skinned.
    EXPECT_EQ(c->flags, uint32_t(GR_CLOTH_RENORMALISE));
    EXPECT_EQ(c->levelCount, 1u);
    EXPECT_EQ(c->pinnedCount, 1u);
    EXPECT_EQ(c->texCoordSets, 1u);
    EXPECT_EQ(c->vertexCount[0], 3u);
    HandleClose(cloths[0]);
}

TEST_F(MdlFxTest, ReleaseClosesEveryKindOfObject) {
    auto [g, a] = Load(0xF005, "fx-all");
    ModelEffectObjects fx;
    ASSERT_TRUE(pModelBuildClouds(g, a, &fx.clouds));
    ASSERT_TRUE(pModelBuildCloths(g, &fx.cloths));
    ASSERT_TRUE(pModelBuildLightnings(g, a->list3, &fx.lightnings));
    ASSERT_TRUE(pModelBuildStreaks(g, a->list3, &fx.streaks, &fx.streakState));
    ASSERT_TRUE(pModelBuildLights(g, &fx.lights));
    // Hold each object ourselves: after the release ours is the last reference.
    std::vector<CRefObject*> held;
    for (const ModelCloudSlot& c : fx.clouds) held.push_back(GrCloudResolve(c.cloud));
    for (HGrCloth c : fx.cloths) held.push_back(GrClothResolve(c));
    for (HGrLightning l : fx.lightnings) held.push_back(GrLightningResolve(l));
    for (HGrStreak s : fx.streaks) held.push_back(GrStreakResolve(s));
    for (HGrLight l : fx.lights) held.push_back(HandleGet(l, HANDLE_KEY_GRLIGHT));
    ASSERT_EQ(held.size(), 2u + 1u + 1u + 1u + 4u);
    for (CRefObject* o : held) o->AddRef();
    pModelReleaseEffects(&fx);
    for (CRefObject* o : held) {
        EXPECT_EQ(o->RefCount(), 1u);
        o->Release();
    }
    EXPECT_EQ(fx.clouds.Count() + fx.cloths.Count() + fx.lightnings.Count() + fx.streaks.Count() +
                  fx.streakState.Count() + fx.lights.Count(),
              0u);
}

TEST_F(MdlFxTest, ARefusedCloudLeavesNothingAndIsLogged) {
    auto [g, a] = Load(0xF006, "fx-bad-cloud");
    Array<ModelCloudSlot> clouds;
    EXPECT_FALSE(pModelBuildClouds(g, a, &clouds));
    EXPECT_EQ(clouds.Count(), 0u);
    EXPECT_TRUE(Logged(u"MdlBuild: cloud 0 refused in '0x00f006'"));
}

}  // namespace
