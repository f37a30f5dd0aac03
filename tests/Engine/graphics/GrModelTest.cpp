// Models, the combiner, camera volumes, the render queue and the draw pass
// as the recording back end sees it (records 21 to 25).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "Base/rtl/Handle.h"
#include "Engine/graphics/GrBound.h"
#include "Engine/graphics/GrCamVolume.h"
#include "Engine/graphics/GrLight.h"
#include "Engine/graphics/GrMatrix.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPerf.h"
#include "Engine/graphics/GrTex2d.h"
#include "GrMatTestMaterial.h"
#include "GrTestUtil.h"

namespace {

constexpr uint32_t kEnd = 0xFFFFFFFFu;

class GrModelTest : public GrTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        GrMatInternInit();
        GrModelInit();
    }
    void TearDown() override {
        for (HHandle h : m_handles) HandleClose(h);
        m_handles.clear();
        GrLightSetGather(nullptr, 0);
        GrModelShutdown();
        GrMatInternShutdown();
        GrTex2dShutdown();
        GrTest::TearDown();
    }
    HHandle Keep(HHandle h) {
        m_handles.push_back(h);
        return h;
    }
    // A triangle of format 0x1 around (x, y, z), counter-clockwise seen from -z.
    HGrGeoset Triangle(float x, float y, float z) {
        const float v[9] = {x - 1, y - 1, z, x + 1, y - 1, z, x, y + 1, z};
        const uint16_t ix[3] = {0, 1, 2};
        return Keep(GrGeosetCreate(3, 0x1, v, 3, ix, 0));
    }
    // Groups with explicit bone lists over format 0x3 (one vertex per group).
    HGrGeoset Grouped(std::vector<std::vector<uint32_t>> groups) {
        std::vector<uint8_t> v(groups.size() * 16, 0);
        std::vector<uint32_t> counts, bones;
        for (size_t g = 0; g < groups.size(); ++g) {
            ByteStore32(&v[g * 16 + 12], uint32_t(g));
            counts.push_back(uint32_t(groups[g].size()));
            for (uint32_t b : groups[g]) bones.push_back(b);
        }
        return Keep(GrGeosetCreateEx(uint32_t(groups.size()), 0x3, v.data(), 0, nullptr,
                                     uint32_t(groups.size()), counts.data(), uint32_t(bones.size()),
                                     bones.data(), 0));
    }
    HGrMaterial Material(uint32_t key, uint32_t bucket, uint32_t flags = 0,
                         HGrTexture texture = nullptr, uint32_t descBits = 0, uint32_t slots = 0) {
        return Keep(GrTestMaterial(key, bucket, flags, texture, descBits, slots));
    }
    // A 4x4 texture kept until the end of the test.
    HGrTexture Texture() {
        const uint32_t pixels[16] = {};
        const void* levels[2] = {pixels, nullptr};
        const uint32_t size[2] = {4, 4};
        return Keep(GrTextureCreate(levels, IMG_FORMAT_ARGB8888, size, 1, 0));
    }
    static uint32_t SetIdOf(HGrMaterial m) { return GrMaterialResolve(m)->textureSet->Id(); }
    // A perspective camera at the origin looking along +z: far corners (+-10, +-10, 100).
    void Camera() {
        const float rect[4] = {-10, -10, 10, 10};
        GrTransIdentity(GR_STACK_PROJECTION);
        GrTransPerspective(GR_STACK_PROJECTION, rect, 100.0f);
        GrTransIdentity(GR_STACK_VIEW);
    }
    HGrModel Model(std::vector<HGrGeoset> g, std::vector<HGrMaterial> m,
                   const uint32_t* colors = nullptr) {
        HGrModel h = GrModelCreate(uint32_t(g.size()), g.data(), m.data(), nullptr, colors);
        if (h) m_handles.insert(m_handles.begin(), h);  // models close first
        return h;
    }
    std::vector<HHandle> m_handles;
};

// ---- Models --------------------------------------------------------------------------

