// A character view on the real platform, through the program's own tables:
// a player agent with a composite appearance is added to the agent world
// and reported through the creator table that the program fills; its view
// runs as the agent moves, is drawn by the Direct3D 9 back end under the
// test display (Wine over Mesa) and read back where the test's own
// projection puts the agent; then a weapon streak of kind 9 is drawn behind
// it and fades as the test works out. Two such players then meet: an attack
// queued through the same table plays on the attacker as the test times it,
// and the blow's damage shows on the target at the release.

#include <windows.h>

#include <gtest/gtest.h>

#include "AvWineFixture.h"
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Prop.h"
#include "Base/rtl/Time.h"
#include "client/core/PrApi.h"
#include "Engine/Agent/Agent.h"
#include "Engine/graphics/GrDx9TestDevice_win.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexCube.h"
#include "Engine/graphics/GrTexProc.h"
#include "Engine/model/MdlLoad.h"
#include "Engine/model/MdlTex.h"
#include "Engine/model/Model.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvChar.h"
#include "Products/Zv/Av/AvCharAct.h"
#include "Products/Zv/Av/AvGadget.h"
#include "Products/Zv/Av/AvStreak.h"
#include "Products/Zv/Av/CpsApi.h"
#include "Products/Zv/Av/CpsData.h"
#include "Products/Zv/ZvGame.h"
#include "Products/Zv/ZvStartup.h"
#include "client/game/CharCliAgent.h"
#include "client/game/ConstTable.h"
#include "client/game/GdCli.h"

namespace {

using namespace av_wine;

constexpr uint32_t kAgent = 30, kPlayer = 9;
// A gadget's model: tools/avcharbuild's quad from (-1, -1) to (1, 1), facing
// the camera.
constexpr FileId kGadgetModel = 0x4180;
// The camera looks down (+z) from 20 units above the ground; at that depth
// the rectangle {-10, 10} of the perspective spans 2 units each side: 16
// pixels a unit around the middle of the 64-pixel view.
constexpr float kDepth = 20.0f, kPixelsPerUnit = 16.0f;

struct Box {
    int x0 = 1000, y0 = 1000, x1 = -1, y1 = -1;
    uint32_t lit = 0;
};

class AvCharWineTest : public AvWineTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(AvWineTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(LoadPlayerFiles());
        ASSERT_NO_FATAL_FAILURE(Store(kGadgetModel, 2, "gadget-quad.mdl"));
        StartViews();
        const Vector3 eye{0.0f, 0.0f, -kDepth}, at{0.0f, 0.0f, 0.0f};
        AvSetCamera(&eye, &at);
    }
    // One frame: the presentation steps, collects its draw list under the
    // test's camera, and the list is drawn on black and read back.
    std::vector<uint32_t> Frame(float elapsed, uint32_t* streakModels = nullptr,
                                GrColor background = 0xFF000000u) {
        // The model clock and view follow the frames, as the game view's do
        // (the skeleton's root bone faces the camera).
        ModelAdvanceTime(elapsed);
        ModelViewChanged(0.0f, 0.0f, -kDepth, 0.0f, 0.0f, 1.0f);
        AvFrame(elapsed);
        const float rect[4] = {-10, -10, 10, 10};
        GrTransIdentity(GR_STACK_PROJECTION);
        GrTransPerspective(GR_STACK_PROJECTION, rect, 100.0f);
        GrTransIdentity(GR_STACK_VIEW);
        const Vector3 down{0.0f, 0.0f, kDepth};
        GrTransTranslate(GR_STACK_VIEW, &down);
        Array<HGrModel> list;
        uint32_t first = 0, count = 0;
        const uint32_t streaks = AvCollect(&list, &first, elapsed, &count);
        if (streakModels) *streakModels = streaks;
        GrModelListSetCamera(count, list.Data() + first);
        std::vector<uint32_t> pixels = GrDx9TestClearDrawRead(m_dev, background, kSize, kSize, [&] {
            GrDevDrawModels(m_dev, count, list.Data() + first, 0);
        });
        for (HGrModel h : list) HandleClose(h);
        return pixels;
    }
    // The bounds of the pixels within rows y0..y1 that differ from the
    // background (black unless given).
    static Box Lit(const std::vector<uint32_t>& px, int y0 = 0, int y1 = int(kSize) - 1,
                   uint32_t background = 0) {
        Box b;
        for (int y = y0; y <= y1; ++y)
            for (int x = 0; x < int(kSize); ++x) {
                if ((px[size_t(y) * kSize + size_t(x)] & 0xFFFFFF) == background) continue;
                ++b.lit;
                b.x0 = std::min(b.x0, x);
                b.x1 = std::max(b.x1, x);
                b.y0 = std::min(b.y0, y);
                b.y1 = std::max(b.y1, y);
            }
        return b;
    }
    // The test's projection of a ground point at depth kDepth: x to the
    // right, y up the view.
    static float ScreenX(float x) { return float(kSize) / 2 + x * kPixelsPerUnit; }
    static float ScreenY(float y) { return float(kSize) / 2 - y * kPixelsPerUnit; }
};

