// The agent presentation through the program's own tables: the game root
// starts it, the character client's view calls create and remove views, the
// UI hooks hide and show them.
#include <gtest/gtest.h>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Engine/Agent/Agent.h"
#include "LogCapture.h"
#include "Engine/model/MdlLoad.h"
#include "Engine/model/MdlTex.h"
#include "Engine/model/Model.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvChar.h"
#include "Products/Zv/Av/CpsApi.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/ZvGame.h"
#include "Products/Zv/ZvStartup.h"
#include "Products/Zv/ZvUi.h"
#include "client/game/CharCliAgent.h"

namespace {

void pAddAgent(uint32_t id, uint32_t kind, float x, float y) {
    AgAgentInfo info{};
    info.id = id;
    info.kind = kind;
    info.position = {x, y, 0, 0};
    info.direction = {1.0f, 0.0f};
    ASSERT_EQ(AgWorldAddAgent(&info), 1u);
}

class ZvAgentViewsTest : public testing::Test {
protected:
    void SetUp() override {
        // The program always reads from an archive: the effects of a blow
        // ask it for their files.
        archive = FileArchiveAttach(FileMemArchiveCreate());
        FileArchiveSetDefault(archive);
        AgWorldShutdown();
        log = LogQueueOpen(0);
        AvInit();
        EXPECT_NE(LogCaptureTake(log).find("AgentView: started"), std::string::npos);
        calls = ZvGameViewCalls();
        hooks = ZvUiStartHooks();
    }
    void TearDown() override {
        if (AvIsStarted()) AvShutdown();
        LogQueueClose(log);
        CharCliAgentShutdown();
        AgWorldShutdown();
        // Character views build composite models: their caches go too.
        CpsCloseAll();
        ModelShutdown();
        MdlTexShutdown();
        ModelFileCacheShutdown();
        FileArchiveSetDefault(nullptr);
        HandleClose(archive);
    }
    HArchive archive = nullptr;
    LogQueueRec* log = nullptr;
    CharCliViewCalls calls{};
    UiStartHooks hooks{};
};

TEST_F(ZvAgentViewsTest, TwoAgentsReportedThroughTheCreatorTable) {
    // The focus: a gadget at the origin facing +x; two characters ahead.
    pAddAgent(1, AG_KIND_GADGET, 0.0f, 0.0f);
    pAddAgent(20, AG_KIND_CHARACTER, 2000.0f, 0.0f);
    pAddAgent(30, AG_KIND_CHARACTER, 1000.0f, 0.0f);
    // A character passes the type filter 219 by its allegiance (1-6).
    CharCliAgentSetAllegiance(20, 3);
    CharCliAgentSetAllegiance(30, 1);
    calls.createGadgetView(1, 77);
    calls.createCharView(20, CHAR_KEY_TYPE + 4);
    calls.createPlayerView(30, CHAR_KEY_PLAYER + 9, 9);
    EXPECT_EQ(AvManagerGetViewCount(), 3u);
    ASSERT_NE(AvGetCharView(20), nullptr);
    ASSERT_NE(AvGetCharView(30), nullptr);
    EXPECT_EQ(AvGetGadgetId(1), 77u);
    EXPECT_EQ(AvGetCharacterKey(20), CHAR_KEY_TYPE + 4);
    EXPECT_EQ(AvIsPlayer(30), 1u);
    EXPECT_EQ(AvIsPlayer(20), 0u);
    // Reporting an agent twice keeps one view.
    calls.createCharView(20, CHAR_KEY_TYPE + 4);
    EXPECT_EQ(AvManagerGetViewCount(), 3u);

    // Character models arrive with the character views; here each view
    // stands as a cylinder of radius 40 and height 180.
    for (uint32_t id : {20u, 30u}) {
        CAvAgent* v = AvGetView(id);
        v->extents[1][0] = 40.0f;
        v->extents[1][1] = 180.0f;
    }
    const Vector3 eye{0.0f, 0.0f, -90.0f}, at{1.0f, 0.0f, -90.0f};
    AvSetCamera(&eye, &at);
    AvFrame(0.02f);
    Array<HGrModel> list;
    uint32_t first = 0, count = 0;
    AvCollect(&list, &first, 0.02f, &count);
    // The list holds its own handles of the drawn pieces.
    for (HGrModel h : list) HandleClose(h);
    // The ray along +x at the characters' middle height meets 30 first.
    const Vector3 o{0.0f, 0.0f, -90.0f}, u{1.0f, 0.0f, 0.0f};
    CAvAgent* picked = AvManagerPickRay(AV_TYPE_CHAR, &o, &u, AV_VIEW_RANGE);
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->agentId, 30u);