TEST_F(GrModelTest, PartsReferenceTheirGeometryAndTakeDefaults) {
    HGrGeoset g = Triangle(0, 0, 5);
    HGrDynaset dyn = Keep(GrDynasetCreate(0x1, 0));
    HGrMaterial m = Material(3, 1);
    GrGeoset* go = GrGeosetResolve(g);
    uint32_t before = go->RefCount();
    HGrModel model = Model({g, dyn}, {m, m});
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(go->RefCount(), before + 2);
    GrModel* mo = GrModelResolve(model);
    EXPECT_EQ(mo->parts[0].geosetId, go->Id());
    EXPECT_EQ(mo->parts[0].vertexBlockId, go->vertices->Id());
    EXPECT_EQ(mo->parts[0].dynamicId, kEnd);
    EXPECT_EQ(mo->parts[1].dynamicId, GrDynasetResolve(dyn)->Id());
    EXPECT_EQ(mo->parts[1].geosetId, kEnd);
    EXPECT_EQ(mo->parts[1].color, 0xFFFFFFFFu);
    EXPECT_EQ(mo->parts[1].visible, 1u);
    EXPECT_EQ(mo->parts[0].cameraId, kEnd);
    EXPECT_EQ(mo->parts[0].stateKey, GrMaterialResolve(m)->description->Id());

    const uint32_t red = 0xFFFF0000u;
    GrModelSetPartColor(model, 0, &red);
    GrModelSetAlpha(model, 0x80);
    EXPECT_EQ(mo->parts[0].color, 0x80FF0000u);

    // A clone starts with tag and layer 0 and shares the geometry.
    GrModelSetTag(model, 7);
    GrModelSetLayer(model, 3);
    HGrModel clone = Keep(GrModelClone(model));
    GrModel* co = GrModelResolve(clone);
    EXPECT_EQ(co->tag, 0u);
    EXPECT_EQ(co->layer, 0u);
    EXPECT_EQ(co->parts[0].modelId, co->Id());
    EXPECT_EQ(go->RefCount(), before + 4);
    EXPECT_EQ(DdiModelGetTag(mo->Id()), 7u);
}