TEST_F(AvCharWineTest, AWalkingPlayerIsDrawnWhereItStandsAndItsStreakFades) {
    // The agent faces +y; its composite: profession 2, race 0, sex 0.
    AgAgentInfo info{};
    info.id = kAgent;
    info.kind = AG_KIND_CHARACTER;
    info.position = {0.0f, -1.5f, 0, 0};
    info.direction = {0.0f, 1.0f};
    info.velocity = {0.0f, 300.0f};
    ASSERT_EQ(AgWorldAddAgent(&info), 1u);
    CharCliComposite composite{};
    composite.appearance = 2u << 20;
    CharCliAgentSetComposite(kAgent, &composite);
    ASSERT_NE(m_calls.createPlayerView, nullptr);
    m_calls.createPlayerView(kAgent, CHAR_KEY_PLAYER + kPlayer, kPlayer);
    auto* v = dynamic_cast<CAvChar*>(AvGetCharView(kAgent));
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->model, nullptr);
    EXPECT_EQ(AvGetPlayerNumber(kAgent), kPlayer);

    // Standing first while the model's textures arrive and it fades in
    // (0.4 s on the model clock); then running at 300 units a second (the
    // view's velocity, the mean of the reported and the last, is 150 after one
    // frame: |v|^2 = 22500 runs), in millisecond frames of 0.3 units each.
    const AgVector2 still{0.0f, 0.0f}, ahead{0.0f, 300.0f}, dir{0.0f, 1.0f};
    AgPosition at{};
    AgAgentGetPosition(&at, kAgent);
    AgAgentSetMotion(kAgent, &at, &still, &dir);
    std::vector<uint32_t> px;
    for (int i = 0; i < 3; ++i) px = Frame(0.25f);
    EXPECT_EQ(v->animState, 2u);
    AgAgentGetPosition(&at, kAgent);
    AgAgentSetMotion(kAgent, &at, &ahead, &dir);
    for (int i = 0; i < 3; ++i) px = Frame(0.001f);
    EXPECT_EQ(ModelIsReady(v->model), 1u);
    EXPECT_EQ(v->animState, 24u);  // run forward
    EXPECT_EQ(v->animId, kRunU);

    // The face strip spans x -1..1 and, ahead of the feet, y 0..1 of the
    // model: on the ground around the agent's position.
    for (int step = 0; step < 2; ++step) {
        const Vector3 p = v->position;
        const Box b = Lit(px);
        ASSERT_GT(b.lit, 0u) << step;
        EXPECT_NEAR(b.x0, ScreenX(p.x - 1.0f), 2.0f) << step;
        EXPECT_NEAR(b.x1 + 1, ScreenX(p.x + 1.0f), 2.0f) << step;
        EXPECT_NEAR(b.y0, ScreenY(p.y + 1.0f), 2.0f) << step << " y " << p.y;
        EXPECT_NEAR(b.y1 + 1, ScreenY(p.y), 2.0f) << step << " y " << p.y;
        // Three more frames: 0.9 units (14.4 pixels) further up the view.
        for (int i = 0; i < 3; ++i) px = Frame(0.001f);
        EXPECT_NEAR(v->position.y - p.y, 0.9f, 0.02f);
    }

    // Still running, a kind-3 streak (no texture file: a solid colour; alpha
    // 128 over 0.3 s, 128 segments over 3 ms) on the character model, whose link points run from
    // the feet one unit across (+x): the ribbon covers the 0.9 units the feet pass.
    v->StartStreak(3, 0.003f);
    ASSERT_EQ(AvStreakGetCount(), 1u);
    CAvStreak* s = AvStreakGet(0);
    const Vector3 from = v->position;
    uint32_t streaks = 0;
    for (int i = 0; i < 3; ++i) px = Frame(0.001f, &streaks);
    EXPECT_EQ(streaks, 1u);
    ASSERT_EQ(s->emitted, 128u);
    // Behind the strip (which lies ahead of the feet), between the feet and
    // one unit to the side, the ribbon is drawn.
    const Vector3 to = v->position;
    const Box ribbon = Lit(px, int(ScreenY(to.y)) + 2, int(ScreenY(from.y)) - 2);
    EXPECT_GT(ribbon.lit, 0u);
    EXPECT_GE(ribbon.x0, int(ScreenX(from.x)) - 2);
    EXPECT_LE(ribbon.x1 + 1, int(ScreenX(from.x + 1.0f)) + 2);
    // Standing still, the view turns to idle and only the fade goes on.
    AgAgentGetPosition(&at, kAgent);
    AgAgentSetMotion(kAgent, &at, &still, &dir);
    px = Frame(0.001f);
    px = Frame(0.001f);
    EXPECT_EQ(v->animState, 2u);
    // The first segment's start was written with the whole alpha and has
    // faded since the frame after it: 4 ms so far, then 0.05 s a frame, at
    // 128 / 0.3 = 426.67 steps a second, whole steps as they add up.
    for (uint32_t k = 1; k <= 5; ++k) {
        px = Frame(0.05f, &streaks);
        ASSERT_EQ(streaks, 1u) << k;
        const double seconds = 0.004 + k * 0.05;
        const uint32_t faded = uint32_t(std::floor(seconds * 128.0 / 0.3 + 1e-6));
        EXPECT_EQ(s->vertices[1].color >> 24, 128u - faded) << k;
    }
    // By 0.3 s nothing is left and it ends.
    Frame(0.05f);
    EXPECT_EQ(AvStreakGetCount(), 0u);
}

