// Impostor slots over the writer's 'imp-R-H' records (tools/mdlbuild/animmodels.py:
// extent radius R, height H), on the recording back end, with a stand-in
// atlas where a test needs pictures.

#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/model/MdlImpostor.h"
#include "Engine/model/MdlSteps.h"
#include "MdlGrFixture.h"

namespace {

// A stand-in atlas with room for every view: a region is the whole sheet.
HGrMaterial g_picture = nullptr;
uint32_t g_renders = 0;
void pStatus(ImpostorView* v, uint32_t* hasRegion, uint32_t* room) {
    *hasRegion = v->hasRegion;
    *room = 1;
}
uint32_t pAlloc(ImpostorView* v) {
    v->hasRegion = 1;
    v->material = g_picture;
    v->uvRect[0] = 0.0f;
    v->uvRect[1] = 0.0f;
    v->uvRect[2] = 0.5f;
    v->uvRect[3] = 0.5f;
    return 1;
}
void pRender(uint32_t, uint32_t, uint32_t) { ++g_renders; }
void pFree(ImpostorView* v) { v->hasRegion = 0; }
void pReturn() {}
HGrMaterial pFallback() { return nullptr; }
const MdlImpostorAtlas kAtlas = {pStatus, pAlloc, pRender, pFree, pReturn, pFallback};

class MdlImpostorTest : public MdlGrTest {
protected:
    void TearDown() override {
        for (uint32_t s : m_slots) MdlImpostorDestroy(s);
        MdlImpostorSetAtlas(nullptr);
        HandleCloseSafe(g_picture);
        g_picture = nullptr;
        MdlImpostorFreeRecords();
        MdlGrTest::TearDown();
    }
    uint32_t Slot(std::pair<CMdlGeomData*, CMdlAnimData*> r, Vector3 forward,
                  Vector3 position = {0, 0, 0}) {
        const Vector3 up = {0, 0, -1};
        uint32_t s = MdlImpostorCreate(r.first, r.second, &position, forward, &up, 8, 0);
        m_slots.push_back(s);
        return s;
    }
    static ImpostorSlotInfo SlotInfo(uint32_t s) {
        ImpostorSlotInfo i{};
        EXPECT_TRUE(pImpostorGetSlot(s, &i));
        return i;
    }
    static ImpostorImageInfo ImageOf(uint32_t s) {
        ImpostorImageInfo i{};
        EXPECT_TRUE(pImpostorGetImage(SlotInfo(s).image, &i));
        return i;
    }

    std::vector<uint32_t> m_slots;
};

}  // namespace

TEST_F(MdlImpostorTest, ViewIndexesNameTheOppositeCamera) {
    const struct {
        float x, y;
        uint32_t view;
    } cases[] = {{0, 1, 2},    {1, 0, 4}, {-1, 0, 7},    {0, -1, 5},    {1, 1, 2},
                 {1, 0.5f, 3}, {0, 0, 5}, {-1, 0.5f, 0}, {-0.5f, 1, 1}, {-0.5f, -1, 6}};
    for (const auto& c : cases)
        EXPECT_EQ(pImpostorViewIndex(c.x, c.y), c.view) << c.x << "," << c.y;
}

TEST_F(MdlImpostorTest, PictureSizesFollowTheExtents) {
    const struct {
        const char* fixture;
        uint32_t width, height;
    } cases[] = {{"imp-50-20", 64, 32}, {"imp-10-100", 32, 64}, {"imp-30-80", 32, 32}};
    FileId id = 0x3601;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        auto r = Load(id++, c.fixture);
        uint32_t w = 0, h = 0;
        pImpostorViewSize(r.second, &w, &h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        const uint32_t s = Slot(r, {0, 1, 0}, {100, 200, 300});
        const ImpostorImageInfo image = ImageOf(s);
        EXPECT_EQ(image.views[7].width, c.width);
        EXPECT_EQ(image.views[7].height, c.height);
        // Cameras at the record's impostor distance along the view directions.
        const float d = r.second->impostorDistance;
        EXPECT_FLOAT_EQ(image.views[0].camera.x, 100 + d * 0.89239901f);
        EXPECT_FLOAT_EQ(image.views[0].camera.y, 200 - d * 0.36964399f);
        EXPECT_FLOAT_EQ(image.views[0].camera.z, (300 - 76.0f) - 129.4f);
        EXPECT_GT(image.depth, 0.0f);
        EXPECT_NE(SlotInfo(s).billboard, nullptr);
    }
}

