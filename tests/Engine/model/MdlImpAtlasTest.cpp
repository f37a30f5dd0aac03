// The impostor atlas over the writer's 'imp-R-H' records (tools/mdlbuild/animmodels.py)
// on the recording back end: regions, captures into them, the device state around a
// capture, recapture after a device reset and a device without impostor support.

#include <cmath>
#include <cstring>

#include "Engine/graphics/GrDdi.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/model/MdlImpostor.h"
#include "Engine/model/MdlSteps.h"
#include "MdlGrFixture.h"

namespace {

constexpr uint32_t kDevImpostors = 0x20000;

class MdlImpAtlasTest : public MdlGrTest {
protected:
    void SetUp() override {
        MdlGrTest::SetUp();
        MdlImpostorShutdown();  // the schedule clock of earlier tests
    }
    void TearDown() override {
        for (uint32_t s : m_slots) MdlImpostorDestroy(s);
        // The frame's end lets the captures' models leave the render queue.
        GrDevEndFrame(nullptr);
        MdlImpostorShutdown();
        MdlImpostorFreeRecords();
        MdlGrTest::TearDown();
    }
    // The default device with the given device flags (setting 18).
    void Device(uint32_t flags) {
        RecCfg(3).caps = {{18, flags}};
        HGrDevice d = Create();
        GrDevSetDefault(d);
        GrDevSelectMode(d, GR_MODE_WINDOWED);
        ASSERT_EQ(GrDevGetSetting(nullptr, 18), flags);
    }
    uint32_t Slot(std::pair<CMdlGeomData*, CMdlAnimData*> r, Vector3 forward) {
        const Vector3 up = {0, 0, -1}, position = {0, 0, 0};
        const uint32_t s = MdlImpostorCreate(r.first, r.second, &position, forward, &up, 8, 0);
        m_slots.push_back(s);
        return s;
    }
    // A choice from far away along -y: the camera of view 2 ({0.37, 0.89}).
    static uint32_t ChooseFar(uint32_t slot, uint32_t clock) {
        const Vector3 eye = {0, -5000, 0};
        uint32_t decided = 0;
        return MdlImpostorChoose(slot, &eye, 1000.0f * 1000.0f, clock, 0, &decided);
    }
    static const ImpostorView& View(uint32_t slot, uint32_t view) {
        ImpostorSlotInfo si{};
        EXPECT_TRUE(pImpostorGetSlot(slot, &si));
        ImpostorImageInfo ii{};
        EXPECT_TRUE(pImpostorGetImage(si.image, &ii));
        return ii.views[view];
    }
    static uint32_t TargetRecords() { return uint32_t(RecOfOp(DDI_OP_RENDER_TARGET).size()); }

