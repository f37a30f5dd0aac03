// The observer's screen controls: the automatic camera toggle and the
// featured teams' rosters (how many fit, their widths, the strip held still
// under the mouse).
#include <gtest/gtest.h>

#include <vector>

#include "Base/rtl/Prop.h"
#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Cam/GmCam.h"
#include "Products/Zv/Pt/ObHud.h"
#include "client/core/PrApi.h"
#include "client/game/CharMsg.h"
#include "client/game/ChCliObserver.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"

namespace {

// Drives the observer HUD and the automatic camera pane with broadcasts and child notifications,
// then reads back frames, preferences and the words handed to the message sender. SetUp puts
// agents 101 to 104 on teams 1 to 4, so a test features a team by naming its agent. The sender
// hook is a plain function, which is why the capture is a global that SetUp empties before each
// test.
std::vector<std::vector<uintptr_t>> g_obHudSent;
void pObHudSentSpy(const uintptr_t* words, uint32_t count) {
    // The words are copied, so a captured message stays readable after the sender's buffer is
    // gone.
    g_obHudSent.emplace_back(words, words + count);
}

class ObHudTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        TextServiceRegister();
        m_old = PropGetCurrent();
        m_context = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_context);
        TimeSetContextTime(100000, 0x01D0000000000000ull);
        PrUnload();
        PrLoad();
        CharMsgSetSender(pObHudSentSpy);
        g_obHudSent.clear();
        MsCliInstance i{};
        i.type = 1;
        i.mapId = 120;
        i.baseMapId = 120;
        MsCliSetInstance(&i);
        for (uint32_t team = 1; team <= 4; ++team) {
            MsCliTeam t{};
            t.id = team;
            t.colour = team;
            MsCliTeamSet(&t);
            MsCliAgentSetTeam(100 + team, team);
        }
    }
    // The hook comes off first, so nothing sent during the shutdowns lands in the capture. The old
    // context is made current before m_context is destroyed, so the current context is never a
    // dead one.
    void TearDown() override {
        CharMsgSetSender(nullptr);
        MsCliShutdown();
        PyCliShutdown();
        PrUnload();
        ControlTest::TearDown();
        PropSetCurrent(m_old);
        PropDestroy(m_context);
    }
    // The record is two words, the agent count and a pointer to the ids, null for an empty list.
    // The pointer dies when this returns, so a receiver must have copied the ids by then.
    static void Feature(std::vector<uint32_t> agents) {
        const uintptr_t record[] = {
            agents.size(), reinterpret_cast<uintptr_t>(agents.empty() ? nullptr : agents.data())};
        FrBroadcast(CH_EVENT_OBSERVER_FEATURED, reinterpret_cast<FrWord>(record), 0);
    }
    static std::vector<uint32_t> Teams(FrameId hud) {
        Array<uint32_t> t;
        ObHudGetTeams(hud, &t);
        return std::vector<uint32_t>(t.begin(), t.end());
    }
    PropContext* m_old = nullptr;
    PropContext* m_context = nullptr;
};

TEST_F(ObHudTest, RosterCountFollowsTheWidth) {
    // ceil(500 / 220) = 3, ceil(400 / 220) = 2, ceil(100 / 220) = 1.
    EXPECT_EQ(ObHudRosterCount(3, 500), 3u);
    EXPECT_EQ(ObHudRosterCount(3, 400), 2u);
    EXPECT_EQ(ObHudRosterCount(3, 100), 1u);
    // 880 / 220 is exactly 4, so a width that divides evenly gains no extra roster and the fifth
    // team is cut.
    EXPECT_EQ(ObHudRosterCount(5, 880), 4u);
    // The team count caps the result: the width alone would give three.
    EXPECT_EQ(ObHudRosterCount(0, 500), 0u);
}