TEST_F(AvCharWineTest, AnAttackBetweenTwoPlayersPlaysAsTimed) {
    // Attacker at y -1.5 and target at y 0.5, both facing +y: their face
    // strips cover y -1.5..-0.5 and 0.5..1.5.
    constexpr uint32_t kTargetAgent = kAgent + 1;
    const struct {
        uint32_t id;
        float y;
    } players[] = {{kAgent, -1.5f}, {kTargetAgent, 0.5f}};
    for (const auto& p : players)
        ASSERT_NO_FATAL_FAILURE(AddPlayer(p.id, kPlayer + p.id, 0.0f, p.y));
    auto* a = dynamic_cast<CAvChar*>(AvGetCharView(kAgent));
    auto* t = dynamic_cast<CAvChar*>(AvGetCharView(kTargetAgent));
    ASSERT_TRUE(a && t);
    std::vector<uint32_t> px;
    for (int i = 0; i < 3; ++i) px = Frame(0.25f);  // textures and fade-in
    ASSERT_EQ(ModelIsReady(a->model), 1u);
    ASSERT_EQ(ModelIsReady(t->model), 1u);
    // Both drawn where they stand.
    for (const auto& p : players) {
        const Box b = Lit(px, int(ScreenY(p.y + 1.0f)) + 1, int(ScreenY(p.y)) - 2);
        EXPECT_GT(b.lit, 0u) << p.id;
        EXPECT_NEAR(b.x0, ScreenX(-1.0f), 2.0f) << p.id;
        EXPECT_NEAR(b.x1 + 1, ScreenX(1.0f), 2.0f) << p.id;
    }

    // T = period x speed = 1 s: impact at 0.5 s; the attack's hit event at
    // 0.3 s gives a wind-up of 0.2 s. The damage is tied to the activation
    // that the impact trigger holds, and shows at the release (0.5 s).
    a->SetAttackTiming(1.0f, 1.0f);
    ASSERT_NE(m_calls.queueAttack, nullptr);
    m_calls.queueAttack(kAgent, kTargetAgent, 0);
    m_calls.queueActivate(kAgent);
    m_calls.healthChange(kTargetAgent, kAgent, -0.4f, 0, 0);
    const double start = AvTriggerGetClock();
    px = Frame(0.01f);  // shown at start + 0.01
    EXPECT_EQ(a->animState, 35u);
    EXPECT_EQ(a->animId, kIdleU);  // the skeleton has no wind-up: its substitute, the idle
    EXPECT_TRUE(t->viewFlags & AV_CHAR_VIEW_STANCE);
    const double shownAt = start + 0.01;
    struct Step {
        double at;
        uint32_t state;
        float health;
    };
    const Step steps[] = {
        {shownAt + 0.15, 35, 1.0f},  // still winding up
        {shownAt + 0.25, 41, 1.0f},  // the attack from 0.2 s, at natural speed
        {shownAt + 0.40, 41, 1.0f},  // the hit not yet landed
        {shownAt + 0.55, 41, 0.6f},  // released at 0.5 s: the bar drops
    };
    for (const Step& s : steps) {
        while (AvTriggerGetClock() + 0.005 < s.at) px = Frame(0.01f);
        EXPECT_EQ(a->animState, s.state) << s.at - start;
        EXPECT_NEAR(t->shown.health.target, s.health, 1e-6f) << s.at - start;
    }
    EXPECT_EQ(a->animId, kAttackU);
    EXPECT_FLOAT_EQ(a->animSpeed, 1.0f);
    EXPECT_EQ(AvActionsGetCount(), 0u);
    // Once the target's hit flash (0.15 s) is over, both are drawn where they stand.
    while (AvTriggerGetClock() < shownAt + 0.75) px = Frame(0.01f);
    EXPECT_FALSE(t->viewFlags & AV_CHAR_VIEW_HIT_FLASH);
    for (const auto& p : players)
        EXPECT_GT(Lit(px, int(ScreenY(p.y + 1.0f)) + 1, int(ScreenY(p.y)) - 2).lit, 0u) << p.id;
}

