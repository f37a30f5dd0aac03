// The character model object over real player composites (tools/cpsbuild's
// data): its default lists, appearance changes in place or by a new
// composite, the random start point, collected handles and the local player.
#include "CpsTestFixture.h"

#include <cmath>

#include "Products/Zv/Pregame/UiChModel.h"
#include "Products/Zv/Pregame/UiPregame.h"
#include "Engine/model/Model.h"

namespace {

using namespace cps_test;

// An appearance word from its fields (as the composite tests build them).
uint32_t pWord(uint32_t hairColor, uint32_t profession, int32_t height, uint32_t sex) {
    return hairColor << 10 | profession << 20 | (uint32_t(height) & 15) << 1 | sex;
}

class UiChModelTest : public CpsTest {
protected:
    void SetUp() override {
        CpsTest::SetUp();
        LoadData("player.cps");
    }
};

TEST_F(UiChModelTest, StartsWithTheDefaultListsAndReleasesAtTheLastReference) {
    CUiChModel* m = UiChModelCreate();
    EXPECT_EQ(m->RefCount(), 0u);
    const uint32_t want[UI_CH_MODEL_LISTS] = {0,          0x8985fc38, 0,         0x7f6faa22,
                                              0xc2420d5a, 0xd0eb63a4, 0x372e7a83};
    for (uint32_t k = 0; k < UI_CH_MODEL_LISTS; ++k) {
        ASSERT_EQ(m->animLists[k].Count(), want[k] ? 1u : 0u) << k;
        if (want[k]) {
            EXPECT_EQ(m->animLists[k][0], want[k]);
        }
    }
    EXPECT_EQ(m->forward.y, 1.0f);
    EXPECT_EQ(m->model, nullptr);
    EXPECT_EQ(UiChModelGetScale(m), 1.0f);
    const uint32_t ids[3] = {5, 6, 7};
    UiChModelSetAnimations(m, 2, 3, ids);
    EXPECT_EQ(m->animLists[2].Count(), 3u);
    EXPECT_DEATH(UiChModelSetAnimations(m, 7, 3, ids), "animation list");
    m->AddRef();
    m->AddRef();
    m->Release();
    m->Release();  // the last one deletes it (the sanitizer sees a leak otherwise)
}

TEST_F(UiChModelTest, AppearanceChangesInPlaceOrByANewComposite) {
    CUiChModel* m = UiChModelCreate();
    m->AddRef();
    const Vector3 at{10, 20, 0}, facing{1, 0, 0};
    UiChModelSetPosition(m, &at, &facing);
    UiChModelSetAppearance(m, pWord(1, 2, 0, 0));
    ASSERT_NE(m->composite, nullptr);
    ASSERT_NE(m->model, nullptr);
    CpsPoll(0);
    const HHandle composite = m->composite, model = m->model;
    // Only the hair colour: the same composite and model.
    UiChModelSetAppearance(m, pWord(2, 2, 0, 0));
    EXPECT_EQ(m->composite, composite);
    EXPECT_EQ(m->model, model);
    // Another profession needs another composite: a new model, placed where
    // the object stands.
    UiChModelSetAppearance(m, pWord(2, 3, 0, 0));
    EXPECT_NE(m->composite, composite);
    EXPECT_NE(m->model, nullptr);
    EXPECT_EQ(m->appearance, pWord(2, 3, 0, 0));
    EXPECT_EQ(m->animTime, 0.0f);  // the new model was updated once with no time
    m->Release();
}

TEST_F(UiChModelTest, UpdatesCollectTheirOwnHandlesAndTheLocalPlayerGoesWithTheObject) {
    CUiChModel* m = UiChModelCreate();
    m->AddRef();
    UiChModelSetAppearance(m, pWord(1, 2, 0, 0));
    CpsPoll(0);
    Array<HHandle> out;
    UiChModelUpdate(m, 0.25f, &out);
    ASSERT_GT(out.Count(), 0u);
    EXPECT_EQ(m->collected.Count(), out.Count());
    for (uint32_t i = 0; i < out.Count(); ++i) EXPECT_NE(m->collected[i], out[i]);
    Array<HHandle> again;
    UiChModelCollect(m, &again);
    EXPECT_EQ(again.Count(), m->collected.Count());
    // The random start lies in the first half of the sequence.
    m->animLength = 2.0f;
    UiChModelRandomizeStart(m);
    UiChModelUpdate(m, 5.0f, nullptr);
    EXPECT_EQ(m->flags & 1u, 0u);
    EXPECT_GE(m->animTime, 0.0f);
    EXPECT_LE(m->animTime, 0.98f + 1e-5f);
    UiChModelMakeLocalPlayer(m);
    EXPECT_EQ(UiChModelGetLocalPlayer(), m);
    m->Release();
    EXPECT_EQ(UiChModelGetLocalPlayer(), nullptr);
    out.Free();
    again.Free();
}

TEST_F(UiChModelTest, HasNoHeightUntilItsModelIsReadyAndDrawn) {
    CUiChModel* m = UiChModelCreate();
    m->AddRef();
    float h = -1;
    float size[3] = {0, 0, 0};
    // No composite yet.
    Vector2 r = UiChModelGetHeightRange(m, &h);
    EXPECT_EQ(r.x, 0.0f);
    EXPECT_EQ(r.y, 0.0f);
    EXPECT_EQ(h, -1.0f);  // untouched
    // A composite whose geometry has not arrived: drawn handles but no
    // ready model, so still no height; the pregame frames it as 70 tall.
    UiChModelSetAppearance(m, pWord(1, 2, 0, 0));
    CpsPoll(0);
    UiChModelUpdate(m, 0.1f, nullptr);
    ASSERT_NE(m->model, nullptr);
    ASSERT_EQ(ModelIsReady(m->model), 0u);
    r = UiChModelGetHeightRange(m, &h);
    EXPECT_EQ(r.x, 0.0f);
    EXPECT_EQ(r.y, 0.0f);
    EXPECT_EQ(h, -1.0f);
    UiPregameReadSize(m, size);
    EXPECT_EQ(size[0], 70.0f);
    EXPECT_EQ(size[1], 70.0f);
    EXPECT_EQ(size[2], 70.0f);
    // The pregame's screen range of such a character, and of none, is {0, 0}.
    UiPregameState s;
    float range[2] = {5, 5};
    UiPregameCharacterScreenRange(&s, range);
    EXPECT_EQ(range[0], 0.0f);
    EXPECT_EQ(range[1], 0.0f);
    s.characters.Append(UiPregameCharacter{m, {}});
    s.selected = 0;
    range[0] = range[1] = 5;
    UiPregameCharacterScreenRange(&s, range);
    EXPECT_EQ(range[0], 0.0f);
    EXPECT_EQ(range[1], 0.0f);
    s.characters.Free();
    m->Release();
}

// The height range over a drawn model of known size: the agent views' unit
// quad (x, y in -1..1 at z = 0), whose bounding sphere of radius about
// sqrt(2) makes it about 2 sqrt(2) x its scale tall, stands in for the
// composite's model.
// Profession 2 (base 1.0), sex 0: body scale -8 gives 0.92, 7 gives 1.08 and
// 0 gives 0.92 + 8 x 0.16 / 15 = 1.0053333.
TEST_F(UiChModelTest, HeightRangeScalesTheDrawnHeightToTheShortestAndTallestBody) {
    av_test::WriteStream(0x3500, 2,
                         av_test::ReadFixtureFile(ZV_CPS_FIXTURES "/../av", "av-upright.mdl"));
    CUiChModel* m = UiChModelCreate();
    m->AddRef();
    UiChModelSetAppearance(m, pWord(1, 2, 0, 0));
    ASSERT_NE(m->composite, nullptr);
    const Vector3 origin{0, 0, 0};
    char16_t name[8];
    FileMakeName(0x3500, name);
    HandleClose(m->model);
    m->model = ModelCreate(name, &origin, 0, nullptr);
    ASSERT_EQ(ModelIsReady(m->model), 1u);
    const float scale = 0.92f + 8 * 0.16f / 15;
    ModelSetScale(m->model, scale);
    UiChModelUpdate(m, 0.1f, nullptr);
    ASSERT_GT(m->collected.Count(), 0u);

    float h = -1;
    const Vector2 r = UiChModelGetHeightRange(m, &h);
    EXPECT_NEAR(h, 2 * std::sqrt(2.0f) * scale, 0.03f);
    EXPECT_NEAR(r.x, 0.92f * h / scale, 1e-4f);
    EXPECT_NEAR(r.y, 1.08f * h / scale, 1e-4f);
    // The appearance is the character's own again afterwards.
    float now = 0;
    CpsSetAppearance(m->composite, pWord(1, 2, 7, 0), &now);
    EXPECT_NEAR(now, 1.08f, 1e-5f);  // a change from body scale 0, so it reports
    CpsSetAppearance(m->composite, m->appearance, nullptr);

    // The pregame's size record, and the screen range seen level from 100
    // away, 35 up, at 90 degrees across a 4:3 diagonal: a height H shows at
    // (H - 35) / 100 x 5/3.
    float size[3];
    UiPregameReadSize(m, size);
    EXPECT_EQ(size[0], h);
    EXPECT_EQ(size[1], r.x);
    EXPECT_EQ(size[2], r.y);
    UiPregameState s;
    UiPregameCameraInit(&s.camera);
    s.camera.pitch.target = s.camera.yaw.target = s.camera.focus[0].target = 0;
    s.camera.distance.target = 100;
    s.camera.focus[1].target = 35;
    s.camera.fov.target = 1.5707963f;
    s.characters.Append(UiPregameCharacter{m, {}});
    s.selected = 0;
    float range[2] = {0, 0};
    UiPregameCharacterScreenRange(&s, range);
    EXPECT_NEAR(range[0], (r.x - 35) / 100 * 5 / 3, 1e-5f);
    EXPECT_NEAR(range[1], (r.y - 35) / 100 * 5 / 3, 1e-5f);
    s.characters.Free();
    m->Release();
}

}  // namespace