TEST_F(GrModelTest, CreationWithoutPartsOrHandlesFails) {
    HGrGeoset g = Triangle(0, 0, 5);
    HGrMaterial m = Material(1, 1);
    EXPECT_EQ(GrModelCreate(0, &g, &m, nullptr, nullptr), nullptr);
    EXPECT_EQ(GrModelCreate(1, nullptr, &m, nullptr, nullptr), nullptr);
    EXPECT_EQ(GrModelCreate(1, &g, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(GrModelTest, ConstantsStaySortedAndAuxSlotsGrow) {
    HGrModel model = Model({Triangle(0, 0, 5)}, {Material(1, 1)});
    const float a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8};
    GrModelSetPartConstant(model, 0, 7, a);
    GrModelSetPartConstant(model, 0, 3, a);
    GrModelSetPartConstant(model, 0, 5, a);
    GrModelSetPartConstant(model, 0, 5, b);
    const auto& c = GrModelResolve(model)->parts[0].constants;
    ASSERT_EQ(c.Count(), 3u);
    EXPECT_EQ(c[0].id, 3u);
    EXPECT_EQ(c[1].id, 5u);
    EXPECT_EQ(c[2].id, 7u);
    EXPECT_EQ(c[1].value[0], 5.0f);

    const Vector3 t = {1, 2, 3};
    GrTransIdentity(GR_STACK_SPARE);
    GrTransTranslate(GR_STACK_SPARE, &t);
    GrModelSetAuxTransform(model, 4);
    const auto& aux = GrModelResolve(model)->auxTransforms;
    ASSERT_EQ(aux.Count(), 5u);
    EXPECT_EQ(aux[4].rows[0][3], 1.0f);
    EXPECT_EQ(aux[0].rows[0][0], 0.0f);
    EXPECT_EQ(aux[3].rows[2][2], 0.0f);
}

TEST_F(GrModelTest, FarTranslationsBecomeTheIdentity) {
    HGrModel model = Model({Triangle(0, 0, 5)}, {Material(1, 1)});
    const Vector3 far = {1000000.0f, 0, 0}, near = {999999.0f, 0, 0};
    GrTransIdentity(GR_STACK_WORLD);
    GrTransTranslate(GR_STACK_WORLD, &near);
    GrModelSetTransform(model, 0);
    EXPECT_EQ(GrModelGetSlotTransform(GrModelResolve(model), 0)->rows[0][3], 999999.0f);
    GrTransIdentity(GR_STACK_WORLD);
    GrTransTranslate(GR_STACK_WORLD, &far);
    GrModelSetTransform(model, 0);
    const GrTransform* t = GrModelGetSlotTransform(GrModelResolve(model), 0);
    EXPECT_EQ(t->rows[0][3], 0.0f);
    EXPECT_EQ(t->rows[0][0], 1.0f);
}

// ---- Combiner ------------------------------------------------------------------------

std::vector<uint32_t> Instructions(HGrModel m) {
    const auto& a = GrModelResolve(m)->combiner.instructions;
    return std::vector<uint32_t>(a.begin(), a.end());
}

TEST_F(GrModelTest, CombinerInstructionsFollowTheBoneOwners) {
    HGrMaterial mat = Material(1, 1);
    // One group of one bone: nothing to combine.
    EXPECT_EQ(Instructions(Model({Triangle(0, 0, 5)}, {mat})),
              (std::vector<uint32_t>{kEnd, kEnd, kEnd, kEnd}));
    // {0, 1} and {1}: bone 1 belongs to the one-bone group, bone 0 to group 0.
    EXPECT_EQ(Instructions(Model({Grouped({{0, 1}, {1}})}, {mat})),
              (std::vector<uint32_t>{kEnd, kEnd, 0, 0, 1, kEnd, kEnd}));
    // {0, 1} twice: both owned by group 1; bone 1 gets extra slot 2.
    HGrModel twice = Model({Grouped({{0, 1}, {0, 1}})}, {mat});
    EXPECT_EQ(Instructions(twice),
              (std::vector<uint32_t>{kEnd, kEnd, 0, 1, 2, 1, 1, 2, kEnd, kEnd}));
    EXPECT_EQ(GrModelResolve(twice)->combiner.groupTransforms.Count(), 3u);
    // A bone no group uses (bone 2 of {0}, {2} leaves 1 unused) still gets a slot.
    HGrModel gap = Model({Grouped({{0}, {2}})}, {mat});
    const auto& c = GrModelResolve(gap)->combiner;
    ASSERT_EQ(c.boneToSlot.Count(), 3u);
    EXPECT_EQ(c.boneToSlot[0], 0u);
    EXPECT_EQ(c.boneToSlot[1], 2u);
    EXPECT_EQ(c.boneToSlot[2], 1u);
}

TEST_F(GrModelTest, GroupTransformsAverageTheirBones) {
    HGrModel model = Model({Grouped({{0, 1}, {1}})}, {Material(1, 1)});
    const Vector3 a = {2, 0, 0}, b = {4, 6, 0};
    GrTransIdentity(GR_STACK_WORLD);
    GrTransTranslate(GR_STACK_WORLD, &a);
    GrModelSetTransform(model, 0);
    GrTransIdentity(GR_STACK_WORLD);
    GrTransTranslate(GR_STACK_WORLD, &b);
    GrModelSetTransform(model, 1);
    uint32_t n;
    const GrTransform* t = GrModelGetPartGroupTransforms(GrModelResolve(model), 0, &n);
    ASSERT_EQ(n, 2u);
    EXPECT_FLOAT_EQ(t[0].rows[0][3], 3.0f);
    EXPECT_FLOAT_EQ(t[0].rows[1][3], 3.0f);
    EXPECT_FLOAT_EQ(t[0].rows[0][0], 1.0f);
    EXPECT_FLOAT_EQ(t[1].rows[1][3], 6.0f);
}

TEST_F(GrModelTest, SpheresMoveWithTranslationAndGrowWithScale) {
    // Triangle corners (-1,-1), (1,-1), (0,1) at z 5: box half (1, 1, 0), radius sqrt 2.
    HGrModel model = Model({Triangle(0, 0, 5)}, {Material(1, 1)});
    const Vector3 t = {10, 0, 0};
    GrTransIdentity(GR_STACK_WORLD);
    GrTransTranslate(GR_STACK_WORLD, &t);
    GrModelSetTransform(model, 0);
    uint32_t n;
    const GrSphere* s = GrModelGetGroupSpheres(GrModelResolve(model), &n);
    ASSERT_EQ(n, 1u);
    EXPECT_NEAR(s[0].centre[0], 10.0f, 1e-5);
    EXPECT_NEAR(s[0].centre[2], 5.0f, 1e-5);
    const float r = s[0].radius;
    EXPECT_NEAR(r, std::sqrt(2.0f), 0.01f);
    GrTransIdentity(GR_STACK_WORLD);
    GrTransScale(GR_STACK_WORLD, 2.0f);
    GrModelSetTransform(model, 0);
    s = GrModelGetGroupSpheres(GrModelResolve(model), &n);
    EXPECT_NEAR(s[0].radius, 2 * r, 0.02f);
    EXPECT_NEAR(s[0].centre[2], 10.0f, 1e-4);
}

TEST_F(GrModelTest, ModelsTakeTheCurrentLightZone) {
    HGrModel a = Model({Triangle(0, 0, 5)}, {Material(3, 1)});
    HGrModel b = Model({Triangle(0, 0, 5)}, {Material(3, 1)});
    HGrLightZone zone = Keep(GrLightZoneCreate(0));
    GrLightZoneSelect(zone);
    const HGrModel both[2] = {a, b};
    GrModelListSetCurrentLightZone(2, both);
    CRefObject* z = HandleGet(zone, HANDLE_KEY_GRLIGHTZONE);
    EXPECT_EQ(GrModelResolve(a)->lightZone, z);
    EXPECT_EQ(GrModelResolve(b)->lightZone, z);
    // Back to the default zone: the models follow and drop the zone they held.
    GrLightZoneSelectDefault();
    GrModelListSetCurrentLightZone(2, both);
    EXPECT_EQ(GrModelResolve(a)->lightZone, GrLightGetCurrentZone());
    EXPECT_NE(GrModelResolve(a)->lightZone, z);
}

TEST_F(GrModelTest, ExtentOfModelsAroundAPoint) {
    float reach = -1, z[2] = {0, 0};
    const float point[2] = {1, 2};
    GrBoundModelsExtent(0, nullptr, point, &reach, z);
    EXPECT_EQ(reach, 0.0f);
    EXPECT_TRUE(std::isinf(z[0]) && z[0] > 0);
    EXPECT_TRUE(std::isinf(z[1]) && z[1] < 0);

    // Two models, the second moved by (10, 0, 3) through its world slot.
    HGrModel a = Model({Triangle(0, 0, 5)}, {Material(3, 1)});
    HGrModel b = Model({Triangle(0, 0, 5), Triangle(4, 4, -2)}, {Material(3, 1), Material(3, 1)});
    const float moved[3][4] = {{1, 0, 0, 10}, {0, 1, 0, 0}, {0, 0, 1, 3}};
    GrTransIdentity(GR_STACK_WORLD);
    GrTransMultiply(GR_STACK_WORLD, moved[0], moved[1], moved[2]);
    GrModelSetTransform(b, 0);
    const HGrModel both[2] = {a, b};
    GrBoundModelsExtent(2, both, point, &reach, z);
    // Expected from each part's world sphere: max(hypot(x - 1, y - 2) + r), z -+ r.
    float wantReach = 0, lo = INFINITY, hi = -INFINITY;
    for (HGrModel h : both)
        for (const GrModelPart& p : GrModelResolve(h)->parts) {
            const GrBoundingVolume& v = p.bound;
            ASSERT_GT(v.radius, 0.0f);
            wantReach = std::max(wantReach, std::hypot(v.centre.x - 1, v.centre.y - 2) + v.radius);
            lo = std::min(lo, v.centre.z - v.radius);
            hi = std::max(hi, v.centre.z + v.radius);
        }
    // The moved part lies near x = 10 and the lowest one near z = 1.
    EXPECT_GT(wantReach, 9.0f);
    EXPECT_LT(lo, 1.5f);
    EXPECT_NEAR(reach, wantReach, 1e-4f);
    EXPECT_FLOAT_EQ(z[0], lo);
    EXPECT_FLOAT_EQ(z[1], hi);
}

// ---- Camera volumes ------------------------------------------------------------------

TEST_F(GrModelTest, VolumeOfATranslatedView) {
    GrCamera c;
    GrTransform view, proj, inv;
    GrMatrixIdentity(&view);
    view.rows[0][3] = 1, view.rows[1][3] = 2, view.rows[2][3] = 3;
    GrMatrixIdentity(&proj);
    GrMatrixIdentity(&inv);
    GrCameraBuildVolume(&c, &view, &proj, &inv);
    const Vector3* p = c.volume.corners;
    EXPECT_FLOAT_EQ(p[0].x, -1);
    EXPECT_FLOAT_EQ(p[0].y, -2);
    EXPECT_FLOAT_EQ(p[0].z, -3);
    const float expect[4][3] = {{-2, -3, -2}, {0, -3, -2}, {0, -1, -2}, {-2, -1, -2}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(p[k + 1].x, expect[k][0]) << k;
        EXPECT_FLOAT_EQ(p[k + 1].y, expect[k][1]) << k;
        EXPECT_FLOAT_EQ(p[k + 1].z, expect[k][2]) << k;
    }
    // Far distance: from e = (0, 0, 1/1024) - t to the far centre (0, 0, 1) - t.
    EXPECT_NEAR(c.volume.farDistance, 1.0f - 1.0f / 1024, 1e-6);
    // Planes point out: the eye-to-far-centre midpoint is inside every one.
    const Vector3 mid = {-1, -2, -2.5f};
    for (const auto& pl : c.volume.planes)
        EXPECT_LT(pl[0] * mid.x + pl[1] * mid.y + pl[2] * mid.z + pl[3], 0.0f);
    // The far plane is z = -2 facing +z.
    EXPECT_NEAR(c.volume.planes[4][2], 1.0f, 1e-6);
    EXPECT_NEAR(c.volume.planes[4][3], 2.0f, 1e-6);
}

TEST_F(GrModelTest, OccludersSeenFromBehindAreNegatedWhole) {
    GrCamera c;
    GrMatrixIdentity(&c.view);  // eye at the origin
    const float front[1][4][3] = {{{-1, -1, 5}, {1, -1, 5}, {1, 1, 5}, {-1, 1, 5}}};
    const float back[1][4][3] = {{{-1, 1, 5}, {1, 1, 5}, {1, -1, 5}, {-1, -1, 5}}};
    GrCameraSetOccluders(&c, 1, front);
    std::vector<float> a(c.volume.occluderPlanes.begin(), c.volume.occluderPlanes.end());
    GrCameraSetOccluders(&c, 1, back);
    ASSERT_EQ(c.volume.occluderPlanes.Count(), 20u);
    // The own plane keeps the eye on its non-negative side either way.
    EXPECT_GE(a[3], 0.0f);
    EXPECT_GE(c.volume.occluderPlanes[3], 0.0f);
    // A point behind the quad on the axis is on the negative side of all five.
    const float behind[3] = {0, 0, 9};
    for (int k = 0; k < 5; ++k) {
        const float* pl = &c.volume.occluderPlanes[4 * k];
        EXPECT_LT(pl[0] * behind[0] + pl[1] * behind[1] + pl[2] * behind[2] + pl[3], 0.0f) << k;
        const float* pa = &a[4 * k];
        EXPECT_LT(pa[0] * behind[0] + pa[1] * behind[1] + pa[2] * behind[2] + pa[3], 0.0f) << k;
    }
    GrCameraSetOccluders(&c, 0, nullptr);
    EXPECT_EQ(c.volume.occluderPlanes.Count(), 0u);
}

TEST_F(GrModelTest, ReleasingAVolumeFreesTheIdAndTheOccluders) {
    GrCamera c;
    GrMatrixIdentity(&c.view);
    GrIdRegister(&c, GR_ID_CAMERA);
    ASSERT_NE(c.Id(), GR_ID_NONE);
    const float quad[1][4][3] = {{{-1, -1, 5}, {1, -1, 5}, {1, 1, 5}, {-1, 1, 5}}};
    GrCameraSetOccluders(&c, 1, quad);
    GrCameraReleaseVolume(&c);
    EXPECT_EQ(c.Id(), GR_ID_NONE);
    EXPECT_EQ(c.volume.occluderPlanes.Count(), 0u);
}

TEST_F(GrModelTest, OccludersGoToTheCurrentCameraAndBackOutOfItsInfo) {
    Create();
    Camera();
    const float quad[1][4][3] = {{{-1, -1, 5}, {1, -1, 5}, {1, 1, 5}, {-1, 1, 5}}};
    GrCameraUpdateOccluders(1, quad);
    GrCamera* c = GrCameraGetCurrent();
    uint32_t id = 0, count = 0;
    const float(*planes)[4] = nullptr;
    const float(*occluders)[4] = nullptr;
    float farDistance = -1;
    GrCameraGetInfo(c, &id, &planes, &farDistance, &count, &occluders);
    EXPECT_EQ(id, c->Id());
    EXPECT_NE(id, 0u);
    EXPECT_EQ(planes, c->volume.planes);
    EXPECT_EQ(farDistance, c->volume.farDistance);
    // One quad: its own plane and one per edge.
    ASSERT_EQ(count, 5u);
    EXPECT_EQ(&occluders[0][0], c->volume.occluderPlanes.Data());
    GrCameraUpdateOccluders(0, nullptr);
    GrCameraGetInfo(GrCameraGetCurrent(), &id, &planes, &farDistance, &count, &occluders);
    EXPECT_EQ(count, 0u);
}

// ---- Render queue and draw pass ------------------------------------------------------

// Records 21-25 in order, as {op, words after the opcode...}.
std::vector<std::vector<uint32_t>> DrawRecords() {
    std::vector<std::vector<uint32_t>> out;
    for (const RecRecord& r : RecDrawRecords()) {
        std::vector<uint32_t> w;
        for (uint32_t at = 4; at + 4 <= r.bytes.size() && w.size() < 10; at += 4)
            w.push_back(Word(r, at));
        out.push_back(w);
    }
    return out;
}

TEST_F(GrModelTest, DrawPassWritesBatchesInBucketOrder) {
    Create();
    Camera();
    HGrTexture texA = Texture(), texB = Texture();
    // Bucket 5 (back to front): two parts at z 20 and z 60; bucket 1: one part.
    HGrMaterial opaque = Material(4, 1, 0, texA);
    HGrMaterial blendNear = Material(9, 5, 0x2000, texB);
    HGrMaterial blendFar = Material(9, 5, 0, texB);
    const uint32_t setA = SetIdOf(opaque), setB = SetIdOf(blendFar);
    ASSERT_NE(setA, setB);
    const uint32_t colors[3] = {0xFF204060u, 0xFF808080u, 0xFF102030u};
    HGrModel model = Model({Triangle(0, 0, 50), Triangle(0, 0, 20), Triangle(0, 0, 60)},
                           {opaque, blendNear, blendFar}, colors);
    GrTransIdentity(GR_STACK_WORLD);
    GrModelSetTransform(model, 0);
    GrModelSetCamera(model);
    Rec().records.clear();
    GrDevDrawModels(nullptr, 1, &model, 0);
    EXPECT_EQ(GrModelResolve(model)->queueRefs, 1u);
    GrDevEndFrame(nullptr);
    EXPECT_EQ(GrModelResolve(model)->queueRefs, 0u);

    GrModel* m = GrModelResolve(model);
    const uint32_t cam = m->parts[0].cameraId;
    ASSERT_NE(cam, kEnd);
    auto recs = DrawRecords();
    // One batch: header 16 + (25 + 22 + draw) twice + one more draw (52 bytes, 56 with
    // 64-bit addresses).
    ASSERT_EQ(recs.size(), 8u);
    EXPECT_EQ(recs[0][0], 21u);
    EXPECT_EQ(recs[0][1], 0xFF000000u);  // the stand-in's ambient colour
    EXPECT_EQ(recs[0][2], 16u + 2 * (32 + kDdiSizeDraw) + kDdiSizeDraw);
    EXPECT_EQ(recs[1], GrTestMaterialRecord(opaque));
    EXPECT_EQ(recs[2][0], 22u);
    EXPECT_EQ(recs[2][1], setA);
    // Bucket 1 part: geoset draw, group 1, colour as given.
    EXPECT_EQ(recs[3][0], 24u);
    EXPECT_EQ(recs[3][1], m->Id());
    EXPECT_EQ(recs[3][2], 0u);
    EXPECT_EQ(recs[3][3], m->parts[0].geosetId);
    EXPECT_EQ(recs[3][5], cam);
    EXPECT_EQ(recs[3][7], 0xFF204060u);
    EXPECT_EQ(recs[3][8], 1u);
    // Bucket 5: the farther part (2, z 60) first; each draw its own group.
    EXPECT_EQ(recs[4], GrTestMaterialRecord(blendFar));
    EXPECT_EQ(recs[5][1], setB);
    EXPECT_EQ(recs[6][2], 2u);
    EXPECT_EQ(recs[6][7], 0xFF102030u);
    EXPECT_EQ(recs[6][8], 2u);
    EXPECT_EQ(recs[7][2], 1u);
    EXPECT_EQ(recs[7][6], 0x2000u);
    EXPECT_EQ(recs[7][7], 0x7F404040u);  // halved: (0xFF808080 >> 1) & 0x7F7F7F7F
    EXPECT_EQ(recs[7][8], 3u);
    // The texture-set record carries the nearest distance of the set's parts:
    // part 1's (z 20), below part 2's (z 60).
    float setDistance = -1;
    for (const RecRecord& r : RecDrawRecords())
        if (r.opcode == 22 && Word(r, 8) == setB) setDistance = FWord(r, 12);
    EXPECT_EQ(setDistance, m->parts[1].sortDistance);
    EXPECT_LT(m->parts[1].sortDistance, m->parts[2].sortDistance);
}

// A model drawn in a first scene (a reflection) is free again once that
// scene ends, so it can take another camera for the next scene of the frame;
// each draw record keeps the camera it was queued under.
TEST_F(GrModelTest, EndingASceneReleasesItsModelsForAnotherCamera) {
    Create();
    Camera();
    HGrModel model = Model({Triangle(0, 0, 50)}, {Material(1, 1)});
    GrTransIdentity(GR_STACK_WORLD);
    GrModelSetTransform(model, 0);
    GrModelSetCamera(model);
    const uint32_t first = GrModelResolve(model)->camera->Id();
    Rec().records.clear();
    GrDevDrawModels(nullptr, 1, &model, 0);
    EXPECT_EQ(GrModelResolve(model)->queueRefs, 1u);
    GrDevEndScene(nullptr);
    EXPECT_EQ(GrModelResolve(model)->queueRefs, 0u);
    // A second view, moved 1 unit along x (the triangle stays in sight).
    GrTransPush(GR_STACK_VIEW);
    const Vector3 move{1, 0, 0};
    GrTransTranslate(GR_STACK_VIEW, &move);
    GrModelSetCamera(model);
    GrTransPop(GR_STACK_VIEW, 1);
    const uint32_t second = GrModelResolve(model)->camera->Id();
    ASSERT_NE(first, second);
    GrDevDrawModels(nullptr, 1, &model, 0);
    GrDevEndFrame(nullptr);
    EXPECT_EQ(GrModelResolve(model)->queueRefs, 0u);
    std::vector<uint32_t> cameras;
    for (const auto& r : DrawRecords())
        if (r[0] == 24) cameras.push_back(r[5]);
    EXPECT_EQ(cameras, (std::vector<uint32_t>{first, second}));
}

TEST_F(GrModelTest, EmptyListAndHiddenLayerStillBeginTheFrame) {
    Create();
    Camera();
    uint32_t calls = GrPerfGetCounter(GR_COUNTER_DRAW_CALLS, GR_PERF_THIS_FRAME);
    Rec().records.clear();
    GrDevDrawModels(nullptr, 0, nullptr, 0);
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_DRAW_CALLS, GR_PERF_THIS_FRAME), calls + 1);
    // Bucket-16 filter: with flags bit 1 only bucket 16 is queued.
    HGrMaterial top = Material(2, 16);
    HGrModel model = Model({Triangle(0, 0, 50), Triangle(0, 0, 40)}, {Material(1, 1), top});
    GrModelSetCamera(model);
    GrDevDrawModels(nullptr, 1, &model, 2);
    GrDevEndFrame(nullptr);
    auto recs = DrawRecords();
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(recs[1], GrTestMaterialRecord(top));
    EXPECT_EQ(recs[3][2], 1u);  // part 1
}