    // Targets from the focus: the nearer, then the other, then round again.
    AvSetFocusAgent(1);
    EXPECT_EQ(AvTargetCycleNearest(AV_TYPE_CHAR)->agentId, 30u);
    EXPECT_EQ(AvTargetCycleNext(AV_TYPE_CHAR)->agentId, 20u);
    EXPECT_EQ(AvTargetCycleNext(AV_TYPE_CHAR)->agentId, 30u);

    // The interface hide action reaches every view.
    ASSERT_NE(hooks.agentsHideAll, nullptr);
    hooks.agentsHideAll();
    EXPECT_TRUE(AvGetView(20)->flags & AV_FLAG_HIDDEN);
    hooks.agentsShowAll();
    EXPECT_FALSE(AvGetView(20)->flags & AV_FLAG_HIDDEN);

    // Removal by the client, then by the agent world.
    calls.removeCharView(30);
    EXPECT_EQ(AvGetView(30), nullptr);
    EXPECT_EQ(AvTargetCycleNext(AV_TYPE_CHAR)->agentId, 20u);
    AgWorldClear(0);
    EXPECT_EQ(AvManagerGetViewCount(), 0u);
    AvShutdown();
    EXPECT_EQ(AvIsStarted(), 0u);
    EXPECT_NE(LogCaptureTake(log).find("AgentView: shut down"), std::string::npos);
}

TEST_F(ZvAgentViewsTest, ActionsReachTheViewsThroughTheTable) {
    pAddAgent(20, AG_KIND_CHARACTER, 0.0f, 0.0f);
    pAddAgent(21, AG_KIND_CHARACTER, 100.0f, 0.0f);
    calls.createCharView(20, CHAR_KEY_TYPE + 4);
    calls.createCharView(21, CHAR_KEY_TYPE + 4);
    auto* a = dynamic_cast<CAvChar*>(AvGetCharView(20));
    auto* t = dynamic_cast<CAvChar*>(AvGetCharView(21));
    ASSERT_TRUE(a && t);
    a->SetAttackTiming(1.0f, 1.0f);
    ASSERT_NE(calls.queueAttack, nullptr);
    ASSERT_NE(calls.healthChange, nullptr);
    // Without animations the attack's hit is taken at 0.001 s: a wind-up
    // state first, the impact at 0.5 s.
    calls.queueAttack(20, 21, 0);
    calls.queueActivate(20);
    calls.healthChange(21, 20, -0.5f, 0, 0);
    AvFrame(0.02f);
    EXPECT_EQ(a->animState, 35u);
    EXPECT_TRUE(t->viewFlags & AV_CHAR_VIEW_STANCE);
    EXPECT_FLOAT_EQ(t->shown.health.target, 1.0f);
    for (int i = 0; i < 30; ++i) AvFrame(0.02f);
    EXPECT_FLOAT_EQ(t->shown.health.target, 0.5f);
    // Reports for agents without a view change nothing and stop nothing.
    calls.queueCast(99, 0, 1);
    calls.queueKnockdown(99, 1.0f);
    calls.healthChange(99, 20, -0.5f, 0, 0);
    EXPECT_FLOAT_EQ(AvCharDataGet(99)->health.target, 0.5f);
}

TEST_F(ZvAgentViewsTest, ViewsNeedTheirAgentAndToleratePoorTiming) {
    // No agent in the world: no view.
    calls.createCharView(5, CHAR_KEY_TYPE);
    EXPECT_EQ(AvGetView(5), nullptr);
    pAddAgent(5, AG_KIND_GADGET, 0.0f, 0.0f);
    calls.createGadgetView(5, 1);
    // A second gadget view or an item over it is the server's timing: the
    // gadget stays, or is replaced by the item.
    calls.createGadgetView(5, 2);
    EXPECT_EQ(AvGetGadgetId(5), 1u);
    calls.removeGadgetView(6);
    calls.createItemView(5, 44);
    EXPECT_EQ(AvGetGadgetView(5), nullptr);
    EXPECT_EQ(AvGetItemId(5), 44u);
    calls.removeItemView(5);
    EXPECT_EQ(AvManagerGetViewCount(), 0u);
    // Reads of an agent without a view give zeros.
    Vector3 p{1.0f, 1.0f, 1.0f};
    AvGetPosition(&p, 5);
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(AvGetType(5), 0u);
}

}  // namespace