TEST_F(MdlImpostorTest, SlotsShareImagesByFacingAndMovingChangesIt) {
    auto r = Load(0x3611, "imp-30-80");
    const uint32_t a = Slot(r, {0, 1, 0}), b = Slot(r, {0.2f, 1, 0}), c = Slot(r, {0, 0, 0});
    // All three face octant 2 (a zero forward counts as {0, 1}).
    EXPECT_EQ(SlotInfo(a).image, SlotInfo(b).image);
    EXPECT_EQ(SlotInfo(a).image, SlotInfo(c).image);
    EXPECT_EQ(ImageOf(a).facing, 2u);
    EXPECT_EQ(ImageOf(a).refCount, 3u);
    // An upright slot rolls by nothing.
    const Vector4 roll = SlotInfo(a).rollA;
    EXPECT_EQ(roll.y, 0.0f);
    EXPECT_EQ(roll.w, -1.0f);
    const Vector3 p = {0, 0, 0}, up = {0, 0, -1};
    MdlImpostorMove(b, &p, 1, 0, 0, &up);
    EXPECT_NE(SlotInfo(b).image, SlotInfo(a).image);
    EXPECT_EQ(ImageOf(b).facing, 4u);
    EXPECT_EQ(ImageOf(a).refCount, 2u);
    // A released slot is reused with its index.
    MdlImpostorDestroy(c);
    m_slots.pop_back();
    EXPECT_EQ(Slot(r, {0, 1, 0}), c);
}

TEST_F(MdlImpostorTest, OpacityIsSplitByTheFade) {
    auto r = Load(0x3621, "imp-30-80");
    const uint32_t s = Slot(r, {0, 1, 0});
    const struct {
        int32_t fade;
        uint8_t model;
        uint32_t billboardAlpha;
        uint32_t full;
    } cases[] = {{75000, 128, 127, 0}, {0, 255, 0, 0}, {150000, 0, 255, 1}, {30000, 204, 51, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fade);
        pImpostorSetFade(s, c.fade);
        uint8_t model = 0;
        EXPECT_EQ(MdlImpostorSplitAlpha(s, &model, 255.0f), c.full);
        EXPECT_EQ(model, c.model);
        EXPECT_EQ(GrModelResolve(SlotInfo(s).billboard)->parts[0].color,
                  0x00FFFFFFu | (c.billboardAlpha << 24));
    }
}

TEST_F(MdlImpostorTest, ChoiceFadesOverTheModelClock) {
    auto r = Load(0x3631, "imp-30-80");
    const uint32_t s = Slot(r, {0, 1, 0});
    const Vector3 far = {0, -5000, 0}, near = {0, -10, 0};
    const float distSq = 1000.0f * 1000.0f;
    uint32_t decided = 0;
    // Without an atlas nothing is drawn and the far slot stays a model.
    EXPECT_EQ(MdlImpostorChoose(s, &far, distSq, 1000, 0, &decided), 0u);
    EXPECT_EQ(decided, 1u);
    EXPECT_EQ(MdlImpostorGetFade(s), 0);
    EXPECT_EQ(MdlImpostorIsEnabled(), 0u);

    // With room for pictures: a new far slot shows the impostor at full fade
    // at once, with its picture rendered once.
    const uint8_t white[4] = {255, 255, 255, 255};
    g_picture = GrMatCreateSolidColor(white, 0, 0);
    MdlImpostorSetAtlas(&kAtlas);
    EXPECT_EQ(MdlImpostorIsEnabled(), 1u);
    const uint32_t t = Slot(r, {0, 1, 0});
    g_renders = 0;
    EXPECT_EQ(MdlImpostorChoose(t, &far, distSq, 1000, 0, &decided), 1u);
    EXPECT_EQ(MdlImpostorGetFade(t), 150000);
    EXPECT_EQ(g_renders, 1u);
    const struct {
        const Vector3* eye;
        uint32_t clock, flags;
        int32_t fade;
    } steps[] = {
        {&near, 51000, 0, 100000},  // near: fades back by the 50000 ticks
        {&near, 81000, 2, 100000},  // flags bit 1: the fade does not move
        {&far, 101000, 0, 150000},  // far: the 50000 ticks since the last step, clamped
        {&near, 400000, 0, 0},      // clamped at 0
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.clock);
        MdlImpostorChoose(t, st.eye, distSq, st.clock, st.flags, &decided);
        EXPECT_EQ(MdlImpostorGetFade(t), st.fade);
    }
    EXPECT_EQ(g_renders, 1u);
    // The billboard shows the picture's region.
    EXPECT_EQ(GrModelResolve(MdlImpostorGetModel(t))->parts[0].material,
              GrMaterialResolve(g_picture));
}