// The queue's statistics: of two parts one is in sight (one triangle, three
// vertices) and one behind the camera; the transforms are the two parts'
// group slots (bone 0 is owned by group 1, which keeps it, so the slot
// count is G = 2) plus no texture transform (the materials have no slots).
TEST_F(GrModelTest, QueueCountsPartsPrimitivesAndTransforms) {
    Create();
    Camera();
    HGrModel model =
        Model({Triangle(0, 0, 50), Triangle(0, 0, -50)}, {Material(1, 1), Material(1, 1)});
    GrModelSetLayer(model, 3);
    GrModelSetCamera(model);
    struct Expect {
        uint32_t counter, perDraw;
    };
    const Expect expect[] = {{GR_COUNTER_TRIANGLES, 1},  {GR_COUNTER_VERTICES, 3},
                             {GR_COUNTER_PARTS, 2},      {GR_COUNTER_PARTS_QUEUED, 1},
                             {GR_COUNTER_TRANSFORMS, 2}, {GR_COUNTER_DRAW_CALLS, 1}};
    uint32_t before[std::size(expect)];
    for (size_t i = 0; i < std::size(expect); ++i)
        before[i] = GrPerfGetCounter(expect[i].counter, GR_PERF_THIS_FRAME);
    GrDevDrawModels(nullptr, 1, &model, 0);
    GrDevDrawModels(nullptr, 1, &model, 0);
    for (size_t i = 0; i < std::size(expect); ++i)
        EXPECT_EQ(GrPerfGetCounter(expect[i].counter, GR_PERF_THIS_FRAME) - before[i],
                  2 * expect[i].perDraw)
            << "counter " << expect[i].counter;
    // The device's block keeps the triangles by layer across the draws.
    const GrDevice* d = GrDevResolve(nullptr);
    for (uint32_t layer = 0; layer < 32; ++layer)
        EXPECT_EQ(d->layerTriangles[layer], layer == 3 ? 2.0f : 0.0f) << "layer " << layer;
    GrDevEndFrame(nullptr);
}