    std::vector<uint32_t> m_slots;
};

TEST_F(MdlImpAtlasTest, RegionTexelsBecomeSheetFractions) {
    // The region at texels {64, 128, 96, 160}: each divided by 256.
    const uint32_t rect[4] = {64, 128, 96, 160};
    float uv[4] = {};
    pImpostorRegionUv(rect, uv);
    const float want[4] = {0.25f, 0.5f, 0.375f, 0.625f};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(uv[i], want[i]) << i;
}

TEST_F(MdlImpAtlasTest, FarChoiceCapturesTheViewIntoARegionAndRestoresTheDevice) {
    Device(0x181000 | kDevImpostors);
    MdlImpostorInitialize();
    ASSERT_EQ(MdlImpostorIsEnabled(), 1u);
    auto r = Load(0x3701, "imp-50-20");
    const uint32_t s = Slot(r, {0, 1, 0});
    // The device state before: debug view 3, one pushed fog entry.
    GrDevSetDebugMode(nullptr, 3);
    GrDevPushFog(nullptr);
    const GrColor fog = 0xFF336699;
    GrDevSetFog(nullptr, &fog, 10.0f, 20.0f);
    GrDevice* dev = GrDevResolve(nullptr);
    const uint32_t fogDepth = dev->fogStack.Count();
    const GrFogState fogTop = dev->fogStack.Last();
    const uint32_t targets = TargetRecords();

    EXPECT_EQ(ChooseFar(s, 1000), 1u);
    const ImpostorView& v = View(s, 2);
    ASSERT_EQ(v.hasRegion, 1u);
    EXPECT_NE(v.texture, nullptr);
    EXPECT_NE(v.material, nullptr);
    // A 64 x 32 picture: the region's extent in sheet fractions.
    EXPECT_FLOAT_EQ((v.uvRect[2] - v.uvRect[0]) * 256.0f, 64.0f);
    EXPECT_FLOAT_EQ((v.uvRect[3] - v.uvRect[1]) * 256.0f, 32.0f);
    // The billboard shows the picture.
    ImpostorSlotInfo si{};
    ASSERT_TRUE(pImpostorGetSlot(s, &si));
    EXPECT_EQ(GrModelResolve(si.billboard)->parts[0].material, GrMaterialResolve(v.material));

    // Into the region and back to the back buffer.
    const auto rt = RecOfOp(DDI_OP_RENDER_TARGET);
    ASSERT_EQ(rt.size(), targets + 2);
    uint32_t last = 0;
    std::memcpy(&last, rt.back().bytes.data() + 8, 4);
    EXPECT_EQ(last, GR_ID_NONE);
    EXPECT_EQ(dev->renderTarget, nullptr);
    GrDevEndFrame(nullptr);  // sends what is still queued
    const auto vp = RecOfOp(DDI_OP_VIEWPORT);
    ASSERT_GE(vp.size(), 2u);
    float first[4], whole[4];
    std::memcpy(first, vp[vp.size() - 2].bytes.data() + 8, 16);
    std::memcpy(whole, vp.back().bytes.data() + 8, 16);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(first[i], v.uvRect[i]) << i;
        EXPECT_FLOAT_EQ(whole[i], i < 2 ? 0.0f : 1.0f) << i;
    }
    EXPECT_EQ(GrDevGetDebugMode(nullptr), 3u);
    ASSERT_EQ(dev->fogStack.Count(), fogDepth);
    EXPECT_EQ(std::memcmp(&dev->fogStack.Last(), &fogTop, sizeof fogTop), 0);
    GrDevPopFog(nullptr);

    // A second choice reuses the picture; the shared image keeps it after one
    // slot goes and gives the region back with the last.
    EXPECT_EQ(ChooseFar(s, 2000), 1u);
    EXPECT_EQ(TargetRecords(), targets + 2);
    const uint32_t t = Slot(r, {0, 1, 0});
    EXPECT_EQ(ChooseFar(t, 2000), 1u);
    EXPECT_EQ(TargetRecords(), targets + 2);
    MdlImpostorDestroy(s);
    EXPECT_EQ(View(t, 2).hasRegion, 1u);
    MdlImpostorDestroy(t);
    m_slots.clear();
    ImpostorImageInfo ii{};
    ASSERT_TRUE(pImpostorGetImage(si.image, &ii));
    EXPECT_EQ(ii.views[2].hasRegion, 0u);
    EXPECT_EQ(ii.views[2].texture, nullptr);
}

TEST_F(MdlImpAtlasTest, DeviceResetRecapturesAndALostCapabilityTurnsImpostorsOff) {
    Device(0x181000 | kDevImpostors);
    MdlImpostorInitialize();
    auto r = Load(0x3711, "imp-30-80");
    const uint32_t a = Slot(r, {0, 1, 0}), b = Slot(r, {1, 0, 0});
    ASSERT_EQ(ChooseFar(a, 1000), 1u);
    ASSERT_EQ(ChooseFar(b, 1000), 1u);
    const uint32_t targets = TargetRecords();
    // No reset: the clock step recaptures nothing.
    MdlImpostorUpdate(60000);
    EXPECT_EQ(TargetRecords(), targets);
    // A reset: both resident views are captured again once, each with a new
    // picture on its billboard.
    GrDevReset(nullptr);
    MdlImpostorUpdate(60001);
    EXPECT_EQ(TargetRecords(), targets + 4);
    MdlImpostorUpdate(60002);
    EXPECT_EQ(TargetRecords(), targets + 4);
    EXPECT_EQ(View(a, 2).hasRegion, 1u);
    ASSERT_NE(View(a, 2).material, nullptr);
    EXPECT_EQ(ChooseFar(a, 70000), 1u);
    ImpostorSlotInfo si{};
    ASSERT_TRUE(pImpostorGetSlot(a, &si));
    EXPECT_EQ(GrModelResolve(si.billboard)->parts[0].material,
              GrMaterialResolve(View(a, 2).material));

    // The device loses impostor support: the next reset releases the atlas,
    // the billboards and the pictures, and impostors stay off.
    GrDevClearDeviceFlags(nullptr, kDevImpostors);
    ASSERT_EQ(GrDevGetSetting(nullptr, 18) & kDevImpostors, 0u);
    GrDevReset(nullptr);
    MdlImpostorUpdate(80000);
    EXPECT_EQ(MdlImpostorIsEnabled(), 0u);
    EXPECT_EQ(View(a, 2).hasRegion, 0u);
    EXPECT_EQ(View(a, 2).material, nullptr);
    ASSERT_TRUE(pImpostorGetSlot(a, &si));
    EXPECT_EQ(si.billboard, nullptr);
    EXPECT_EQ(ChooseFar(a, 90000), 0u);
    EXPECT_EQ(TargetRecords(), targets + 4);
}