TEST_F(AvCharWineTest, AGadgetIsDrawnWithItsRowsModel) {
    // The program's creator table makes the gadget view of row 6, whose
    // model is the quad; its agent stands at (1, 0.5).
    GdCliGadgetRowRec row{};
    row.modelFileId = kGadgetModel;
    row.flags = 2;
    row.scalePercent = 100;
    GdCliGadgetSetRow(6, &row);
    AgAgentInfo info{};
    info.id = 40;
    info.kind = AG_KIND_GADGET;
    info.position = {1.0f, 0.5f, 0, 0};
    info.direction = {1.0f, 0.0f};
    ASSERT_EQ(AgWorldAddAgent(&info), 1u);
    ASSERT_NE(m_calls.createGadgetView, nullptr);
    m_calls.createGadgetView(40, 6);
    CAvGadget* g = AvGetGadget(40);
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->model, nullptr);
    for (int i = 0; i < 4; ++i) Frame(0.1f);
    EXPECT_EQ(ModelIsReady(g->model), 1u);
    EXPECT_TRUE(g->flags & AV_FLAG_DRAWN);
    // The quad covers x 0..2 and y -0.5..1.5 of the ground: 32 x 32 pixels,
    // dark (its texture file is missing: the fallback) on white.
    constexpr GrColor kWhite = 0xFFFFFFFFu;
    const Box b = Lit(Frame(0.1f, nullptr, kWhite), 0, int(kSize) - 1, 0xFFFFFF);
    ASSERT_GT(b.lit, 0u);
    EXPECT_NEAR(b.x0, ScreenX(0.0f), 2.0f);
    EXPECT_NEAR(b.x1 + 1, ScreenX(2.0f), 2.0f);
    EXPECT_NEAR(b.y0, ScreenY(1.5f), 2.0f);
    EXPECT_NEAR(b.y1 + 1, ScreenY(-0.5f), 2.0f);
    m_calls.removeGadgetView(40);
    EXPECT_EQ(Lit(Frame(0.1f, nullptr, kWhite), 0, int(kSize) - 1, 0xFFFFFF).lit, 0u);
    GdCliShutdown();
}

}  // namespace