bool g_lightsFit[8];
uint32_t g_lightCall = 0;
bool TestGather(uint32_t, CRefObject*, CRefObject*, const GrBoundingVolume*, uint32_t,
                uint32_t* mask, uint32_t* batchMask) {
    bool fit = g_lightsFit[g_lightCall++ % 8];
    *mask = fit ? 0x3 : 0;
    if (fit) *batchMask |= 0x3;
    return fit;
}

TEST_F(GrModelTest, LightsThatDoNotFitSplitTheBatch) {
    Create();
    Camera();
    // Three lit parts in bucket 12 (by state), the second's lights do not fit.
    HGrMaterial lit = Material(5, 12, 0, nullptr, 0x80000);
    HGrModel model =
        Model({Triangle(0, 0, 30), Triangle(0, 0, 40), Triangle(0, 0, 50)}, {lit, lit, lit});
    GrModelSetCamera(model);
    const bool fits[8] = {true, false, true, true, true, true, true, true};
    std::memcpy(g_lightsFit, fits, sizeof(fits));
    g_lightCall = 0;
    GrLightSetGather(TestGather, 0xFF112233u);
    Rec().records.clear();
    GrDevDrawModels(nullptr, 1, &model, 0);
    GrDevEndFrame(nullptr);
    auto recs = DrawRecords();
    // Batch 1: header, 25, 22, draw; batch 2: header, 25, 22, draw, draw.
    ASSERT_EQ(recs.size(), 9u);
    EXPECT_EQ(recs[0][0], 21u);
    EXPECT_EQ(recs[0][1], 0xFF112233u);
    EXPECT_EQ(recs[0][2], 16u + 16 + 16 + kDdiSizeDraw);
    EXPECT_EQ(recs[3][9], 0x3u);  // light set of the first part
    EXPECT_EQ(recs[4][0], 21u);
    EXPECT_EQ(recs[4][2], 16u + 16 + 16 + 2 * kDdiSizeDraw);
    // Group numbers restart in each batch; bucket 12 is not back to front.
    EXPECT_EQ(recs[7][8], 1u);
    EXPECT_EQ(recs[8][8], 1u);
}

}  // namespace