TEST_F(ObHudTest, FeaturedTeamsGetRostersSideBySide) {
    const FrameId hud = Make(PtObservedPartiesHud, 0, 500, 200);
    FrBroadcast(PY_EVENT_FLAG8, 0, 0);
    const FrameId list = FrGetChild(hud, 0);
    ASSERT_NE(list, 0u);
    EXPECT_FALSE(FrIsVisible(list)) << "hidden while nothing is featured";
    // Agent 999 has no team and is skipped.
    Feature({101, 999, 102, 103});
    Paint();
    EXPECT_TRUE(FrIsVisible(list));
    EXPECT_EQ(Teams(hud), (std::vector<uint32_t>{1, 2, 3}));
    // The list is 500 wide (3 x 280 = 840 offered, cut to the width); inside
    // its border three rosters each a third of the client width, 4 apart, the
    // last ending 8 beyond it.
    const FrameRect client = FrRectGetClient(list);
    const float w = (client.right - client.left) / 3;
    EXPECT_EQ(ObHudRosterCount(3, client.right - client.left), 3u);
    for (uint32_t team = 1; team <= 3; ++team) {
        FrPoint at{};
        FrSize size{};
        // Rosters are looked up by team id plus the base, so the check does not depend on creation
        // order.
        FrGetGeometry(FrGetChild(list, team + OB_HUD_ROSTER_BASE), &at, &size, nullptr, nullptr);
        EXPECT_NEAR(size.width, w, 0.01) << team;
        // Team 3 starts at 2w + 8, which puts its right edge at 3w + 8.
        EXPECT_NEAR(at.x, (team - 1) * (w + 4), 0.01) << team;
    }
    // Under the mouse the strip keeps its teams; the next list after it leaves applies.
    FrMouseOverChange in{FrGetChild(list, 1 + OB_HUD_ROSTER_BASE), 0};
    FrMsgBroadcastSystem(FR_MSG_MOUSE_OVER_CHANGED, reinterpret_cast<FrWord>(&in), 0);
    Feature({104});
    Paint();
    EXPECT_EQ(Teams(hud), (std::vector<uint32_t>{1, 2, 3}));
    // The reverse of the first change: nothing is under the mouse now, and the roster just left
    // goes in the second field.
    FrMouseOverChange out{0, in.now};
    FrMsgBroadcastSystem(FR_MSG_MOUSE_OVER_CHANGED, reinterpret_cast<FrWord>(&out), 0);
    Feature({104, 101});
    Paint();
    // Featured as 104 then 101, the teams come back as 1 then 4, so the result does not follow the
    // record's order.
    EXPECT_EQ(Teams(hud), (std::vector<uint32_t>{1, 4}));
    Feature({});
    Paint();
    EXPECT_FALSE(FrIsVisible(list));
    FrDestroy(hud);
}

TEST_F(ObHudTest, AutomaticCameraSendsMessage38AndKeepsThePreference) {
    const FrameId pane = Make(ObObserveAuto, 0, 200, 80);
    Paint();
    const FrameId box = FrGetChild(pane, 0);
    ASSERT_NE(box, 0u);
    // Code 7 from the box turns the camera on and code 8 turns it off; each sends 38 with the new
    // state and stores the preference.
    FrNotifyParent(box, 7, 0, 0);
    ASSERT_EQ(g_obHudSent.size(), 1u);
    EXPECT_EQ(g_obHudSent[0], (std::vector<uintptr_t>{38, 1}));
    EXPECT_EQ(PrGetFlag(OB_PREF_AUTO_CAMERA), 1u);
    EXPECT_EQ(GmCamGetRequest(OB_CAMERA_AUTO), 1u);
    FrNotifyParent(box, 8, 0, 0);
    EXPECT_EQ(g_obHudSent.back(), (std::vector<uintptr_t>{38, 0}));
    EXPECT_EQ(PrGetFlag(OB_PREF_AUTO_CAMERA), 0u);
    // The hide-interface toggle keeps preference 25.
    FrNotifyParent(FrGetChild(pane, 1), 7, 0, 0);
    EXPECT_EQ(PrGetFlag(OB_PREF_HIDE_UI), 1u);
    // The pane fades in under the mouse from 0.7.
    EXPECT_FLOAT_EQ(FrGetAlpha(pane), 0.7f);
    FrDestroy(pane);
    // TearDown leaves the camera request alone, so it is put back to 0 here and cannot carry over
    // into a later test.
    GmCamSetRequest(OB_CAMERA_AUTO, 0);
}

}  // namespace