TEST_F(MdlImpAtlasTest, AFullAtlasGivesTheRegionsOfUnwantedViewsToAWantedOne) {
    Device(0x181000 | kDevImpostors);
    MdlImpostorInitialize();
    // Directions at 22.5 + 45 k degrees reach every view index once.
    Vector3 dirs[8];
    for (int k = 0; k < 8; ++k) {
        const float a = (22.5f + 45.0f * float(k)) * 3.14159265f / 180.0f;
        dirs[pImpostorViewIndex(std::cos(a), std::sin(a))] = {std::cos(a), std::sin(a), 0};
    }
    for (const Vector3& d : dirs) ASSERT_NE(d.x * d.x + d.y * d.y, 0.0f);
    auto choose = [&](uint32_t slot, uint32_t view, uint32_t clock) {
        // The eye on the far side: the slot (at the origin) minus the eye is dirs[view].
        const Vector3 eye = {-5000 * dirs[view].x, -5000 * dirs[view].y, 0};
        uint32_t decided = 0;
        return MdlImpostorChoose(slot, &eye, 1000.0f * 1000.0f, clock, 0, &decided);
    };
    // 32 x 32 pictures: 64 per sheet, 896 in 14 sheets = 14 records x 8
    // facings x 8 views.
    std::vector<uint32_t> slots;
    for (uint32_t m = 0; m < 14; ++m) {
        auto r = Load(0x3730 + m, "imp-30-80");
        for (const Vector3& f : dirs) slots.push_back(Slot(r, f));
    }
    for (uint32_t s : slots)
        for (uint32_t v = 0; v < 8; ++v) ASSERT_EQ(choose(s, v, 1000), 1u) << s << " " << v;
    // One more image finds no room: the instance stays a model.
    auto extra = Load(0x3750, "imp-30-80");
    const uint32_t wanted = Slot(extra, {0, 1, 0});
    EXPECT_EQ(choose(wanted, 3, 200000), 0u);
    EXPECT_EQ(View(wanted, 3).hasRegion, 0u);
    // The schedule step at that clock: the views nobody wanted then lose
    // their regions, as many as there are views past the resident count:
    // 114 images (the reserved one included) x 8 views - 896 = 16. The
    // wanted view takes one at its next choice.
    GrDevEndFrame(nullptr);
    MdlImpostorUpdate(200000);
    uint32_t freed = 0;
    for (uint32_t s : slots)
        for (uint32_t v = 0; v < 8; ++v) freed += View(s, v).hasRegion ? 0 : 1;
    EXPECT_EQ(freed, 16u);
    EXPECT_EQ(choose(wanted, 3, 200001), 1u);
    EXPECT_EQ(View(wanted, 3).hasRegion, 1u);
    EXPECT_NE(View(wanted, 3).material, nullptr);
}

TEST_F(MdlImpAtlasTest, WithoutTheCapabilityNoAtlasExists) {
    Device(0x181000);
    MdlImpostorInitialize();
    EXPECT_EQ(MdlImpostorIsEnabled(), 0u);
    auto r = Load(0x3721, "imp-30-80");
    const uint32_t s = Slot(r, {0, 1, 0});
    EXPECT_EQ(ChooseFar(s, 1000), 0u);
    EXPECT_EQ(MdlImpostorGetFade(s), 0);
    EXPECT_EQ(View(s, 2).hasRegion, 0u);
    // A stop without an atlas releases nothing twice.
    MdlImpostorShutdown();
    EXPECT_EQ(MdlImpostorIsEnabled(), 0u);
}

}  // namespace