namespace {

TEST_F(GrModelTest, MergedModelsPlaceEachSourceAndFillMissingSets) {
    // A: position + one set, corners with (u, v) = (0, 0), (1, 0), (0, 1); B: positions only.
    const float a[15] = {0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    const float b[9] = {0, 0, 1, 1, 0, 1, 0, 1, 1};
    const uint16_t tri[3] = {0, 1, 2};
    HGrGeoset ga = Keep(GrGeosetCreate(3, 0x101, a, 3, tri, 0));
    HGrGeoset gb = Keep(GrGeosetCreate(3, 0x1, b, 3, tri, 0));
    const HGrGeoset sources[2] = {ga, gb};
    const float r0[2][4] = {{1, 0, 0, 10}, {1, 0, 0, 0}};
    const float r1[2][4] = {{0, 1, 0, 0}, {0, 1, 0, 20}};
    const float r2[2][4] = {{0, 0, 1, 0}, {0, 0, 1, 0}};
    const float u[2][3] = {{2, 0, 0.5f}, {1, 0, 0}};  // A: u' = 2u + 0.5
    const float v[2][3] = {{0, 1, 0}, {0, 1, 0}};
    // Nibble 0 = 1: B's set 0 takes its translation (0, 20); nibble 1 = 2: set 1 zero.
    HGrModel m = GrModelCreateMerged(2, sources, Material(1, 1), r0, r1, r2, u, v, 0x21);
    ASSERT_NE(m, nullptr);
    m_handles.insert(m_handles.begin(), m);
    GrGeoset* g = GrModelResolve(m)->parts[0].geoset;
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Fvf(), 0x305u);  // position, normal, two sets
    ASSERT_EQ(g->stride, 40u);
    ASSERT_EQ(g->vertexCount, 6u);
    ASSERT_EQ(g->indices.Count(), 6u);
    EXPECT_EQ(g->indices[3], 3u);
    EXPECT_EQ(g->indices[5], 5u);
    auto at = [&](uint32_t vertex, uint32_t offset) {
        float f;
        std::memcpy(&f, g->VertexData() + vertex * 40 + offset, 4);
        return f;
    };
    EXPECT_FLOAT_EQ(at(1, 0), 11.0f);  // A's second corner x + 10
    EXPECT_FLOAT_EQ(at(1, 24), 2.5f);  // u' = 2 x 1 + 0.5
    EXPECT_FLOAT_EQ(at(2, 28), 1.0f);  // v' = v
    EXPECT_FLOAT_EQ(at(1, 32), 0.0f);  // set 1 cleared
    EXPECT_FLOAT_EQ(at(4, 4), 20.0f);  // B's second corner y + 20
    EXPECT_FLOAT_EQ(at(4, 24), 0.0f);  // B's set 0 = (row0.w, row1.w)
    EXPECT_FLOAT_EQ(at(4, 28), 20.0f);
    EXPECT_EQ(GrModelCreateMerged(2, sources, Material(1, 1), r0, nullptr, r2, u, v, 0), nullptr);
}

}  // namespace
